// A game scene (ship, streak, HUD) stepped headless at 1/60 s with the counting renderer, the
// ship standing (Arg 0) or held on the left (Arg 1: score, streak and labels all work); and one
// whole headless run through the run driver; and the end panel after a record (its count-up and
// title's first two seconds, then its steady loops). Reports time and heap allocations per frame
// in steady state. Uses the generated assets when present (fonts, ship skeleton).
#include "AllocCounter.h"
#include "GameSceneBench.h"
#include "app/KivGameScene.h"
#include "app/RunDriver.h"
#include "boss/KivBoss.h"
#include "core/KivGame.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/KivServicesRecording.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Stepper.h"
#include "ui/KivGameUI.h"

#include <benchmark/benchmark.h>

namespace {

// The generated assets, and saved data in a scratch folder of the build tree.
void useAssets() {
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "game").string() + "/");
}

void BM_GameSceneFrame(benchmark::State& state) {
    useAssets();
    KivServicesRecording::install();
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    auto scene = gamebench::startGameScene(Kiv::GameSetup::seeded(1));
    if (state.range(0)) orb::touchBegan(orb::Vec2(50, 300)); // 1: held, 0: standing
    for (int i = 0; i < 240; ++i) {
        gamebench::stepAndDraw(*renderer); // blink over, trail full
    }

    gamebench::measureSteadyFrames(state, *renderer);
    d->reset();
}
BENCHMARK(BM_GameSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The end panel over a finished game, with a new record: "first_2s_allocs", every allocation of
// its first 2 s (count-up, title closing in, fades; the end-of-game explosion's debris and the
// first layout of the new labels come in its first frames), then time and allocations per frame
// of its steady loops (glitch copies, blinking best score, turning replay button).
void BM_EndPanelFrame(benchmark::State& state) {
    useAssets();
    Kiv::Textures::initAndPreload();
    KivServicesRecording::install();
    auto& saved = Kiv::GD::Shared::getInstance()->getSaved();
    saved.set("CNT_STARS", orb::Value(0));
    saved.set("SCORE", orb::Value(100));
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    auto scene = gamebench::startGameScene(Kiv::GameSetup::seeded(1));
    KivGameScene* layer = KivGameScene::fromScene(scene.get());
    orb::stepFrames(1);
    layer->getGame()->getBoss()->pause();
    layer->getUI()->score.total = 1234.5f;
    layer->getGame()->onNotify(GameEvent::HeroHit, json98::Json(0)); // no star: the panel

    const uint64_t countUp0 = bench::allocationCount();
    for (int i = 0; i < 120; ++i)
        gamebench::stepAndDraw(*renderer);
    state.counters["first_2s_allocs"] = static_cast<double>(bench::allocationCount() - countUp0);
    for (int i = 0; i < 60; ++i)
        gamebench::stepAndDraw(*renderer);

    gamebench::measureSteadyFrames(state, *renderer);
    d->reset();
}
BENCHMARK(BM_EndPanelFrame)->Unit(benchmark::kMicrosecond);

// The whole driver: start-up, 20 s of autoplay, report.
void BM_HeadlessAutoplayRun(benchmark::State& state) {
    useAssets();
    KivServicesRecording::install();
    Kiv::Run::Options o;
    o.mode = Kiv::Run::Mode::Headless;
    o.autoplay = true;
    o.seed = 3;
    o.frames = 1200;
    o.assetsDir = orbtest::assetDir().string();
    o.quiet = true;
    for (auto _ : state) {
        auto r = Kiv::Run::runGame(o);
        benchmark::DoNotOptimize(r.report);
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        1200.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessAutoplayRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
