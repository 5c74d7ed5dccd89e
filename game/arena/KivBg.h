// KivBg: the deep-space backdrop behind the game and the main menu: a vertical colour gradient,
// three layers of falling stars (far, middle, near: a parallax) and a layer of long streaks that
// runs only during a level-up warp.
//
// Its four particle systems run on a private scheduler advanced from the main one, whose own
// time scale a level-up raises (to 50×) so the whole starfield rushes for a moment; the global
// time scale (slow motion) still applies underneath. It also tints the gradient on level-up and
// glows magenta during slow motion. It reacts to LevelUp, SlowMotionStarted and GameEnd and sends
// nothing. The node tree owns the gradient and the systems; the background owns its scheduler
// and skeleton factory. Tints and the warp are game-time actions; main thread only.
#pragma once

#include "core/KivObserver.h"
#include "json98/Json.h"

#include "base/Math.h"
#include "scene/Node.h"
#include "ui/ScreenFit.h"

#include <array>
#include <memory>

namespace orb {
class LayerGradient;
class ParticleSystem;
class Scheduler;
namespace skeleton {
class SkeletonFactory;
}
} // namespace orb

class KivBg : public orb::Node, public KivObserver {
public:
    static constexpr int kStarCapacity = 900;
    static constexpr int kStreakCapacity = 400;
    static constexpr float kWarpScale = 50.0f;   // the private time scale at the warp's height
    static constexpr float kWarpRampSec = 0.56f; // up, and down again
    static constexpr float kWarpHoldSec = 0.6f;  // at the height
    static constexpr float kStreaksSec = 2.24f;  // streaks emit this long after a level-up
    static constexpr int kTagSlowGlow = 42514;
    static constexpr int kPrewarmSteps = 600; // one second each, at creation

    // One star layer's look; the table runs far, middle, near.
    struct StarLayer {
        float sizeFactor;
        float alpha;
        float speedFactor;
    };
    static constexpr std::array<StarLayer, 3> kStarLayers{
        {{0.48f, 0.34f, 0.3f}, {0.74f, 0.6f, 0.6f}, {1.0f, 1.0f, 1.0f}}};

    // Builds the whole backdrop, its stars already filling the screen; null only on allocation.
    static orb::RefPtr<KivBg> create();
    KivBg();
    ~KivBg() override;
    bool init() override;
    // Sizes the gradient and places the emitters for the view as it is now; done again whenever
    // the view changes shape (a window resized during a game).
    void layout();
    void onEnter() override;
    void onExit() override;

    // LevelUp: tint and warp; SlowMotionStarted ("dt" seconds): magenta glow; GameEnd: every
    // running tint and the warp stop where they are. Other events are ignored.
    void onNotify(GameEvent event, json98::Json payload) override;

    orb::LayerGradient* getGradient() const { return gradient_; }
    orb::Scheduler* getPrivateScheduler() const { return privateScheduler_.get(); }
    orb::ParticleSystem* getStarLayer(int index) const { return stars_[index]; }
    orb::ParticleSystem* getStreaks() const { return streaks_; }

    const orb::Color3B baseTopColor{5, 15, 45};
    const orb::Color3B baseBottomColor{10, 15, 22};

private:
    Kiv::UI::ViewWatch viewWatch_;
    void levelUp();
    void slowMotion(float durationSec);
    void setWarp(float scale);
    void setGlow(float v);

    std::unique_ptr<orb::skeleton::SkeletonFactory> factory_;
    // Held so that the hook can always be taken off the scheduler it was put on.
    orb::RefPtr<orb::Scheduler> mainScheduler_;
    orb::RefPtr<orb::Scheduler> privateScheduler_;
    orb::LayerGradient* gradient_ = nullptr;
    std::array<orb::ParticleSystem*, 3> stars_{};
    orb::ParticleSystem* streaks_ = nullptr;
};
