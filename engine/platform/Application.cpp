// Application: start-up per mode, the fixed-step frame loop, background / foreground, capture.
//
// Window mode measures real time with SDL's performance counter (the only clock read, and only
// to decide how many fixed steps to run; game code never sees it). Catch-up steps after a stall
// run without a renderer installed, so only the newest state is drawn.
#include "platform/Application.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"
#include "platform/Window.h"
#include "platform/internal/FixedStepClock.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Scene.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace orb {

namespace {

Application* gApp = nullptr;
GLContextAttrs gAttrs;

void drawCurrent(Renderer* r, const Color4F& clear) {
    r->beginFrame(clear);
    if (Scene* s = Director::getInstance()->getRunningScene())
        s->visit(r, Affine::identity(), 255, Color3B::WHITE);
    r->endFrame();
}

} // namespace

struct Application::Platform {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    bool installedAudio = false;
    bool inStep = false;
    std::vector<std::string> captures; // written after the next drawn frame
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
    didEnterBackground();
}

void Application::enterForeground() {
    if (!background_) return;
    background_ = false;
    Director::getInstance()->startAnimation();
    willEnterForeground();
}

void Application::toggleFullscreen() {
    if (platform_ && platform_->window) platform_->window->toggleFullscreen();
}

bool Application::captureFrame(const std::string& pngPath) {
    if (!platform_ || !platform_->window || !platform_->renderer) return false;
    if (platform_->inStep) {
        platform_->captures.push_back(pngPath);
        return true;
    }
    drawCurrent(platform_->renderer.get(), config_.clearColor);
    return saveFramebufferPNG(*platform_->renderer, pngPath);
}

bool Application::step() {
    Director* d = Director::getInstance();
    platform_->inStep = true;
    if (config_.beforeStep) config_.beforeStep(steps_);
    const bool stepped = d->stepFrame(float(kFixedStep));
    getAudioEngine()->update(float(kFixedStep));
    if (config_.afterStep) config_.afterStep(steps_);
    platform_->inStep = false;
    ++steps_;
    return stepped;
}

void Application::drawFrame(bool) {
    Renderer* r = platform_->renderer.get();
    for (const std::string& path : platform_->captures)
        saveFramebufferPNG(*r, path);
    platform_->captures.clear();
    if (platform_->window) platform_->window->swap();
}

int Application::run(const RunConfig& config) {
    if (platform_) {
        ORB_LOGE("PLATFORM", "run() called while already running");
        return 1;
    }
    config_ = config;
    steps_ = 0;
    background_ = false;
    platform_ = std::make_unique<Platform>();
    initGLContextAttrs();
    Director* d = Director::getInstance();
    int rc = 0;

    if (config.mode != RunMode::Headless) {
        WindowConfig wc;
        wc.offscreen = config.mode == RunMode::Offscreen;
        wc.size = config.windowSize;
        wc.title = config.title;
        wc.vsync = config.vsync;
        wc.fullscreen = config.fullscreen;
        wc.attrs = gAttrs;
        platform_->window = Window::create(wc);
        if (platform_->window) platform_->renderer = createGLRenderer();
        if (!platform_->renderer) rc = 1;
        if (rc == 0 && config.mode == RunMode::Window && config.realAudio) {
            setAudioEngine(createDefaultAudioEngine());
            platform_->installedAudio = true;
        }
    } else {
        platform_->renderer = createCountingRenderer();
        d->setFrameSize(config.windowSize.width, config.windowSize.height);
    }

    if (rc == 0) {
        d->setRenderer(platform_->renderer.get());
        ORB_LOGI("PLATFORM", "running %s, frame %.0fx%.0f",
                 config.mode == RunMode::Window      ? "in a window"
                 : config.mode == RunMode::Offscreen ? "offscreen"
                                                     : "headless",
                 d->getFrameSize().width, d->getFrameSize().height);
        if (!launch()) rc = 1;
    }

    Renderer* r = platform_->renderer.get();
    const auto done = [&] {
        return d->isEnding() || (config.maxFrames > 0 && steps_ >= config.maxFrames);
    };
    if (rc == 0 && config.mode == RunMode::Window) {
        const double freq = double(SDL_GetPerformanceFrequency());
        uint64_t last = SDL_GetPerformanceCounter();
        FixedStepClock clock{kFixedStep, kMaxCatchUpSteps, kFixedStep}; // first frame steps once
        while (!done()) {
            const WindowEvents ev = platform_->window->pollEvents();
            if (ev.quit) break;
            if (ev.enterBackground) enterBackground();
            if (ev.enterForeground) enterForeground();
            const uint64_t now = SDL_GetPerformanceCounter();
            const double elapsed = double(now - last) / freq;
            last = now;
            if (background_) {
                clock.accumulated = 0;
                platform_->window->waitEvent(100);
                continue;
            }
            int n = clock.advance(elapsed);
            if (config.maxFrames > 0)
                n = int(std::min<uint64_t>(uint64_t(n), config.maxFrames - steps_));
            for (int i = 0; i < n; ++i) {
                const bool newest = i == n - 1;
                d->setRenderer(newest ? r : nullptr);
                if (newest) r->beginFrame(config.clearColor);
                step();
                if (newest) r->endFrame();
            }
            d->setRenderer(r);
            if (n == 0) {
                drawCurrent(r, config.clearColor);
                // No step was due: yield a little (vsync may be unavailable, e.g. under Xvfb).
                SDL_Delay(1);
            }
            drawFrame(n > 0);
        }
    } else if (rc == 0) {
        while (!done()) {
            if (platform_->window && platform_->window->pollEvents().quit) break;
            r->beginFrame(config.clearColor);
            step();
            r->endFrame();
            drawFrame(true);
        }
    }

    if (rc == 0 && !config.capturePath.empty()) {
        if (config.mode == RunMode::Headless) {
            ORB_LOGW("PLATFORM", "no frame capture in headless mode");
        } else {
            drawCurrent(r, config.clearColor);
            saveFramebufferPNG(*r, config.capturePath);
        }
    }
    d->setRenderer(nullptr);
    platform_->renderer.reset(); // while the context is still current
    platform_->window.reset();
    if (platform_->installedAudio) setAudioEngine(createNullAudioEngine());
    platform_.reset();
    return rc;
}

void stepAndDraw(Renderer* renderer, const Color4F& clear) {
    Director* d = Director::getInstance();
    Renderer* previous = d->getRenderer();
    d->setRenderer(renderer);
    if (renderer) renderer->beginFrame(clear);
    d->stepFrame(float(Application::kFixedStep));
    if (renderer) renderer->endFrame();
    d->setRenderer(previous);
}

} // namespace orb
