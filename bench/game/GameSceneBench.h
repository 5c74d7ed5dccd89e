// What the game benchmarks share: a fresh game scene on a 540 x 960 frame at the 360 x 640
// design size, one stepped and drawn frame, and the steady loop that reports allocations per
// frame. Header only, for both benchmark binaries.
//
// The Director owns the running scene; a caller keeps the returned scene only while it needs it.
// Fixed 1/60 s steps; main thread.
#pragma once

#include "AllocCounter.h"
#include "app/KivGameScene.h"
#include "core/GameSetup.h"

#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace gamebench {

// Resets the Director to the game's frame and runs a new game scene set up by `setup`; returns
// it (never null unless the scene could not be built).
inline orb::RefPtr<orb::Scene> startGameScene(std::shared_ptr<Kiv::GameSetup> setup) {
    orb::Director* d = orb::Director::getInstance();
    d->reset();
    d->setFrameSize(540, 960);
    d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
    auto scene = KivGameScene::createScene(std::move(setup));
    d->runWithScene(scene.get());
    return scene;
}

// One fixed step, then the frame drawn.
inline void stepAndDraw(orb::Renderer& renderer) {
    orb::stepFrames(1);
    orb::drawFrame(renderer);
}

// The benchmark loop over steady frames: one step and draw per iteration; sets the
// "allocs_per_frame" counter.
inline void measureSteadyFrames(benchmark::State& state, orb::Renderer& renderer) {
    uint64_t frames = 0;
    const uint64_t allocs0 = bench::allocationCount();
    for (auto _ : state) {
        stepAndDraw(renderer);
        ++frames;
    }
    const uint64_t allocs = bench::allocationCount() - allocs0;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
}

} // namespace gamebench
