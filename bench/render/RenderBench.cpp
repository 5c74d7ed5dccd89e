// bench_render: the game's busiest frame drawn offscreen by our GL backend and by SDL's own 2-D
// renderer (SDL_RenderGeometryRaw) in the same run, with milliseconds per frame, draw calls per
// frame and the ratio between the two.
//
// Both paths build the same scene with the same seeds and animate it identically; only the
// backend that turns closed batches into pixels differs. Each timed frame is: begin, visit the
// scene, end, present, and a one-pixel read-back so the GPU work (Mesa's llvmpipe without a
// display) is inside the measurement. The scene update is timed separately. Each path saves its
// last frame as a PNG next to the binary. Usage: bench_render [frames] (default 300).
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
#include <string>
#include <vector>

namespace {

using namespace orb;
using Clock = std::chrono::steady_clock;

constexpr int kFbW = 540, kFbH = 960;
constexpr float kDt = 1.0f / 60.0f;

struct Result {
    double meanMs = 0, medianMs = 0, updateMs = 0;
    RenderStats stats;
    bool ok = false;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Result measure(Renderer* r, int frames, const std::string& png,
               const std::function<void()>& present, bool empty = false) {
    Result res;
    ParticleSystem::resetSeedSequence();
    bench::BusyScene s;
    if (!bench::buildBusyScene(s, true)) return res;
    // The empty variant keeps the clear, present and read-back: the fixed cost of a frame.
    if (empty) s.scene->setVisible(false);
    std::vector<uint8_t> px;
    std::vector<double> times;
    double updateTotal = 0;
    const int warmup = 20;
    for (int f = 0; f < warmup + frames; ++f) {
        const auto u0 = Clock::now();
        bench::animateBusyScene(s, kDt);
        const auto t0 = Clock::now();
        r->beginFrame(Color4F{0, 0, 0, 1});
        s.scene->visit(r, Affine::identity(), 255, Color3B::WHITE);
        r->endFrame();
        present();
        r->readPixels(0, 0, 1, 1, px);
        const auto t1 = Clock::now();
        if (f >= warmup) {
            times.push_back(ms(t1 - t0));
            updateTotal += ms(t0 - u0);
        }
    }
    res.stats = r->getLastFrameStats();
    for (double t : times)
        res.meanMs += t;
    res.meanMs /= times.size();
    std::sort(times.begin(), times.end());
    res.medianMs = times[times.size() / 2];
    res.updateMs = updateTotal / frames;
    if (!png.empty() && r->readPixels(0, 0, kFbW, kFbH, px)) savePNG(png, kFbW, kFbH, px.data());
    res.ok = true;
    return res;
}

void print(const char* name, const char* detail, const Result& r) {
    std::printf("%-14s %-22s %8.3f ms/frame (median %.3f)  %3u draw calls  %5u quads  %6u "
                "vertices  scene update %.3f ms\n",
                name, detail, r.meanMs, r.medianMs, r.stats.drawCalls, r.stats.quads,
                r.stats.vertices, r.updateMs);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string outDir = ORB_BENCH_OUT;
    Director* d = Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);

    // --- ours: the GL ES 3.0 backend ------------------------------------------------------
    Result ours, oursEmpty, cpuOnly;
    {
        WindowConfig wc;
        wc.offscreen = true;
        wc.size = {kFbW, kFbH};
        wc.vsync = false;
        auto win = Window::create(wc);
        if (!win) {
            std::fprintf(stderr, "bench_render: no offscreen GL context\n");
            return 1;
        }
        auto gl = createGLRenderer();
        if (!gl) return 1;
        Window* w = win.get();
        ours = measure(gl.get(), frames, outDir + "/bench_render_orb.png", [w] { w->swap(); });
        oursEmpty = measure(
            gl.get(), frames, "", [w] { w->swap(); }, true);
    }
    // CPU only: the same traversal and batching into the counting backend.
    {
        auto counting = createCountingRenderer();
        cpuOnly = measure(counting.get(), frames, "", [] {});
    }

    // --- SDL's renderer, the same scene -----------------------------------------------------
    Result theirs, theirsEmpty;
    std::string sdlDriver = "none";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* sw = SDL_CreateWindow("sdl", 0, 0, kFbW, kFbH, SDL_WINDOW_OPENGL);
        SDL_Renderer* sr = sw ? SDL_CreateRenderer(sw, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!sr && sw) sr = SDL_CreateRenderer(sw, -1, 0);
        if (sr) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(sr, &info) == 0) sdlDriver = info.name;
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(sr, &ow, &oh);
            d->setFrameSize(float(ow), float(oh));
            {
                bench::SdlGeometryRenderer sdl(sr);
                theirs = measure(&sdl, frames, outDir + "/bench_render_sdl.png",
                                 [sr] { SDL_RenderPresent(sr); });
                theirsEmpty = measure(
                    &sdl, frames, "", [sr] { SDL_RenderPresent(sr); }, true);
            }
            SDL_DestroyRenderer(sr);
        } else {
            std::fprintf(stderr, "bench_render: SDL renderer unavailable: %s\n", SDL_GetError());
        }
        if (sw) SDL_DestroyWindow(sw);
        SDL_Quit();
    }

    std::printf("busiest frame, %d frames at %dx%d offscreen (Mesa)\n", frames, kFbW, kFbH);
    print("orb", "GL ES 3.0 batches", ours);
    print("orb empty", "clear+present+readback", oursEmpty);
    print("orb cpu only", "counting backend", cpuOnly);
    if (theirs.ok) {
        const std::string detail = "SDL_RenderGeometry/" + sdlDriver;
        print("sdl", detail.c_str(), theirs);
        print("sdl empty", "clear+present+readback", theirsEmpty);
        std::printf("ratio orb / sdl: %.3f (below 1: ours is faster)\n",
                    ours.meanMs / theirs.meanMs);
    }
    std::printf("targets: draw calls <= 12: %s; faster than SDL: %s\n",
                ours.stats.drawCalls <= 12 ? "met" : "MISSED",
                theirs.ok ? (ours.meanMs < theirs.meanMs ? "met" : "MISSED") : "not measured");
    std::printf("frames: %s/bench_render_orb.png, %s/bench_render_sdl.png\n", outDir.c_str(),
                outDir.c_str());
    d->reset();
    return ours.ok ? 0 : 1;
}
