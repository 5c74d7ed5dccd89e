// Application: the process's lifecycle object and its frame loop in one of three modes.
//
// A game derives from Application, overrides `launch` (set up the Director, run the first
// scene) and the background / foreground handlers, and calls `run(config)`. Modes: Window (a
// desktop window + GL ES 3.0 context, vsync, real audio), Offscreen (a GL surface with no
// display; for screenshots and render tests) and Headless (no video, no GL: the counting
// renderer, the null audio backend, as fast as the CPU goes). Every mode advances game time in
// fixed kFixedStep Director steps. A frame is those steps, then one draw (Renderer's drawFrame),
// then presenting: the window runs the steps real time calls for (at most kMaxCatchUpSteps),
// draws only after a step and otherwise sleeps until the next one is due, so a game played in a
// window replays exactly headless and an idle window does not spin. Offscreen frames wait for
// the GPU, so a long run's memory stays flat and frame times include the rendering. Each step:
// input already dispatched, then `beforeStep`, the Director step, the audio engine's update,
// `afterStep`. Going to the background (focus lost, minimised) stops the Director's animation
// and calls `didEnterBackground`; coming back calls `willEnterForeground` and restarts it; both
// are dispatched first as focus input (EventDispatcher::dispatchFocus). While the running scene
// rests (Director::isResting: a still picture until input) a window neither steps nor draws and
// sleeps on its events; any input wakes it for at least kWakeSteps steps, and the rest is never
// caught up as time. Headless and offscreen runs step on regardless. The
// application's name (window title, writable folder) comes from the RunConfig. In a browser the
// page owns the window loop: `run` in window mode hands `windowFrame` to it and never returns,
// so nothing may wait for it there; a hidden page goes to the background at once.
// One Application per process; main thread only.
#pragma once

#include "base/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orb {

class Renderer;

enum class RunMode { Window, Offscreen, Headless };

// GL framebuffer attributes asked of the platform.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
};

struct RunConfig {
    RunMode mode = RunMode::Window;
    // The frame asked for: the window size in screen units (shrunk to fit a smaller screen), the
    // offscreen surface size in pixels, the headless frame size.
    Size windowSize{540, 960};
    // The application's name: the writable folder's name (FileUtils) and, with no `title`, the
    // window's title. Empty: FileUtils keeps its own.
    std::string appName{};
    // The window's title ("" = `appName`).
    std::string title{};
    // Bounds of the view's aspect (width / height) inside the window or surface; the rest is
    // bars of `barColor`. 0: unbounded on that side (the view fills the surface).
    float minViewAspect = 0, maxViewAspect = 0;
    Color4F barColor{0, 0, 0, 1};
    bool vsync = true;
    bool fullscreen = false;
    // Fixed steps to run before returning; none: until Director::end or the window closes
    // (0 runs no step at all).
    std::optional<uint64_t> maxFrames{};
    // Write the last drawn frame here as PNG when the run ends ("" = no capture; window and
    // offscreen only).
    std::string capturePath{};
    // Called before / after each fixed step with the index of that step (0-based). Replays
    // inject input in beforeStep; recorders and stop-after-N logic sit in afterStep.
    std::function<void(uint64_t step)> beforeStep{};
    std::function<void(uint64_t step)> afterStep{};
    // Window mode: install the SDL_mixer audio backend for the run (offscreen and headless keep
    // the installed one, the null backend by default).
    bool realAudio = true;
    // Window mode: whether the window may rest while its scene does; false while a program
    // still feeds the input a rest would wait for (a replay, a built-in player). Unset: it may.
    std::function<bool()> mayRest{};
    // Colour the view is cleared to before the scene draws.
    Color4F clearColor{0, 0, 0, 1};
    // The run's state as text, for an observer outside the program (a browser page's test hook
    // reads it while the run goes on); empty: none.
    std::function<std::string()> describe{};
};

class Application {
public:
    static constexpr int kMaxCatchUpSteps = 4;
    // Steps a window runs after any input before it may rest again: what the input started (a
    // focus moved, a press began) is drawn before the picture stands still.
    static constexpr int kWakeSteps = 15;
    // The longest single wait of a resting window on its events.
    static constexpr int kRestWaitMs = 500;

    Application();
    virtual ~Application();
    // The live application (null before one is constructed).
    static Application* getInstance();

    // --- handlers --------------------------------------------------------------------------
    // Called once the GL context (or headless renderer) exists; false ends the run at once.
    virtual bool launch() = 0;
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    // After each presented frame: the place for work that must not hold up a frame (saving).
    virtual void didPresentFrame() {}
    // Once when the loop ends (quit, a run's frame limit), before the window closes.
    virtual void willStop() {}
    // The player switched the window mode (F11, Alt+Enter); `on`: now fullscreen.
    virtual void didChangeFullscreen(bool /*on*/) {}
    // Fills the attributes the GL context is created with (default: RGBA8888, depth 24,
    // stencil 8). Call `setGLContextAttrs` from an override.
    virtual void initGLContextAttrs();
    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs getGLContextAttrs();

    // --- loop ------------------------------------------------------------------------------
    // Opens the platform for `config.mode`, calls `launch`, loops, tears down. Returns 0 on a
    // normal end, 1 when the platform could not start (no display, no video, no GL context:
    // `getStartError` says why; nothing is logged, the caller reports it) or launch failed.
    int run(const RunConfig& config);
    // Why the last run could not start ("" when it did).
    const std::string& getStartError() const { return startError_; }
    // The mode of the current run.
    RunMode getMode() const { return config_.mode; }
    const RunConfig& getConfig() const { return config_; }
    // The renderer of the current run (null outside `run`).
    Renderer* getRenderer() const;
    // Writes the current frame (bars included) to `pngPath` as an opaque PNG (window /
    // offscreen). Called from a step (beforeStep / afterStep / game code) it is queued until the
    // frame after that step is drawn and returns true; called between steps it draws the latest
    // state and writes at once. False in headless mode or on failure.
    bool captureFrame(const std::string& pngPath);
    void toggleFullscreen();
    // Window mode: fullscreen on the desktop's resolution, or back to the window (else nothing).
    void setFullscreen(bool on);
    bool isInBackground() const { return background_; }
    // A screen that is touched directly (not a touchpad) is attached; false outside a window run.
    bool hasTouchScreen() const;
    // Fixed steps taken in this run.
    uint64_t getStepCount() const { return steps_; }
    // Frames drawn (and presented) in this run.
    uint64_t getDrawCount() const { return draws_; }
    // Times a window began to rest in this run, and whether it rests now.
    uint64_t getRestCount() const { return rests_; }
    bool isResting() const;

    // Entering / leaving the background by hand (the window loop calls these on focus events).
    void enterBackground();
    void enterForeground();
    // One pass of the window loop: input, the steps that are due, a draw. False when the run is
    // over; `sleepMs` is how long nothing is due. Called by the loop itself (or the browser).
    bool windowFrame(int& sleepMs);

private:
    struct Platform;
    bool openPlatform();
    void step();
    void present();
    void runWindowLoop();
    void updateSurface();

    RunConfig config_;
    std::unique_ptr<Platform> platform_;
    std::string startError_;
    bool background_ = false;
    uint64_t steps_ = 0;
    uint64_t draws_ = 0;
    uint64_t rests_ = 0;
};

} // namespace orb
