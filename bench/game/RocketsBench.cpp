// The rockets attack in a running game scene, headless with the counting renderer: the boss
// loops the attack (--ability Rockets), the ship orbits untouchable (inactive but shown, so the
// attack never stops on a hit), and every 40 frames ten explosions are requested so that about
// ten are always in flight beside the rockets. Reports time per frame and heap allocations per
// steady frame (no rocket launched or finished, no request, no game event: the score's events
// carry an object payload, which the bus copies per observer) and per frame with such an event.
// Uses the generated assets.
#include "AllocCounter.h"
#include "GameSceneBench.h"
#include "app/KivGameScene.h"
#include "arena/KivBooms.h"
#include "boss/AbilityNames.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivBoss.h"
#include "core/KivGame.h"
#include "core/KivObserver.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "platform/KivServicesRecording.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Counts the game layer's events.
struct EventCount : KivObserver {
    uint64_t n = 0;
    void onNotify(GameEvent, json98::Json) override { ++n; }
};

constexpr int kBoomEveryFrames = 40; // a pooled explosion is over after at most 37 frames

void requestBooms(KivBooms* booms, int cycle) {
    for (int i = 0; i < KivBooms::kPoolSize; ++i) {
        json98::Json boom;
        boom["x"] = json98::Json(40.0 + 30.0 * i);
        boom["y"] = json98::Json(220.0 + 25.0 * (cycle % 9));
        boom["size"] = json98::Json(0.8 + 0.1 * (i % 4));
        boom["soundOn"] = json98::Json(false);
        boom["psDetailOn"] = json98::Json(false);
        booms->runExplosion(boom);
    }
}

void BM_RocketsAttackFrame(benchmark::State& state) {
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "rockets").string() + "/");
    KivServicesRecording::install();
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    auto scene =
        gamebench::startGameScene(Kiv::GameSetup::seeded(5, {Kiv::Abilities::Id::Rockets}));
    auto step = [&] { gamebench::stepAndDraw(*renderer); };
    step();
    KivGame* game = KivGameScene::fromScene(scene.get())->getGame();
    KivHero* hero = game->getHero();
    EventCount events;
    game->attach(&events);
    auto* rockets =
        dynamic_cast<KivAbilityRockets*>(game->getBoss()->getAbility(Kiv::Abilities::Id::Rockets));
    for (int i = 0; i < 100; ++i)
        step(); // blinked in
    // Untouchable: hidden (inactive), then shown again and flying on the left.
    hero->hideHero();
    for (int i = 0; i < 5; ++i)
        step();
    hero->setVisible(true);
    hero->resume();
    game->setHeroState(KivHero::State::Left);

    auto states = [&] {
        std::array<int, KivAbilityRockets::kRocketCount> s{};
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = rockets->getRockets()[i].state;
        return s;
    };
    // Warm-up: two whole attacks, so every buffer, pool and trail has reached its size.
    int frame = 0, cycle = 0;
    for (; frame < 60 * 20; ++frame) {
        if (frame % kBoomEveryFrames == 0) requestBooms(game->getBooms(), cycle++);
        step();
    }

    uint64_t steadyFrames = 0, steadyAllocs = 0, eventFrames = 0, eventAllocs = 0;
    for (auto _ : state) {
        const uint64_t a0 = bench::allocationCount();
        const bool request = frame % kBoomEveryFrames == 0;
        if (request) requestBooms(game->getBooms(), cycle++);
        const auto before = states();
        const uint64_t events0 = events.n;
        step();
        const uint64_t allocs = bench::allocationCount() - a0;
        if (request || states() != before || events.n != events0) {
            eventAllocs += allocs;
            ++eventFrames;
        } else {
            steadyAllocs += allocs;
            ++steadyFrames;
        }
        ++frame;
    }
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0;
    state.counters["allocs_per_event_frame"] =
        eventFrames ? double(eventAllocs) / double(eventFrames) : 0.0;
    state.counters["steady_share"] =
        double(steadyFrames) / double(std::max<uint64_t>(1, steadyFrames + eventFrames));
    d->reset();
}
BENCHMARK(BM_RocketsAttackFrame)->Unit(benchmark::kMicrosecond);

} // namespace
