// Application: start-up per mode, the fixed-step frame loop, background / foreground, capture.
//
// Window mode measures real time with SDL's performance counter (the only clock read, and only
// to decide how many fixed steps to run and how long to sleep; game code never sees it). A frame
// is the steps that are due, then one draw of the newest state; with no step due nothing is
// drawn (unless the window's picture was damaged) and the loop sleeps until the next step, waking
// early for input. In a browser the page owns the loop: the same frame body runs once per
// display frame (requestAnimationFrame), never blocks, and `run` does not return.
#include "platform/Application.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/Window.h"
#include "platform/internal/FixedStepClock.h"
#include "platform/internal/ViewFit.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

namespace orb {

namespace {

Application* gApp = nullptr;
GLContextAttrs gAttrs;

} // namespace

struct Application::Platform {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    bool installedAudio = false;
    bool inStep = false;
    std::vector<std::string> captures; // written after the next drawn frame
    // The window loop's clock, kept between frames (a browser calls one frame at a time).
    double counterFreq = 1;
    uint64_t lastCounter = 0;
    FixedStepClock clock{kFixedStep, kMaxCatchUpSteps, kFixedStep}; // the first frame steps once
    bool damaged = true;                                            // nothing shown yet
    bool resting = false;
    int wakeSteps = 0; // steps still to run before the window may rest again
};

Application::Application() {
    if (gApp) ORB_LOGW("PLATFORM", "a second Application replaces the first");
    gApp = this;
}

Application::~Application() {
    if (gApp == this) gApp = nullptr;
}

Application* Application::getInstance() { return gApp; }

void Application::initGLContextAttrs() { setGLContextAttrs(GLContextAttrs{}); }
void Application::setGLContextAttrs(const GLContextAttrs& a) { gAttrs = a; }
GLContextAttrs Application::getGLContextAttrs() { return gAttrs; }

Renderer* Application::getRenderer() const {
    return platform_ ? platform_->renderer.get() : nullptr;
}

void Application::enterBackground() {
    if (background_) return;
    background_ = true;
    Director::getInstance()->stopAnimation();
    // Told as input, so a game can pause and a recording keeps the moment.
    Director::getInstance()->getEventDispatcher()->dispatchFocus(false);
    didEnterBackground();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    Director::getInstance()->startAnimation();
    Director::getInstance()->getEventDispatcher()->dispatchFocus(true);
    willEnterForeground();
}

void Application::toggleFullscreen() {
    if (platform_ && platform_->window) platform_->window->toggleFullscreen();
}

void Application::setFullscreen(bool on) {
    if (platform_ && platform_->window && platform_->window->isFullscreen() != on)
        platform_->window->setFullscreen(on);
}

bool Application::hasTouchScreen() const {
    if (!platform_ || !platform_->window || platform_->window->isOffscreen()) return false;
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
    return false;
}

bool Application::captureFrame(const std::string& pngPath) {
    if (!platform_ || !platform_->window || !platform_->renderer) return false;
    if (platform_->inStep) {
        platform_->captures.push_back(pngPath);
        return true;
    }
    drawFrame(*platform_->renderer, config_.clearColor);
    return saveFramebufferPNG(*platform_->renderer, pngPath);
}

void Application::step() {
    platform_->inStep = true;
    if (config_.beforeStep) config_.beforeStep(steps_);
    Director::getInstance()->stepFrame(float(kFixedStep));
    getAudioEngine()->update(float(kFixedStep));
    if (config_.afterStep) config_.afterStep(steps_);
    platform_->inStep = false;
    ++steps_;
}

bool Application::isResting() const { return platform_ && platform_->resting; }

void Application::present() {
    // Cheap, and the view may have changed between two resize events (the window mode).
    updateSurface();
    Renderer& r = *platform_->renderer;
    drawFrame(r, config_.clearColor);
    ++draws_;
    for (const std::string& path : platform_->captures)
        saveFramebufferPNG(r, path);
    platform_->captures.clear();
    if (!platform_->window) return;
    if (platform_->window->isOffscreen()) {
        // Nothing ever presents an offscreen surface, so nothing would make the driver run the
        // queued work: without this wait a long run piles up every frame's commands and buffers.
        r.finish();
    } else {
        platform_->window->swap();
    }
}

void Application::updateSurface() {
    if (!platform_->window || !platform_->renderer) return;
    platform_->renderer->setSurface(RenderSurface{
        platform_->window->getDrawableSize(), platform_->window->getViewRect(), config_.barColor});
}

bool Application::openPlatform() {
    Director* d = Director::getInstance();
    if (config_.mode == RunMode::Headless) {
        platform_->renderer = createCountingRenderer();
        const Rect view = fitView(config_.windowSize, config_.minViewAspect, config_.maxViewAspect);
        d->setFrameSize(view.size.width, view.size.height);
        return true;
    }
    WindowConfig wc;
    wc.offscreen = config_.mode == RunMode::Offscreen;
    wc.size = config_.windowSize;
    wc.title = config_.title.empty() ? config_.appName : config_.title;
    wc.vsync = config_.vsync;
    wc.fullscreen = config_.fullscreen;
    wc.attrs = gAttrs;
    wc.minViewAspect = config_.minViewAspect;
    wc.maxViewAspect = config_.maxViewAspect;
    platform_->window = Window::create(wc, &startError_);
    if (!platform_->window) return false;
    platform_->renderer = createGLRenderer();
    if (!platform_->renderer) {
        startError_ = "the GL renderer could not start";
        return false;
    }
    updateSurface();
    if (config_.mode == RunMode::Window && config_.realAudio) {
        setAudioEngine(createDefaultAudioEngine());
        platform_->installedAudio = true;
    }
    return true;
}

bool Application::windowFrame(int& sleepMs) {
    Platform& p = *platform_;
    Window& window = *p.window;
    sleepMs = 0;
    if (Director::getInstance()->isEnding() || (config_.maxFrames && steps_ >= *config_.maxFrames))
        return false;
    const WindowEvents ev = window.pollEvents();
    if (ev.quit) return false;
    if (ev.enterBackground) enterBackground();
    if (ev.enterForeground) enterForeground();
    if (ev.resized) updateSurface();
    if (ev.fullscreenChanged) didChangeFullscreen(window.isFullscreen());
    p.damaged = p.damaged || ev.resized || ev.exposed;
    if (ev.input) p.wakeSteps = kWakeSteps;
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed = double(now - p.lastCounter) / p.counterFreq;
    p.lastCounter = now;
    if (background_) {
        p.clock.accumulated = 0;
        sleepMs = 100;
        return true;
    }
    if (p.wakeSteps == 0 && !p.damaged && Director::getInstance()->isResting() &&
        (!config_.mayRest || config_.mayRest())) {
        // A still picture: nothing to step or draw until input (which ends the wait early).
        if (!p.resting) ++rests_;
        p.resting = true;
        p.clock.rest();
        sleepMs = kRestWaitMs;
        return true;
    }
    p.resting = false;
    int n = p.clock.advance(elapsed);
    if (config_.maxFrames) n = int(std::min<uint64_t>(uint64_t(n), *config_.maxFrames - steps_));
    for (int i = 0; i < n; ++i)
        step();
    p.wakeSteps = std::max(p.wakeSteps - n, 0);
    if (n > 0 || p.damaged) {
        // With vsync the swap paces the loop; the unchanged frame is never drawn again.
        present();
        didPresentFrame();
        p.damaged = false;
        return true;
    }
    // Nothing is due: sleep until the next step (input wakes the wait early).
    sleepMs = std::max(0, int(std::floor(p.clock.secondsToNextStep() * 1000.0)));
    return true;
}

#ifdef __EMSCRIPTEN__
namespace {

void browserFrame(void* arg) {
    auto* app = static_cast<Application*>(arg);
    int sleepMs = 0;
    if (!app->windowFrame(sleepMs)) emscripten_cancel_main_loop();
}

// A hidden page gets no display frames, so the loop would only see the change once it is shown
// again; the music would play on meanwhile. Told at once, like a lost focus.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* arg) {
    auto* app = static_cast<Application*>(arg);
    if (e->hidden)
        app->enterBackground();
    else
        app->enterForeground();
    return EM_FALSE;
}

} // namespace

