// ArmatureDisplay: the scene node that plays and draws one armature.
//
// Each frame (its scheduler's update, so the global time scale slows it and it stops while the
// node is paused or out of the scene) it advances the armature and then, when dispatch is
// enabled, sends the step's events through the Director's event dispatcher as custom events named
// by type ("start", "loopComplete", "complete", "frameEvent", ...; see EventType) whose user data
// is the `EventObject*` (valid during the call only; its `owner` is this display). Drawing: one
// quad per visible slot, in draw order, built from the slot's current display sprite (texture,
// region, rotation, blend, colour and opacity, visibility); the node's displayed colour and
// opacity, the sprite's own tint and the slot's colour multipliers multiply (colour offsets are
// not drawn). Owns the armature and the slot sprites; keeps the skeleton data alive. Main thread.
#pragma once

#include "render/Sprite.h"
#include "scene/Event.h"
#include "scene/Node.h"
#include "skeleton/Armature.h"

#include <functional>
#include <memory>
#include <vector>

namespace orb::skeleton {

class ArmatureDisplay : public Node {
public:
    // One display of a slot as the display node draws it.
    struct Piece {
        RefPtr<Sprite> sprite;
        Vec2 corners[4]; // tl, bl, tr, br of the packed pixels, display-local space (y up)
        Vec2 uvs[4];
    };

    // Takes `armature` and the pieces (by slot index, then display index). Null when armature
    // is null.
    static RefPtr<ArmatureDisplay> create(std::unique_ptr<Armature> armature,
                                          std::vector<std::vector<Piece>> pieces);
    ArmatureDisplay();
    ~ArmatureDisplay() override;
    bool init(std::unique_ptr<Armature> armature, std::vector<std::vector<Piece>> pieces);

    Armature* getArmature() const { return armature_.get(); }
    Animation* getAnimation() const { return armature_->getAnimation(); }

    // Events reach listeners only while dispatch is enabled; enable it before adding listeners.
    void setEventDispatchEnabled(bool e) { dispatchEnabled_ = e; }
    bool isEventDispatchEnabled() const { return dispatchEnabled_; }
    // Calls `fn` for each event of `type` this display sends (not other displays'); nothing is
    // sent while the node is paused or out of the scene; removed with the node. Logs one line when
    // dispatch is not enabled yet (the listener is kept and hears events once it is).
    EventListenerCustom* addEventListener(const std::string& type,
                                          std::function<void(EventObject*)> fn);
    void removeEventListener(EventListenerCustom* listener);

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const Affine& transform) override;

    // The axis-aligned box of every visible slot quad in this node's space (empty when none).
    Rect getSlotBounds() const;

private:
    void dispatch(const EventObject& e);

    std::unique_ptr<Armature> armature_;
    std::vector<std::vector<Piece>> pieces_;
    std::vector<RefPtr<EventListenerCustom>> listeners_;
    bool dispatchEnabled_ = false;
};

} // namespace orb::skeleton
