// Application: the process's lifecycle object and its frame loop in one of three modes.
//
// A game derives from Application, overrides `launch` (set up the Director, run the first
// scene) and the background / foreground handlers, and calls `run(config)`. Modes: Window (SDL
// window + GL ES 3.0 context, vsync, real audio), Offscreen (SDL's "offscreen" video driver with
// Mesa EGL: real GL, no display; for screenshots and render tests) and Headless (no video, no GL:
// the counting renderer, the null audio backend, as fast as the CPU goes). Every mode advances
// game time in fixed 1/60 s Director steps; the window drives them from real time through an
// accumulator (at most kMaxCatchUpSteps per display frame) and draws only the latest state, so a
// game played in a window replays exactly headless. Each step: input already dispatched, then
// `beforeStep`, the Director step, the audio engine's update, `afterStep`. Going to the
// background (focus lost, minimised) stops the Director's animation and calls
// `didEnterBackground`; coming back calls `willEnterForeground` and restarts it.
// One Application per process; main thread only.
#pragma once

#include "base/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    // Window size in screen units (shrunk to fit a smaller screen); the offscreen surface size in
    // pixels.
    Size windowSize{540, 960};
    std::string title = "Veltranix";
    bool vsync = true;
    bool fullscreen = false;
    // Fixed steps to run before returning (0: until Director::end or the window closes).
    uint64_t maxFrames = 0;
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
    // Colour the frame is cleared to before the scene draws.
    Color4F clearColor{0, 0, 0, 1};
};

class Application {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;
    static constexpr int kMaxCatchUpSteps = 4;

    Application();
    virtual ~Application();
    // The live application (null before one is constructed).
    static Application* getInstance();

    // --- handlers --------------------------------------------------------------------------
    // Called once the GL context (or headless renderer) exists; false ends the run at once.
    virtual bool launch() = 0;
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    // Fills the attributes the GL context is created with (default: RGBA8888, depth 24,
    // stencil 8). Call `setGLContextAttrs` from an override.
    virtual void initGLContextAttrs();
    static void setGLContextAttrs(const GLContextAttrs& a);
    static GLContextAttrs getGLContextAttrs();

    // --- loop ------------------------------------------------------------------------------
    // Opens the platform for `config.mode`, calls `launch`, loops, tears down. Returns 0 on a
    // normal end, 1 when the platform could not start (no video, no GL context: one log line).
    int run(const RunConfig& config);
    // The mode of the current run.
    RunMode getMode() const { return config_.mode; }
    const RunConfig& getConfig() const { return config_; }
    // The renderer of the current run (null outside `run`).
    Renderer* getRenderer() const;
    // Writes the current frame to `pngPath` as an opaque PNG (window / offscreen). Called from a
    // step (beforeStep / afterStep / game code) it is queued until that step's frame is drawn
    // and returns true; called between steps it redraws the latest state and writes at once.
    // False in headless mode or on failure.
    bool captureFrame(const std::string& pngPath);
    void toggleFullscreen();
    bool isInBackground() const { return background_; }
    // Fixed steps taken in this run.
    uint64_t getStepCount() const { return steps_; }

    // Entering / leaving the background by hand (the window loop calls these on focus events).
    void enterBackground();
    void enterForeground();

private:
    struct Platform;
    bool step();
    void drawFrame(bool stepped);

    RunConfig config_;
    std::unique_ptr<Platform> platform_;
    bool background_ = false;
    uint64_t steps_ = 0;
};

// Drives one fixed step and draws it through `renderer` (null: only steps): beginFrame,
// Director::stepFrame(kFixedStep), endFrame. Headless test drivers use it without an Application.
void stepAndDraw(Renderer* renderer, const Color4F& clear = Color4F{0, 0, 0, 1});

} // namespace orb
