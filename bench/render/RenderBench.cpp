// bench_render: the game's busiest frame drawn offscreen by our GL backend and by SDL's own 2-D
// renderer (SDL_RenderGeometryRaw), interleaved frame by frame, with milliseconds per frame,
// draw calls per frame and the median of the per-frame ratios between the two.
//
// Both paths build the same scene with the same seeds and animate it identically; only the
// backend that turns closed batches into pixels differs. Each timed frame is: begin, visit the
// scene, end, present, and a one-pixel read-back so the GPU work (Mesa's llvmpipe without a
// display) is inside the measurement; the context switch to the path's own context happens
// before the clock starts. The two paths alternate every frame (and which goes first), so a
// change in machine load hits both alike: timing all of one and then all of the other made the
// ratio swing with the load. On software GL the full frame is fill-bound, so a small-frame case
// (54 x 96: filling is negligible) compares what each backend costs to submit the same batches.
// Empty frames (clear, present, read-back) give the fixed cost of each. The scene update is
// timed separately. Each path saves its last full-size frame as a PNG next to the binary.
// Usage: bench_render [frames] (default 300).
#include "BusyScene.h"
#include "SdlGeometryRenderer.h"

#include "base/Log.h"
#include "platform/Window.h"
#include "render/Image.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "scene/Director.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orb;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmup = 20;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One renderer with its own copy of the scene.
struct Path {
    Renderer* renderer = nullptr;
    std::function<void()> makeCurrent, present;
    bench::BusyScene scene;
    std::vector<double> frameMs;
    double updateMs = 0;
    RenderStats stats;
};

bool prepare(Path& p, bool empty) {
    ParticleSystem::resetSeedSequence(); // both copies of the scene draw the same numbers
    if (!bench::buildBusyScene(p.scene, true)) return false;
    // The empty variant keeps the clear, present and read-back: the fixed cost of a frame.
    if (empty) p.scene.scene->setVisible(false);
    return true;
}

void frame(Path& p, bool timed) {
    std::vector<uint8_t> px;
    p.makeCurrent();
    const auto u0 = Clock::now();
    bench::animateBusyScene(p.scene, kDt);
    const auto t0 = Clock::now();
    p.renderer->beginFrame(Color4F{0, 0, 0, 1});
    p.scene.scene->visit(p.renderer, Affine::identity(), 255, Color3B::WHITE);
    p.renderer->endFrame();
    p.present();
    p.renderer->readPixels(0, 0, 1, 1, px);
    const auto t1 = Clock::now();
    if (!timed) return;
    p.frameMs.push_back(ms(t1 - t0));
    p.updateMs += ms(t0 - u0);
}

struct Comparison {
    double oursMs = 0, theirsMs = 0, ratio = 0, ratioLow = 0, ratioHigh = 0;
    double oursUpdateMs = 0;
    RenderStats stats;
};

// Alternates the two paths frame by frame (and which of them goes first).
Comparison interleave(Path& ours, Path& theirs, int frames) {
    for (int f = 0; f < kWarmup + frames; ++f) {
        const bool timed = f >= kWarmup;
        Path& first = f % 2 ? theirs : ours;
        Path& second = f % 2 ? ours : theirs;
        frame(first, timed);
        frame(second, timed);
    }
    Comparison c;
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.frameMs.size(); ++i)
        ratios.push_back(ours.frameMs[i] / theirs.frameMs[i]);
    c.oursMs = median(ours.frameMs);
    c.theirsMs = median(theirs.frameMs);
    c.ratio = median(ratios);
    std::sort(ratios.begin(), ratios.end());
    c.ratioLow = ratios[ratios.size() / 4];
    c.ratioHigh = ratios[ratios.size() * 3 / 4];
    c.oursUpdateMs = ours.updateMs / frames;
    c.stats = ours.renderer->getLastFrameStats();
    return c;
}

void saveFrame(Renderer* r, const std::string& png, int w, int h) {
    std::vector<uint8_t> px;
    if (r->readPixels(0, 0, w, h, px)) savePNG(png, w, h, px.data());
}

struct Case {
    const char* name;
    int w, h;
    bool savePngs;
};

