// Armature display node: per-frame advance, event dispatch, slot quads.
//
// The node retains itself while advancing so a listener may remove (and free) it from inside an
// event. Quads go straight to the renderer (it batches consecutive quads of the same texture and
// blend), so a frame allocates nothing; additive slots are sent as premultiplied NORMAL quads with
// zero alpha, which adds the same light without breaking the batch.
#include "skeleton/ArmatureDisplay.h"

#include "base/Log.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <algorithm>
#include <limits>

namespace orb::skeleton {

RefPtr<ArmatureDisplay> ArmatureDisplay::create(std::unique_ptr<Armature> armature,
                                                std::vector<std::vector<Piece>> pieces) {
    return createWithInit<ArmatureDisplay>(std::move(armature), std::move(pieces));
}

ArmatureDisplay::ArmatureDisplay() = default;

ArmatureDisplay::~ArmatureDisplay() {
    if (EventDispatcher* d = Director::getInstance()->getEventDispatcher())
        for (auto& l : listeners_)
            d->removeEventListener(l.get());
}

bool ArmatureDisplay::init(std::unique_ptr<Armature> armature,
                           std::vector<std::vector<Piece>> pieces) {
    if (!Node::init() || !armature) return false;
    armature_ = std::move(armature);
    pieces_ = std::move(pieces);
    pieces_.resize(armature_->getSlots().size());
    const auto& slots = armature_->getSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = 0; j < pieces_[i].size(); ++j)
            slots[i]->setDisplaySprite(j, pieces_[i][j].sprite.get());
    armature_->setEventOwner(this);
    armature_->setEventCallback([this](const EventObject& e) { dispatch(e); });
    // Fades and tints of the whole character reach every slot.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

EventListenerCustom* ArmatureDisplay::addEventListener(const std::string& type,
                                                       std::function<void(EventObject*)> fn) {
    if (!dispatchEnabled_)
        ORB_LOGW("SKELETON",
                 "armature \"%s\": listener for \"%s\" added before event dispatch "
                 "was enabled; it hears nothing until it is",
                 armature_->getName().c_str(), type.c_str());
    auto l = EventListenerCustom::create(type, [this, fn = std::move(fn)](EventCustom* ev) {
        auto* e = static_cast<EventObject*>(ev->getUserData());
        if (e && e->owner == this && fn) fn(e);
    });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l.get(),
                                                                                          this);
    listeners_.push_back(l);
    return l.get();
}

void ArmatureDisplay::removeEventListener(EventListenerCustom* listener) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(),
                     [&](const RefPtr<EventListenerCustom>& l) { return l.get() == listener; });
    if (it == listeners_.end()) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    listeners_.erase(it);
}

void ArmatureDisplay::dispatch(const EventObject& e) {
    if (!dispatchEnabled_) return;
    EventObject copy = e;
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(e.type, &copy);
}

void ArmatureDisplay::onEnter() {
    Node::onEnter();
    // Re-registers after a cleanup (removal) too; registering twice only sets the priority.
    scheduleUpdate();
}

void ArmatureDisplay::update(float dt) {
    RefPtr<ArmatureDisplay> keepAlive(this);
    armature_->advanceTime(dt);
}

namespace {

constexpr BlendFunc kPremultipliedAdd{blend::kOne, blend::kOne};

Color4B premultiply(float r, float g, float b, float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    return {clampByte(std::clamp(r, 0.0f, 1.0f) * a * 255),
            clampByte(std::clamp(g, 0.0f, 1.0f) * a * 255),
            clampByte(std::clamp(b, 0.0f, 1.0f) * a * 255), clampByte(a * 255)};
}

} // namespace

void ArmatureDisplay::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer) return;
    const float nodeA = visitOpacity() / 255.0f;
    const Color3B& nc = visitColor();
    for (const Slot* slot : armature_->getDrawOrder()) {
        const int di = slot->getDisplayIndex();
        if (di < 0) continue;
        const size_t si = slot->getIndex();
        if (si >= pieces_.size() || static_cast<size_t>(di) >= pieces_[si].size()) continue;
        const Piece& p = pieces_[si][static_cast<size_t>(di)];
        Sprite* s = p.sprite.get();
        if (!s || !s->isVisible() || !s->getTexture()) continue;
        const ColorTransform& ct = slot->getColor();
        const Color3B& tint = s->getColor();
        const float a = nodeA * (s->getOpacity() / 255.0f) * ct.aM + ct.aO / 255.0f;
        if (a <= 0) continue;
        Color4B c = premultiply(nc.r / 255.0f * tint.r / 255.0f * ct.rM,
                                nc.g / 255.0f * tint.g / 255.0f * ct.gM,
                                nc.b / 255.0f * tint.b / 255.0f * ct.bM, a);
        BlendFunc bf = s->getBlendFunc();
        if (bf == kPremultipliedAdd) {
            // With premultiplied texels, (ONE, ONE) equals NORMAL with a zero vertex alpha:
            // dst·(1 − 0) + src.rgb. Additive slots then join their neighbours' batch instead
            // of splitting the character into one draw call per blend change.
            bf = BlendFunc::NORMAL;
            c.a = 0;
        }
        const Affine m = transform * slot->getDisplayMatrix();
        Quad* q = renderer->allocQuads(s->getTexture(), bf, 1);
        if (!q) continue;
        q->tl = {m.apply(p.corners[0]), c, p.uvs[0]};
        q->bl = {m.apply(p.corners[1]), c, p.uvs[1]};
        q->tr = {m.apply(p.corners[2]), c, p.uvs[2]};
        q->br = {m.apply(p.corners[3]), c, p.uvs[3]};
    }
}

Rect ArmatureDisplay::getSlotBounds() const {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    const auto& slots = armature_->getSlots();
    for (size_t si = 0; si < slots.size(); ++si) {
        const int di = slots[si]->getDisplayIndex();
        if (di < 0 || static_cast<size_t>(di) >= pieces_[si].size()) continue;
        const Piece& p = pieces_[si][static_cast<size_t>(di)];
        if (!p.sprite || !p.sprite->isVisible()) continue;
        for (const Vec2& c : p.corners) {
            const Vec2 v = slots[si]->getDisplayMatrix().apply(c);
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
    }
    if (x0 > x1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace orb::skeleton
