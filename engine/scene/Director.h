// Director: runs scenes, owns the main scheduler and the event dispatcher, maps the frame
// (the view's pixels) onto the design resolution, and steps game time.
//
// The frame loop lives outside (the platform's loop or a headless stepper). A frame is two
// separate steps with one owner each: `stepFrame(dt)` here applies a pending scene replacement
// and runs the main scheduler with dt (it never draws); drawing the running scene is the
// renderer's `drawFrame` (render/Renderer.h), which the loop calls once after the steps it ran.
// Scene replacement is deferred to the start of the next step; the old scene exits, is cleaned
// up and released. Process-wide singleton; single-threaded.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orb {

class Scene;
class Scheduler;
class EventDispatcher;

// The length of one game step in seconds: every mode advances game time by exactly this much per
// step (60 steps per second), whatever the display does.
inline constexpr double kFixedStep = 1.0 / 60.0;

enum class ResolutionPolicy { NoBorder, ShowAll, ExactFit };
enum class Projection { _2D, _3D };

class Director {
public:
    static Director* getInstance();
    // Ends the running scene and resets everything to a fresh state (used by tests and exit).
    void reset();

    // --- scenes ----------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect before the next frame's updates.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    // The running scene rests (Scene::isResting) and no other is on its way.
    bool isResting() const;
    bool hasPendingScene() const { return bool(next_); }

    // --- screen geometry -------------------------------------------------------------------
    // The frame: the size in pixels of the view the scene is drawn into (the window's or the
    // offscreen surface's portrait view).
    void setFrameSize(float w, float h);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designSize_; }
    // Design-space size of the scene (== design resolution).
    Size getWinSize() const { return designSize_; }
    // Pixels per design point.
    float getFrameScaleX() const { return scaleX_; }
    float getFrameScaleY() const { return scaleY_; }
    // The part of the design area that is on screen.
    Size getVisibleSize() const;
    // Dispatched (a custom event, no user data) whenever the visible area changes while a scene
    // runs: screens lay themselves out again for the new shape.
    static constexpr const char* kViewChangedEvent = "orb.view";
    Vec2 getVisibleOrigin() const;
    // Converts a frame pixel (origin top-left, y down) to design space (y up).
    Vec2 convertFrameToDesign(Vec2 pixel) const;

    void setContentScaleFactor(float f) { contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }

    // --- timing ----------------------------------------------------------------------------
    void setAnimationInterval(double sec) { interval_ = sec; }
    double getAnimationInterval() const { return interval_; }
    void setProjection(Projection p) { projection_ = p; }
    Projection getProjection() const { return projection_; }
    // Stopping the loop (background) makes `stepFrame` do nothing until started again.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Asks the application to end; the loop driver reads `isEnding`.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // One step of `dt` seconds (before the time scale): the pending scene, then the scheduler.
    // Draws nothing. Returns false (and does nothing) when not animating.
    bool stepFrame(float dt);
    // Frames stepped and total unscaled time so far.
    uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }
    // Seconds of the last frame as handed to the scheduler (before time scale).
    float getDeltaTime() const { return lastDt_; }

    // --- services --------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

private:
    Director();
    ~Director();
    void applyPendingScene();
    void recomputeScale();

    RefPtr<Scene> running_, next_;
    RefPtr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    Size frameSize_{360, 640};
    Size designSize_{360, 640};
    ResolutionPolicy policy_ = ResolutionPolicy::NoBorder;
    float scaleX_ = 1, scaleY_ = 1;
    float contentScale_ = 1;
    double interval_ = 1.0 / 60.0;
    Projection projection_ = Projection::_2D;
    bool animating_ = true;
    bool ending_ = false;
    uint64_t frames_ = 0;
    double totalTime_ = 0;
    float lastDt_ = 0;
};

} // namespace orb