// Both renderers at w x h; false when either cannot be set up.
bool runCase(const Case& k, int frames, const std::string& outDir) {
    Director* d = Director::getInstance();
    WindowConfig wc;
    wc.offscreen = true;
    wc.size = {float(k.w), float(k.h)};
    wc.vsync = false;
    auto win = Window::create(wc);
    if (!win) {
        std::fprintf(stderr, "bench_render: no offscreen GL context\n");
        return false;
    }
    auto gl = createGLRenderer();
    if (!gl) return false;

    SDL_Window* sw = SDL_CreateWindow("sdl", 0, 0, k.w, k.h, SDL_WINDOW_OPENGL);
    SDL_Renderer* sr = sw ? SDL_CreateRenderer(sw, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!sr && sw) sr = SDL_CreateRenderer(sw, -1, 0);
    if (!sr) {
        std::fprintf(stderr, "bench_render: SDL renderer unavailable: %s\n", SDL_GetError());
        if (sw) SDL_DestroyWindow(sw);
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sr, &info);
    SDL_GLContext sdlContext = SDL_GL_GetCurrentContext();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sr, &ow, &oh);
    d->setFrameSize(float(ow), float(oh));
    {
        bench::SdlGeometryRenderer sdl(sr);
        Window* w = win.get();
        auto oursCurrent = [w] { w->makeCurrent(); };
        auto theirsCurrent = [sw, sdlContext] { SDL_GL_MakeCurrent(sw, sdlContext); };
        Comparison full, empty;
        for (bool isEmpty : {false, true}) {
            Path ours{gl.get(), oursCurrent, [w] { w->swap(); }, {}, {}, 0, {}};
            Path theirs{&sdl, theirsCurrent, [sr] { SDL_RenderPresent(sr); }, {}, {}, 0, {}};
            if (!prepare(ours, isEmpty) || !prepare(theirs, isEmpty)) return false;
            (isEmpty ? empty : full) = interleave(ours, theirs, frames);
            if (k.savePngs && !isEmpty) {
                ours.makeCurrent();
                saveFrame(ours.renderer, outDir + "/bench_render_orb.png", k.w, k.h);
                theirs.makeCurrent();
                saveFrame(theirs.renderer, outDir + "/bench_render_sdl.png", k.w, k.h);
            }
        }
        std::printf("%s, %d frames at %dx%d offscreen (Mesa), the two interleaved\n", k.name,
                    frames, k.w, k.h);
        std::printf("  orb  GL ES 3.0 batches        median %8.3f ms  %3u draw calls  %5u quads  "
                    "%6u vertices  scene update %.3f ms\n",
                    full.oursMs, full.stats.drawCalls, full.stats.quads, full.stats.vertices,
                    full.oursUpdateMs);
        std::printf("  sdl  SDL_RenderGeometry/%-8s median %8.3f ms\n", info.name, full.theirsMs);
        std::printf("  empty frames (clear+present+readback): orb %.3f ms, sdl %.3f ms\n",
                    empty.oursMs, empty.theirsMs);
        std::printf("  ratio orb / sdl: median %.3f (quartiles %.3f to %.3f; below 1: ours is "
                    "faster)\n",
                    full.ratio, full.ratioLow, full.ratioHigh);
    }
    SDL_DestroyRenderer(sr);
    SDL_DestroyWindow(sw);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string outDir = ORB_BENCH_OUT;
    Director* d = Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_render: no video: %s\n", SDL_GetError());
        return 1;
    }
    const Case cases[] = {{"busiest frame", 540, 960, true}, {"small frame", 54, 96, false}};
    bool ok = true;
    for (const Case& k : cases)
        ok = runCase(k, frames, outDir) && ok;

    // CPU only: the same traversal and batching into the counting backend.
    {
        d->setFrameSize(540, 960);
        auto counting = createCountingRenderer();
        Path cpu{counting.get(), [] {}, [] {}, {}, {}, 0, {}};
        if (prepare(cpu, false)) {
            for (int f = 0; f < kWarmup + frames; ++f)
                frame(cpu, f >= kWarmup);
            std::printf("cpu only (counting backend): median %.3f ms per frame\n",
                        median(cpu.frameMs));
        }
    }
    std::printf("frames: %s/bench_render_orb.png, %s/bench_render_sdl.png\n", outDir.c_str(),
                outDir.c_str());
    d->reset();
    return ok ? 0 : 1;
}
