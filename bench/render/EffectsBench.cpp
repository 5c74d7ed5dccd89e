// Effects in steady state on the counting renderer: a full 900-particle star layer and the ship's
// streak, each updated and drawn per iteration; and the whole busiest-frame scene (sprites,
// labels whose string and letter spacing change every frame, rings redrawn every frame, emitters,
// the streak). Reports time per frame and heap allocations per frame (expected 0: pools and
// scratch buffers are sized up front).
#include "AllocCounter.h"
#include "BusyScene.h"

#include "render/MotionStreak.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/Texture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
using namespace orb;

constexpr float kDt = 1.0f / 60.0f;

RefPtr<Texture> white() {
    const uint8_t px[4] = {255, 255, 255, 255};
    return Texture::createWithPixels(1, 1, px);
}

void BM_ParticleLayer(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool radius = state.range(1) != 0;
    auto tex = white();
    auto ps = ParticleSystem::create();
    ps->setTotalParticles(n);
    ps->setEmitterMode(radius ? EmitterMode::Radius : EmitterMode::Gravity);
    ps->setLife(3);
    ps->setLifeVar(1);
    ps->setEmissionRate(static_cast<float>(n) / 2); // stays full: lives outlast the refill
    ps->setSpeed(10);
    ps->setSpeedVar(5);
    ps->setAngleVar(180);
    ps->setStartSize(4);
    ps->setEndSize(1);
    ps->setStartSpinVar(90);
    ps->setEndRadius(100);
    ps->setTexture(tex.get());
    auto r = createCountingRenderer();
    for (int i = 0; i < 600; ++i)
        ps->update(kDt);

    const uint64_t a0 = ::bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        ps->update(kDt);
        r->beginFrame();
        ps->visit(r.get(), Affine::identity(), 255, Color3B::WHITE);
        r->endFrame();
        ++frames;
    }
    state.counters["particles"] = ps->getParticleCount();
    state.counters["allocs/frame"] =
        static_cast<double>(::bench::allocationCount() - a0) / static_cast<double>(frames);
}
BENCHMARK(BM_ParticleLayer)->Args({900, 0})->Args({900, 1})->Args({400, 0});

void BM_Streak(benchmark::State& state) {
    auto tex = white();
    auto s = MotionStreak::create(0.5f, 1.08f, 21.6f, Color3B::WHITE, tex.get());
    s->setBlendAdditive(true);
    auto r = createCountingRenderer();
    float t = 0;
    auto step = [&] {
        t += kDt;
        s->setPosition(Vec2{180, 350} + Vec2::forAngle(t * 1.745f) * 162);
        s->update(kDt);
    };
    for (int i = 0; i < 120; ++i)
        step();

    const uint64_t a0 = ::bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        step();
        r->beginFrame();
        s->visit(r.get(), Affine::identity(), 255, Color3B::WHITE);
        r->endFrame();
        ++frames;
    }
    state.counters["points"] = static_cast<double>(s->getPointCount());
    state.counters["allocs/frame"] =
        static_cast<double>(::bench::allocationCount() - a0) / static_cast<double>(frames);
}
BENCHMARK(BM_Streak);

void BM_BusySceneFrame(benchmark::State& state) {
    ParticleSystem::resetSeedSequence();
    orb::bench::BusyScene s;
    if (!orb::bench::buildBusyScene(s, state.range(0) != 0)) {
        state.SkipWithError("busy scene could not be built");
        return;
    }
    auto r = createCountingRenderer();
    auto frame = [&] {
        orb::bench::animateBusyScene(s, kDt);
        r->beginFrame();
        s.scene->visit(r.get(), Affine::identity(), 255, Color3B::WHITE);
        r->endFrame();
    };
    // A few frames first so every buffer reaches its steady size.
    for (int i = 0; i < 120; ++i)
        frame();

    const uint64_t a0 = ::bench::allocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    state.counters["drawCalls"] = r->getLastFrameStats().drawCalls;
    state.counters["quads"] = r->getLastFrameStats().quads;
    state.counters["allocs/frame"] =
        static_cast<double>(::bench::allocationCount() - a0) / static_cast<double>(frames);
}
BENCHMARK(BM_BusySceneFrame)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
