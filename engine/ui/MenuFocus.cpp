// MenuFocus: reading order, key handling and the focus frame. See MenuFocus.h.
//
// The frame is redrawn every frame while something is focused, because buttons squash and
// stretch and panels slide; the DrawNode keeps its buffers, so a redraw allocates nothing.
#include "ui/MenuFocus.h"

#include "render/DrawNode.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <algorithm>
#include <cmath>

namespace orb {

namespace {

// The item's content rectangle as a box in world space.
Rect worldBounds(const MenuItem* item) {
    const Size s = item->getContentSize();
    const Vec2 corners[] = {
        item->convertToWorldSpace({0, 0}), item->convertToWorldSpace({s.width, 0}),
        item->convertToWorldSpace({0, s.height}), item->convertToWorldSpace({s.width, s.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool visibleInTree(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

} // namespace

RefPtr<MenuFocus> MenuFocus::create() { return createWithInit<MenuFocus>(); }

MenuFocus::MenuFocus() = default;
MenuFocus::~MenuFocus() = default;

bool MenuFocus::init() {
    if (!Node::init()) return false;
    auto frame = DrawNode::create(2.0f);
    if (!frame) return false;
    frame_ = frame.get();
    frame_->setBlendFunc(BlendFunc::ADDITIVE);
    addChild(frame_);
    return true;
}

void MenuFocus::setItems(const std::vector<MenuItem*>& items) {
    items_.clear();
    for (MenuItem* item : items)
        if (item) items_.emplace_back(item);
    if (focused_ && std::none_of(items_.begin(), items_.end(),
                                 [this](const RefPtr<MenuItem>& i) { return i == focused_; }))
        focused_.reset();
    redraw();
}

void MenuFocus::setFocused(MenuItem* item) {
    focused_ = item;
    redraw();
}

bool MenuFocus::usable(const MenuItem* item) const {
    return item && item->isRunning() && item->isEnabled() && visibleInTree(item);
}

std::vector<MenuItem*> MenuFocus::orderedItems() const {
    struct Placed {
        MenuItem* item;
        Rect box;
    };
    std::vector<Placed> placed;
    for (const RefPtr<MenuItem>& item : items_)
        if (usable(item.get())) placed.push_back({item.get(), worldBounds(item.get())});
    // Rows from the top; within a row, left to right. A stable sort keeps the given order for
    // items on the same spot.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        const float tolerance =
            0.5f * std::max(1.0f, std::min(a.box.size.height, b.box.size.height));
        const float dy = a.box.getMidY() - b.box.getMidY();
        if (dy > tolerance) return true; // a is higher
        if (dy < -tolerance) return false;
        return a.box.getMidX() < b.box.getMidX();
    });
    std::vector<MenuItem*> out;
    out.reserve(placed.size());
    for (const Placed& p : placed)
        out.push_back(p.item);
    return out;
}

void MenuFocus::move(int step) {
    const std::vector<MenuItem*> order = orderedItems();
    if (order.empty()) {
        setFocused(nullptr);
        return;
    }
    auto at = std::find(order.begin(), order.end(), focused_.get());
    if (at == order.end()) {
        setFocused(order.front());
        return;
    }
    const long n = long(order.size());
    const long i = ((long(at - order.begin()) + step) % n + n) % n;
    setFocused(order[size_t(i)]);
}

bool MenuFocus::press() {
    if (!usable(focused_.get())) return false;
    RefPtr<MenuItem> item = focused_;
    RefPtr<MenuFocus> keep(this);
    // As a tap: press, release on the item, then its action.
    item->selected();
    item->unselected();
    item->activate();
    return true;
}

Rect MenuFocus::getFrameRect() const {
    if (!usable(focused_.get())) return Rect();
    const Rect world = worldBounds(focused_.get());
    const float pad = 4.0f;
    const Vec2 a = convertToNodeSpace({world.getMinX() - pad, world.getMinY() - pad});
    const Vec2 b = convertToNodeSpace({world.getMaxX() + pad, world.getMaxY() + pad});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

bool MenuFocus::isFrameShown() const { return frame_ && frame_->getTriangleCount() > 0; }

void MenuFocus::redraw() {
    if (!frame_) return;
    frame_->clear();
    if (!Director::getInstance()->getEventDispatcher()->isUsingKeys()) return;
    const Rect r = getFrameRect();
    if (r.size.width <= 0 || r.size.height <= 0) return;
    // A rounded rectangle, its corners' radius a fifth of the shorter side (at most 14 points).
    constexpr int kCornerSteps = 6;
    constexpr float kPi = 3.14159265f;
    const float radius =
        std::max(1.0f, std::min(14.0f, 0.2f * std::min(r.size.width, r.size.height)));
    const Vec2 centres[] = {{r.getMaxX() - radius, r.getMaxY() - radius},
                            {r.getMinX() + radius, r.getMaxY() - radius},
                            {r.getMinX() + radius, r.getMinY() + radius},
                            {r.getMaxX() - radius, r.getMinY() + radius}};
    outline_.clear();
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kCornerSteps; ++i) {
            const float a = (float(corner) + float(i) / kCornerSteps) * 0.5f * kPi;
            outline_.push_back(centres[corner] + Vec2(std::cos(a), std::sin(a)) * radius);
        }
    }
    // The neon look: wide faint halos under a bright core line, added to what is behind.
    const struct {
        float width, alpha;
    } passes[] = {{5.0f, 0.12f}, {3.0f, 0.22f}, {1.6f, 0.45f}, {0.7f, 1.0f}};
    const Color4F none{0, 0, 0, 0};
    for (const auto& p : passes) {
        Color4F c = frameColor_;
        c.a *= p.alpha;
        frame_->drawPolygon(outline_, none, p.width, c);
    }
}

void MenuFocus::noteHeldKeys() {
    Director::getInstance()->getEventDispatcher()->getHeldInputs(heldScratch_);
    stale_.clear();
    for (const EventDispatcher::HeldInput& h : heldScratch_)
        if (!h.touch) stale_.push_back(h.key);
}

void MenuFocus::update(float /*dt*/) {
    const bool shown = visibleInTree(this);
    if (shown && !shown_) noteHeldKeys();
    shown_ = shown;
    // A release someone else stopped still counts: what is no longer down is fresh again.
    const EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    std::erase_if(stale_, [events](KeyCode k) { return !events->isKeyDown(k); });
    redraw();
}

void MenuFocus::onEnter() {
    Node::onEnter();
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    noteHeldKeys();
    shown_ = visibleInTree(this);
    listener_ = EventListenerKeyboard::create();
    listener_->onKeyPressed = [this](KeyCode key, Event* event) {
        if (!visibleInTree(this)) return; // a hidden menu takes no keys
        if (std::find(stale_.begin(), stale_.end(), key) != stale_.end()) return;
        switch (key) {
        case KeyCode::RightArrow:
        case KeyCode::DownArrow: move(+1); break;
        case KeyCode::LeftArrow:
        case KeyCode::UpArrow: move(-1); break;
        case KeyCode::Enter:
        case KeyCode::Space:
            if (!press()) return;
            break;
        default: return;
        }
        held_.push_back(key);
        event->stopPropagation();
    };
    // The release of a key whose press stopped here stops too, so nothing behind sees half a
    // key press; releases of keys pressed before the focus appeared pass on.
    listener_->onKeyReleased = [this](KeyCode key, Event* event) {
        if (!Director::getInstance()->getEventDispatcher()->isKeyDown(key)) std::erase(stale_, key);
        auto it = std::find(held_.begin(), held_.end(), key);
        if (it == held_.end()) return;
        held_.erase(it);
        event->stopPropagation();
    };
    events->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    scheduleUpdate();
}

void MenuFocus::onExit() {
    held_.clear();
    stale_.clear();
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_.reset();
    }
    unscheduleUpdate();
    Node::onExit();
}

} // namespace orb
