// The background and the bonus units stepped headless at 1/60 s with the counting renderer.
//
// BM_BackgroundFrame: the three star layers at rest (Arg 0), or with a level-up every 3 s so the
// warp and the streak layer run too (Arg 1; the level-up frame itself, which builds the warp's
// actions, is counted apart). BM_BonusUnitsFrame: all four units on the orbit at once, each shown
// again as soon as it goes (grow, wait, shrink, burst, again). Both report time per frame, heap
// allocations per steady frame, draw calls and quads per frame. Uses the generated assets.
#include "AllocCounter.h"
#include "arena/KivBg.h"
#include "arena/KivSurprise.h"
#include "core/KivHero.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kLevelUpFrames = 180;

orb::Director* freshDirector(const char* name) {
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", name).string() + "/");
    Kiv::Textures::initAndPreload();
    srand48(1);
    orb::Director* d = orb::Director::getInstance();
    d->reset();
    d->setFrameSize(540, 960);
    d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
    return d;
}

void step(orb::Renderer& renderer) {
    orb::stepFrames(1);
    orb::drawFrame(renderer);
}

void report(benchmark::State& state, const orb::Renderer& renderer, uint64_t frames,
            uint64_t allocs) {
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["draw_calls"] = renderer.getLastFrameStats().drawCalls;
    state.counters["quads"] = renderer.getLastFrameStats().quads;
}

void BM_BackgroundFrame(benchmark::State& state) {
    const bool warping = state.range(0) != 0;
    orb::Director* d = freshDirector("bg");
    auto renderer = orb::createCountingRenderer();
    auto scene = orb::Scene::create();
    auto bg = KivBg::create();
    scene->addChild(bg.get());
    d->runWithScene(scene.get());

    int frame = 0;
    const auto maybeLevelUp = [&] {
        const bool now = warping && frame % kLevelUpFrames == 0;
        if (now) bg->onNotify(GameEvent::LevelUp, json98::Json(0));
        return now;
    };
    // Warm-up: a few warps, so the streak layer has reached its steady count.
    for (; frame < kLevelUpFrames * 8; ++frame) {
        maybeLevelUp();
        step(*renderer);
    }

    uint64_t steadyFrames = 0, steadyAllocs = 0, levelUps = 0, levelUpAllocs = 0;
    for (auto _ : state) {
        const uint64_t a0 = bench::allocationCount();
        const bool levelUp = maybeLevelUp();
        step(*renderer);
        const uint64_t allocs = bench::allocationCount() - a0;
        if (levelUp) {
            levelUpAllocs += allocs;
            ++levelUps;
        } else {
            steadyAllocs += allocs;
            ++steadyFrames;
        }
        ++frame;
    }
    report(state, *renderer, steadyFrames, steadyAllocs);
    int particles = 0;
    for (int i = 0; i < 3; ++i)
        particles += bg->getStarLayer(i)->getParticleCount();
    state.counters["star_particles"] = particles;
    state.counters["streak_particles"] = bg->getStreaks()->getParticleCount();
    if (warping)
        state.counters["allocs_per_level_up"] =
            levelUps ? double(levelUpAllocs) / double(levelUps) : 0;
    d->reset();
}
BENCHMARK(BM_BackgroundFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BonusUnitsFrame(benchmark::State& state) {
    orb::Director* d = freshDirector("surprise");
    auto renderer = orb::createCountingRenderer();
    auto scene = orb::Scene::create();
    const orb::Vec2 centre{180, 356};
    const float radius = 162;
    auto hero = KivHero::create(centre, radius);
    hero->setPosition(centre); // off the orbit: nothing is collected
    scene->addChild(hero.get());
    auto surprise = KivSurprise::create(hero.get());
    scene->addChild(surprise.get());
    d->runWithScene(scene.get());

    std::vector<KivSurprise::Unit*> units;
    for (auto type : {KivSurprise::TypeUnit::Star, KivSurprise::TypeUnit::SlowMotion})
        for (KivSurprise::Unit* u : surprise->getContainer(type).units)
            units.push_back(u);
    const auto keepShown = [&] {
        for (size_t i = 0; i < units.size(); ++i) {
            if (!units[i]->free) continue;
            const float a = float(i) * 1.57f;
            units[i]->showUnit(
                units[i]->type == KivSurprise::TypeUnit::Star ? 5.0f : 6.0f,
                orb::Vec2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
        }
    };
    for (int i = 0; i < 60 * 12; ++i) { // two whole shows of every unit
        keepShown();
        step(*renderer);
    }

    uint64_t frames = 0;
    const uint64_t a0 = bench::allocationCount();
    for (auto _ : state) {
        keepShown();
        step(*renderer);
        ++frames;
    }
    report(state, *renderer, frames, bench::allocationCount() - a0);
    d->reset();
}
BENCHMARK(BM_BonusUnitsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
