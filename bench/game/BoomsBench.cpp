// Explosions: the pool of ten kept busy headless with the counting renderer. Every 40 frames ten
// requests fill every set (Arg 1: each with debris, Arg 0: without); the frames in between are
// the steady state and must not allocate. Reports time per frame (requests excluded), heap
// allocations per steady frame, in the frame right after the requests, and per request (the
// request's actions and, with debris, its emitter). Uses the generated assets (boom skeleton,
// particle textures).
#include "AllocCounter.h"
#include "arena/KivBooms.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kCycleFrames = 40; // every set is free again after at most 0.616 s (37 frames)

// One fixed step, then one draw.
void step(orb::Renderer& renderer) {
    orb::stepFrames(1);
    orb::drawFrame(renderer);
}

void fire(KivBooms* booms, bool debris, int cycle) {
    for (int i = 0; i < KivBooms::kPoolSize; ++i) {
        json98::Json boom;
        boom["x"] = json98::Json(40.0 + 30.0 * i);
        boom["y"] = json98::Json(200.0 + 20.0 * (cycle % 7));
        boom["size"] = json98::Json(1.0 + 0.1 * (i % 3));
        boom["soundOn"] = json98::Json(false);
        boom["psDetailOn"] = json98::Json(debris);
        boom["psDetailColor.r"] = json98::Json(230);
        boom["psDetailColor.g"] = json98::Json(255);
        boom["psDetailColor.b"] = json98::Json(255);
        booms->runExplosion(boom);
    }
}

void BM_TenExplosionsFrame(benchmark::State& state) {
    const bool debris = state.range(0) != 0;
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "booms").string() + "/");
    Kiv::Textures::initAndPreload();
    srand48(1);
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    d->reset();
    d->setFrameSize(540, 960);
    d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
    auto scene = orb::Scene::create();
    auto booms = KivBooms::create();
    scene->addChild(booms.get());
    d->runWithScene(scene.get());

    // Warm-up: a few whole cycles, so every buffer has reached its size (debris lives 4.6 s).
    int frame = 0, cycle = 0;
    for (; frame < kCycleFrames * 8; ++frame) {
        if (frame % kCycleFrames == 0) fire(booms.get(), debris, cycle++);
        step(*renderer);
    }

    uint64_t steadyFrames = 0, steadyAllocs = 0, requests = 0, requestAllocs = 0;
    uint64_t firstFrames = 0, firstFrameAllocs = 0;
    for (auto _ : state) {
        const bool requestFrame = frame % kCycleFrames == 0;
        if (requestFrame) {
            state.PauseTiming();
            const uint64_t a0 = bench::allocationCount();
            fire(booms.get(), debris, cycle++);
            requestAllocs += bench::allocationCount() - a0;
            requests += KivBooms::kPoolSize;
            state.ResumeTiming();
        }
        const uint64_t a1 = bench::allocationCount();
        step(*renderer);
        const uint64_t allocs = bench::allocationCount() - a1;
        // The frame right after the requests first visits the debris emitters they added.
        if (requestFrame) {
            firstFrameAllocs += allocs;
            ++firstFrames;
        } else {
            steadyAllocs += allocs;
            ++steadyFrames;
        }
        ++frame;
    }
    state.counters["allocs_per_frame"] =
        steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0;
    state.counters["allocs_first_frame"] =
        firstFrames ? double(firstFrameAllocs) / double(firstFrames) : 0.0;
    state.counters["allocs_per_request"] = requests ? double(requestAllocs) / double(requests) : 0;
    d->reset();
}
BENCHMARK(BM_TenExplosionsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
