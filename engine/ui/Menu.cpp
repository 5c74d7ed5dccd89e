// Menu: touch claiming and the item state machine. See Menu.h.
#include "ui/Menu.h"

#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <algorithm>

namespace orb {

// One touch at a time is followed through tracking_, trackingId_ and selectedItem_, which the four
// touch callbacks share. onEnter connects those callbacks to the dispatcher; onExit disconnects
// them and lets go of an item still held. A begin that hits an item returns true to claim the
// touch, and the later callbacks ignore other ids. selectedItem_ can be null while tracking_ is
// true, because a finger may slide off an item and come back.
RefPtr<Menu> Menu::create() { return createWithInit<Menu>(); }

RefPtr<Menu> Menu::createWithItems(const std::vector<MenuItem*>& items) {
    return createWithInit<Menu>(items);
}

Menu::Menu() = default;
Menu::~Menu() = default;

bool Menu::init() { return init({}); }

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    // A fresh listener per entry: nothing claimed before an exit can leak into the next run.
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    if (auto* d = Director::getInstance()->getEventDispatcher())
        d->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Menu::onExit() {
    if (listener_) {
        if (auto* d = Director::getInstance()->getEventDispatcher())
            d->removeEventListener(listener_.get());
        listener_.reset();
    }
    // Leaving mid-touch: the item must not stay pressed.
    if (tracking_) {
        tracking_ = false;
        if (RefPtr<MenuItem> item = std::move(selectedItem_)) item->unselected();
    }
    Node::onExit();
}

bool Menu::visibleInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    const auto& kids = getChildren();
    // Children are kept in draw order; the last drawn is on top and hears first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Children that are not menu items, and items hidden or disabled, are skipped, so they
        // don't block an enabled item drawn behind them.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/) {
    // A second finger is refused here, so it can't overwrite trackingId_ while the first is still
    // down.
    if (tracking_ || !enabled_ || !visibleInTree()) return false;
    // itemForTouch walks the children in their stored order and does not sort, so pending order
    // changes must be applied first.
    sortChildrenIfNeeded();
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    // selected() is virtual and may release the menu's last outside reference; this keeps the menu
    // alive until the method returns.
    RefPtr<Menu> keep(this);
    tracking_ = true;
    trackingId_ = touch->getId();
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != trackingId_) return;
    RefPtr<Menu> keep(this);
    sortChildrenIfNeeded();
    MenuItem* now = itemForTouch(touch->getLocation());
    // Also true when the finger was off every item and still is (both null), so selected() is not
    // repeated on each move.
    if (now == selectedItem_.get()) return;
    if (RefPtr<MenuItem> old = std::move(selectedItem_)) old->unselected();
    selectedItem_ = now;
    if (now) now->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != trackingId_) return;
    RefPtr<Menu> keep(this);
    tracking_ = false;
    sortChildrenIfNeeded();
    // The last move may not have been reported: judge the spot where the finger lifted.
    const bool onItem = selectedItem_ && itemForTouch(touch->getLocation()) == selectedItem_.get();
    // onItem had to be worked out before this move empties selectedItem_. If the finger was last
    // reported on A but lifts over B, A is unselected and neither fires.
    if (RefPtr<MenuItem> item = std::move(selectedItem_)) {
        item->unselected();
        if (onItem) item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != trackingId_) return;
    RefPtr<Menu> keep(this);
    tracking_ = false;
    if (RefPtr<MenuItem> item = std::move(selectedItem_)) item->unselected();
}

} // namespace orb
