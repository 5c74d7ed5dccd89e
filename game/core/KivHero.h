// KivHero: the player's ship. It flies on a fixed circle (the orbit) around the boss at a constant
// angular speed while a side of the screen is held, stands still otherwise, leaves a motion streak,
// blinks in when shown and vanishes when destroyed.
//
// It does not read input or decide anything about hits: the game layer sets its motion state and
// calls its per-frame update; the boss, abilities, bonus units and bullets only read it. The ship
// owns its skeleton display (a child) and its animation factory; the streak is created here and
// added to the tree by the game layer. The ship's own update is never scheduled:
// the game layer calls it. Speed is in real time: the update divides the global time scale out.
// Main thread only.
#pragma once

#include "base/Math.h"
#include "scene/Node.h"

#include <memory>

namespace Kiv::Detail {
class ShipLook;
} // namespace Kiv::Detail

class KivHero : public orb::Node {
public:
    // Numbering fixed: 0 counter-clockwise, 1 clockwise, 2 standing still.
    enum class State { Left = 0, Right = 1, Stop = 2 };

    static constexpr float kBaseSpeedDPS = 100.0f; // one orbit in 3.6 s of real time
    static constexpr float kPassStopSec = 0.7f;    // one pass of "loop" while standing
    static constexpr float kPassMovingSec = 0.1f;  // one pass of "loop" while moving
    static constexpr float kBlinkSec = 1.5f;       // blink-in length
    static constexpr unsigned kBlinkTimes = 5;     // blinks during the blink-in
    static constexpr float kHideDelaySec = 0.05f;  // from hide to pause
    static constexpr float kStreakFadeSec = 0.5f;  // streak fade time

    // Makes a ship on the orbit (centre, radius); null when init fails.
    static orb::RefPtr<KivHero> create(const orb::Vec2& center, float radius);
    KivHero();
    ~KivHero() override;
    // Creation: stores the orbit, builds the display, parks the ship at the top of the orbit.
    virtual bool init(const orb::Vec2& center, float radius);

    // Per-frame step with the scaled frame time; moves only while visible. While hidden
    // (destroyed) it still ages the streak, so the trail fades out instead of hanging on screen.
    void update(float dt) override;
    // One step along the orbit for the scaled frame time `dt`.
    void updatePosition(float dt);
    // New motion state and matching animation speed.
    void setState(State state);
    // Visible, resumed, blinking for 1.5 s, then active (cancels a pending hide).
    void showHero();
    // Inactive and invisible at once; paused with state Stop 0.05 s later.
    void hideHero();
    // The streak shows and hides with the ship while it blinks in, so no trail is drawn (or
    // grows) without a ship at its head; a destroyed ship leaves its trail to fade out.
    void setVisible(bool visible) override;
    // Creates the motion streak and returns it (the caller adds it to the layer the ship flies
    // in: the trail is kept in its parent's space, so it moves with a shaken layer); null on
    // failure. A second call returns the streak made by the first.
    orb::Node* initSmash();
    float getSpeedDPS() const { return speedDPS_; }

    State getState() const { return state_; }
    bool isActive() const { return active_; }
    const orb::Vec2& getOrbitCenter() const { return center_; }
    float getOrbitRadius() const { return radius_; }
    // Radius of every hit and pick-up test (0.03 W).
    float getCollisionRadius() const { return collisionRadius_; }
    // The streak node, or null before initSmash.
    orb::Node* getStreak() const { return streak_.get(); }
    // Mathematical angle of the ship around the orbit centre, degrees in [0, 360).
    double getOrbitAngleDeg() const;
    // The node the skeleton (or its fallback) is drawn with; never null after init.
    orb::Node* getDisplay() const { return display_; }

private:
    float radius_ = 0;
    orb::Vec2 center_;
    float speedDPS_ = kBaseSpeedDPS;
    float collisionRadius_ = 0;
    State state_ = State::Stop;
    // Strong: the streak must live from initSmash until the caller adopts it, and the layer may
    // drop it before the ship.
    orb::RefPtr<orb::Node> streak_;
    bool active_ = false;
    bool hidden_ = false; // from hideHero until showHero (a blink's dark frames do not count)
    // Skeleton data, factory and armature display live behind this seam (see KivHero.cpp).
    std::unique_ptr<Kiv::Detail::ShipLook> look_;
    orb::Node* display_ = nullptr; // child
};
