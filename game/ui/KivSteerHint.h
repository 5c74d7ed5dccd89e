// KivSteerHint: how to steer, shown over the orbit in a player's first games: "HOLD LEFT" and
// "HOLD RIGHT" beside two drawn arrow keys, or on a touch screen over the two halves of the
// screen, outlined. It fades out once the ship moves, and adds the time the ship moved in its
// game to the player's settings, so once they have steered a few seconds in all it stays away.
//
// It only listens to the game's events (HeroMoving, HeroStopped, HeroKilled, GameEnd) and draws:
// it never touches the game and draws no random numbers, so a game plays the same with it or
// without it. The tree owns it (the game scene puts it in the HUD, so a pause freezes it). Main
// thread only; the update gets game time, as the score does.
#pragma once

#include "core/KivObserver.h"
#include "json98/Json.h"

#include "scene/Node.h"

class KivSteerHint : public orb::Node, public KivObserver {
public:
    enum class Look { Keys, Halves };
    // Steering this long over all games is enough: the hint is no longer shown.
    static constexpr double kShownUntilSteeredSec = 4.0;
    static constexpr float kFadeSec = 0.6f;

    // Whether a player who has steered `steeredSec` in all still gets the hint.
    static bool wanted(double steeredSec) { return steeredSec < kShownUntilSteeredSec; }
    // The look this machine calls for: the halves on a touch screen, else the keys.
    static Look lookForThisMachine();
    // A shown hint for the orbit at `center` with `radius` (design space); null if init fails.
    static orb::RefPtr<KivSteerHint> create(Look look, orb::Vec2 center, float radius);
    KivSteerHint();
    ~KivSteerHint() override;
    bool init(Look look, orb::Vec2 center, float radius);

    void onNotify(GameEvent event, json98::Json payload) override;
    void update(float dt) override;
    // Leaving the game (replay, menu) saves what was steered since the last save.
    void onExit() override;

    Look getLook() const { return look_; }
    // The ship has moved: the hint is fading or gone.
    bool isFading() const { return fading_; }
    // Seconds the ship moved in this game so far.
    double getSteeredSec() const { return steeredSec_; }

private:
    void save();

    Look look_ = Look::Keys;
    bool moving_ = false;
    bool fading_ = false;
    double steeredSec_ = 0;
    double savedSec_ = 0; // of steeredSec_, already in the settings
};
