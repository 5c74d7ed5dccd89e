// The shared loop of the attack benchmarks (see AttackBench.h).
#include "AttackBench.h"

#include "AllocCounter.h"
#include "GameSceneBench.h"
#include "app/DodgePlayer.h"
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
#include <cstdio>
#include <vector>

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

// The dodging player's hands: its choice of the moment as one held finger, or none.
class DodgeHands {
public:
    void play(Kiv::Run::DodgePlayer& player, uint64_t frame, const KivGame* game) {
        using Input = Kiv::Run::DodgePlayer::Input;
        player.look(frame, game);
        const Input want = player.decide(frame);
        if (want == held_) return;
        if (held_ != Input::Stop) orb::touchEnded(at(held_));
        if (want != Input::Stop) orb::touchBegan(at(want));
        held_ = want;
    }

private:
    static orb::Vec2 at(Kiv::Run::DodgePlayer::Input input) {
        return input == Kiv::Run::DodgePlayer::Input::Left ? orb::Vec2(50, 300)
                                                           : orb::Vec2(310, 300);
    }
    Kiv::Run::DodgePlayer::Input held_ = Kiv::Run::DodgePlayer::Input::Stop;
};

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
    auto renderer = orb::createCountingRenderer();
    orb::Director* d = orb::Director::getInstance();
    const int skip = kFirstStartFrame + static_cast<int>(window.fromSec * 60.0 + 0.5);

    uint64_t frames = 0, allocs = 0, peak = 0, peakDraws = 0;
    double seconds = 0;
    bool hit = false;
    for (auto _ : state) {
        state.PauseTiming();
        HitWatch watch;
        gamebench::startGameScene(Kiv::GameSetup::seeded(window.seed, {window.attack}));
        // Held: the ship flies counter-clockwise, unless the dodging player flies it.
        if (!window.dodge) orb::touchBegan(orb::Vec2(50, 300));
        Kiv::Run::DodgePlayer player;
        DodgeHands hands;
        KivGame* game = nullptr;
        uint64_t frame = 0;
        auto steer = [&] {
            if (window.dodge) hands.play(player, frame, game);
            ++frame;
        };
        for (int i = 0; i < skip; ++i) {
            steer();
            gamebench::stepAndDraw(*renderer);
            if (game) continue;
            if (KivGameScene* s = KivGameScene::fromScene(d->getRunningScene())) {
                if ((game = s->getGame())) game->attach(&watch);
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
        uint64_t playerAllocs = 0;
        for (int i = 0; i < window.frames; ++i) {
            if (window.dodge) {
                state.PauseTiming();
                const uint64_t p0 = bench::allocationCount();
                steer();
                playerAllocs += bench::allocationCount() - p0;
                state.ResumeTiming();
            }
            const uint64_t before = bench::allocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            gamebench::stepAndDraw(*renderer);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            peak = std::max(peak, bench::allocationCount() - before);
            peakDraws = std::max(peakDraws, uint64_t{renderer->getLastFrameStats().drawCalls});
        }
        allocs += bench::allocationCount() - a0 - playerAllocs;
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
    const double n = frames ? static_cast<double>(frames) : 1.0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
    state.counters["us_per_frame"] = seconds * 1e6 / n;
    state.counters["peak_frame_allocs"] = static_cast<double>(peak);
    state.counters["peak_draw_calls"] = static_cast<double>(peakDraws);
    state.counters["ship_hit"] = hit ? 1 : 0;
}

} // namespace attackbench

namespace {
// The console report, counting the runs that ended in an error.
class ErrorCountingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            errors += r.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};
} // namespace

// Exits 1 when a benchmark ended in an error (an attack that allocates, a precondition that does
// not hold), so a script sees it.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.errors > 0)
        std::fprintf(stderr, "%d benchmark(s) ended in an error\n", reporter.errors);
    return reporter.errors > 0 ? 1 : 0;
}
