// The shared loop of the attack benchmarks (see AttackBench.h).
#include "AttackBench.h"

#include "AllocCounter.h"
#include "GameSceneBench.h"
#include "app/KivGameScene.h"
#include "core/KivGame.h"
#include "core/KivObserver.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "platform/KivServicesRecording.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Stepper.h"

#include <algorithm>
#include <chrono>

namespace attackbench {
namespace {

constexpr int kFirstStartFrame = 24; // the boss starts its first attack 0.4 s into the game

// The generated assets, and fresh saved data (no stars) in a scratch folder of the build tree;
// the registry's images loaded as the intro loads them (without them every sprite the attacks
// take from the registry would be an untextured quad, batched and drawn unlike the game's).
void useAssets() {
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "attacks").string() + "/");
    Kiv::Textures::initAndPreload();
}

class HitWatch : public KivObserver {
public:
    void onNotify(GameEvent event, json98::Json) override {
        hit = hit || event == GameEvent::HeroHit;
    }
    bool hit = false;
};

} // namespace

void measure(benchmark::State& state, const Window& window) {
    useAssets();
    KivServicesRecording::install();
    Kiv::Abilities::Forced::getInstance()->set({window.attack});
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    const int skip = kFirstStartFrame + static_cast<int>(window.fromSec * 60.0 + 0.5);

    uint64_t frames = 0, allocs = 0, peak = 0, peakDraws = 0;
    double seconds = 0;
    bool hit = false;
    for (auto _ : state) {
        state.PauseTiming();
        KivGame::Seed::getInstance()->setFixed(window.seed);
        HitWatch watch;
        gamebench::startGameScene();
        orb::touchBegan(orb::Vec2(50, 300)); // held: the ship flies counter-clockwise
        bool attached = false;
        for (int i = 0; i < skip; ++i) {
            gamebench::stepAndDraw(*renderer);
            if (attached) continue;
            if (KivGameScene* s = KivGameScene::fromScene(d->getRunningScene())) {
                if (KivGame* game = s->getGame()) {
                    game->attach(&watch);
                    attached = true;
                }
            }
        }
        if (watch.hit && !window.hitAllowed) {
            state.SkipWithError("the ship was hit before the window: it would not measure the "
                                "attack");
            d->reset();
            break;
        }
        state.ResumeTiming();

        const uint64_t a0 = bench::allocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < window.frames; ++i) {
            const uint64_t before = bench::allocationCount();
            gamebench::stepAndDraw(*renderer);
            peak = std::max(peak, bench::allocationCount() - before);
            peakDraws = std::max(peakDraws, uint64_t{renderer->getLastFrameStats().drawCalls});
        }
        const auto t1 = std::chrono::steady_clock::now();
        allocs += bench::allocationCount() - a0;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        frames += static_cast<uint64_t>(window.frames);

        state.PauseTiming();
        hit = hit || watch.hit;
        d->reset();
        if (watch.hit && !window.hitAllowed) {
            state.SkipWithError("the ship was hit in the window: it would not measure the attack");
            break;
        }
        state.ResumeTiming();
    }
    Kiv::Abilities::Forced::getInstance()->clear();
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    state.counters["us_per_frame"] = seconds * 1e6 / n;
    state.counters["peak_frame_allocs"] = static_cast<double>(peak);
    state.counters["peak_draw_calls"] = static_cast<double>(peakDraws);
    state.counters["ship_hit"] = hit ? 1 : 0;
}

} // namespace attackbench
BENCHMARK_MAIN();