// The page's hook: the run as its observer describes it, and its counts.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* orb_run_report() {
    static std::string text;
    Application* app = Application::getInstance();
    text = app && app->getConfig().describe ? app->getConfig().describe() : std::string();
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE double orb_run_steps() {
    Application* app = Application::getInstance();
    return app ? double(app->getStepCount()) : 0.0;
}
EMSCRIPTEN_KEEPALIVE double orb_run_draws() {
    Application* app = Application::getInstance();
    return app ? double(app->getDrawCount()) : 0.0;
}
}
#endif

void Application::runWindowLoop() {
    Platform& p = *platform_;
    p.counterFreq = double(SDL_GetPerformanceFrequency());
    p.lastCounter = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    // Paced by the display; simulating an endless loop keeps this frame's caller (and everything
    // it holds on the stack) alive for the callbacks, which is why `run` never returns here.
    emscripten_set_main_loop_arg(browserFrame, this, 0, 1);
#else
    int sleepMs = 0;
    while (windowFrame(sleepMs))
        if (sleepMs > 0) p.window->waitEvent(sleepMs);
#endif
}

int Application::run(const RunConfig& config) {
    if (platform_) {
        ORB_LOGE("PLATFORM", "run() called while already running");
        return 1;
    }
    config_ = config;
    steps_ = 0;
    draws_ = 0;
    background_ = false;
    startError_.clear();
    platform_ = std::make_unique<Platform>();
    initGLContextAttrs();
    if (!config_.appName.empty()) FileUtils::getInstance()->setApplicationName(config_.appName);
    Director* d = Director::getInstance();

    int rc = openPlatform() ? 0 : 1;
    if (rc == 0) {
        ORB_LOGI("PLATFORM", "running %s, frame %.0fx%.0f",
                 config_.mode == RunMode::Window      ? "in a window"
                 : config_.mode == RunMode::Offscreen ? "offscreen"
                                                      : "headless",
                 d->getFrameSize().width, d->getFrameSize().height);
        if (!launch()) rc = 1;
    }

    if (rc == 0 && config_.mode == RunMode::Window) {
        runWindowLoop();
    } else if (rc == 0) {
        while (!d->isEnding() && !(config_.maxFrames && steps_ >= *config_.maxFrames)) {
            if (platform_->window) {
                const WindowEvents ev = platform_->window->pollEvents();
                if (ev.quit) break;
                if (ev.fullscreenChanged) didChangeFullscreen(platform_->window->isFullscreen());
            }
            step();
            present();
            didPresentFrame();
        }
    }
    if (rc == 0) willStop();

    if (rc == 0 && !config_.capturePath.empty()) {
        if (config_.mode == RunMode::Headless) {
            ORB_LOGW("PLATFORM", "no frame capture in headless mode");
        } else {
            drawFrame(*platform_->renderer, config_.clearColor);
            saveFramebufferPNG(*platform_->renderer, config_.capturePath);
        }
    }
    platform_->renderer.reset(); // while the context is still current
    platform_->window.reset();
    if (platform_->installedAudio) setAudioEngine(createNullAudioEngine());
    platform_.reset();
    return rc;
}

} // namespace orb
