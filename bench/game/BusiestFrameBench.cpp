// The busiest second the game produces: every attack forced in turn in a whole game scene at
// the highest level, the ship flying and firing but untouchable (so no kill ends the attack or
// the game), with the background, the bonus units, the shots and the attacks' explosions all
// running. A survey plays each attack's first 40 s three times and keeps, per frame, the least
// of the three CPU times (a busy machine preempts; CPU time and the least of three ignore it); the
// second (60 frames, any start) with the most time is that attack's busiest, and the busiest of all
// is measured headless and offscreen (real GL, Mesa).
//
// Counters per frame of the chosen second: cpu_us (this thread's CPU time), allocs, allocs in
// frames with no game event (steady) and in the others, the peak, and draw calls (most and mean).
// The label names the attack and the second. Uses the generated assets; the choice is made anew
// on every run, so new attacks are surveyed as they land.
//
// Allocations: each attack's survey also counts the heap allocations of every frame of its last
// play (the process warmed up by the plays before): survey_steady_allocs in
// frames with no game event, survey_allocs_per_event_frame and survey_event_peak in the others. An
// attack whose frames with no event allocate at all, or whose frames with an event allocate more
// than 10 on average, fails BM_AttackBusiestSecond with an error naming the frame, and the program
// exits 1
// (`bench_attacks --benchmark_filter=BM_AttackBusiestSecond`). Sounds go to a backend that plays
// and keeps nothing: the recording null backend's log would count among the game's allocations.
// VELTRANIX_BUSIEST="Aim 2061" skips the survey and measures that attack from that frame, so an
// instruction count (valgrind --tool=callgrind --instr-atstart=no, which sees only the measured
// frames of BM_BusiestSecondInstructions) compares the same frames before and after a change.
#include "AllocCounter.h"
#include "Smoke.h"
#include "app/KivGameScene.h"
#include "boss/AbilityNames.h"
#include "core/GameSetup.h"
#include "core/KivGame.h"
#include "core/KivHero.h"
#include "core/KivObserver.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/Env.h"
#include "support/ScratchDir.h"

#include "audio/AudioEngine.h"
#include "platform/KivServicesRecording.h"
#include "platform/Window.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BUSIEST_INSTRUMENT(on)                                                                     \
    do {                                                                                           \
        if (on)                                                                                    \
            CALLGRIND_START_INSTRUMENTATION;                                                       \
        else                                                                                       \
            CALLGRIND_STOP_INSTRUMENTATION;                                                        \
    } while (0)
#else
#define BUSIEST_INSTRUMENT(on) ((void)(on))
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kiv::Abilities::Id;

// The highest level the game names (its last achievement). No attack grows past level 4 (the
// pony's fourth pony), so any level from 4 on plays the same attacks.
constexpr int kLevel = 15;
constexpr long kSeed = 5;
constexpr int kSetupFrames = 110;   // the ship has blinked in and been made untouchable
constexpr int kSurveyFrames = 2400; // 40 s: bonus units come at 14 s and 18 s, level-ups often
constexpr int kSurveyRepeats = 3;
constexpr int kWindow = 60;
constexpr double kMostAllocsPerEventFrame = 10;

// Plays nothing and keeps nothing: the recording null backend logs every request with its path,
// which would count the log's allocations among the game's.
class SilentAudio final : public orb::AudioEngine {
public:
    int play2d(const std::string&, bool, float, orb::AudioGroup) override { return nextId_++; }
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void stopAll() override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void setVolume(int, float) override {}
    bool preload(const std::string&) override { return true; }
    void uncache(const std::string&) override {}
    void setMaxInstances(int n) override { max_ = n; }
    int getMaxInstances() const override { return max_; }
    orb::AudioState getState(int) const override { return orb::AudioState::Stopped; }
    int getActiveCount() const override { return 0; }
    void update(float) override {}
    const char* backendName() const override { return "silent"; }

private:
    int nextId_ = 0;
    int max_ = 20;
};

// Counts the game layer's events.
struct EventCount : KivObserver {
    uint64_t n = 0;
    void onNotify(GameEvent, json98::Json) override { ++n; }
};

double threadCpuSec() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One seeded game with `attack` forced, at kLevel, stepped kSetupFrames into `renderer`.
class Game {
public:
    Game(Id attack, orb::Renderer& renderer) : renderer_(renderer) {
        orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "busiest").string() + "/");
        Kiv::Textures::initAndPreload(); // as the intro does: the stars, shots and units' images
        KivServicesRecording::install();
        if (std::string(orb::getAudioEngine()->backendName()) != "silent")
            orb::setAudioEngine(std::make_unique<SilentAudio>());
        orb::Director* d = orb::Director::getInstance();
        d->reset();
        d->setFrameSize(540, 960);
        d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
        renderer_.useDirectorProjection();
        auto scene = KivGameScene::createScene(Kiv::GameSetup::seeded(kSeed, {attack}));
        d->runWithScene(scene.get());
        step();
        game_ = KivGameScene::fromScene(scene.get())->getGame();
        game_->attach(&events_);
        // The game starts at level 0; finished attacks raise it further from here.
        Kiv::GD::Shared::getInstance()->getStatic().level = kLevel;
        KivHero* hero = game_->getHero();
        for (int i = 0; i < 100; ++i)
            step();                                // blinked in: active
        game_->setHeroState(KivHero::State::Left); // flying and firing
        // Untouchable: hidden (inactive), then shown again and flying on; the shots go on.
        hero->hideHero();
        for (int i = 0; i < 5; ++i)
            step();
        hero->setVisible(true);
        hero->resume();
        game_->setHeroState(KivHero::State::Left);
        while (frame_ < kSetupFrames)
            step();
    }
    ~Game() { orb::Director::getInstance()->reset(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void step() {
        orb::stepFrames(1);
        orb::drawFrame(renderer_);
        renderer_.finish();
        ++frame_;
    }
    int frame() const { return frame_; }
    uint64_t events() const { return events_.n; }

private:
    orb::Renderer& renderer_;
    KivGame* game_ = nullptr;
    EventCount events_;
    int frame_ = 0;
};

// Heap allocations over frames of one kind.
struct AllocTally {
    uint64_t frames = 0;
    uint64_t allocs = 0;
    uint64_t peak = 0;  // the most in one frame
    int peakFrame = -1; // that frame, counted from the game's creation (-1: none allocated)
    void add(uint64_t n, int frame) {
        ++frames;
        allocs += n;
        if (n > peak) {
            peak = n;
            peakFrame = frame;
        }
    }
    double perFrame() const { return frames ? double(allocs) / double(frames) : 0.0; }
};

struct Busiest {
    Id attack = Id::Aim;
    int fromFrame = kSetupFrames; // frames since the game was created
    double surveyUs = 0;          // the survey's time per frame of that second
    // The survey's whole time line (its last play, the process warmed up by the others):
    // frames with no game event, and frames with one.
    AllocTally steady, withEvent;
};

// Each attack's busiest second, by the survey.
const std::vector<Busiest>& survey() {
    static std::vector<Busiest> result = [] {
        std::vector<Busiest> out;
        auto renderer = orb::createCountingRenderer();
        for (Id attack : Kiv::Abilities::all()) {
            std::vector<double> best(kSurveyFrames, 1e9);
            Busiest b;
            b.attack = attack;
            // Two looks are enough where no time is read: the allocations are those of the
            // last, once the first has grown what a process grows once (its pools, its batches).
            const int repeats = bench::smokeRun() ? 2 : kSurveyRepeats;
            for (int rep = 0; rep < repeats; ++rep) {
                Game g(attack, *renderer);
                for (int i = 0; i < kSurveyFrames; ++i) {
                    const uint64_t events0 = g.events();
                    const uint64_t a0 = bench::allocationCount();
                    const double t0 = threadCpuSec();
                    g.step();
                    best[size_t(i)] = std::min(best[size_t(i)], threadCpuSec() - t0);
                    const uint64_t n = bench::allocationCount() - a0;
                    if (rep < repeats - 1) continue;
                    (g.events() == events0 ? b.steady : b.withEvent).add(n, g.frame());
                }
            }
            double sum = 0;
            for (int i = 0; i < kSurveyFrames; ++i) {
                sum += best[size_t(i)];
                if (i >= kWindow) sum -= best[size_t(i - kWindow)];
                if (i >= kWindow - 1 && sum * 1e6 / kWindow > b.surveyUs) {
                    b.surveyUs = sum * 1e6 / kWindow;
                    b.fromFrame = kSetupFrames + i - (kWindow - 1);
                }
            }
            out.push_back(b);
        }
        return out;
    }();
    return result;
}

const Busiest& busiestOfAll() {
    static std::optional<Busiest> pinned = []() -> std::optional<Busiest> {
        const char* env = std::getenv("VELTRANIX_BUSIEST");
        if (!env) return std::nullopt;
        std::string text(env);
        const size_t space = text.find(' ');
        const auto id = Kiv::Abilities::fromName(text.substr(0, space));
        if (!id || space == std::string::npos) return std::nullopt;
        Busiest b;
        b.attack = *id;
        b.fromFrame = std::atoi(text.c_str() + space + 1);
        return b;
    }();
    if (pinned) return *pinned;
    const auto& all = survey();
    return *std::max_element(all.begin(), all.end(), [](const Busiest& a, const Busiest& b) {
        return a.surveyUs < b.surveyUs;
    });
}

std::string label(const Busiest& b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s from %.2f s, frame %d (survey %.1f us)",
                  Kiv::Abilities::name(b.attack), b.fromFrame / 60.0, b.fromFrame, b.surveyUs);
    return buf;
}

// Replays `b`'s second into `renderer` once per iteration; `instrument` lets callgrind count
// the measured frames alone.
void measure(benchmark::State& state, const Busiest& b, orb::Renderer& renderer,
             bool instrument = false) {
    uint64_t frames = 0, allocs = 0, steadyFrames = 0, steadyAllocs = 0, peak = 0;
    uint64_t drawCalls = 0, maxDrawCalls = 0, maxQuads = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>(b.attack, renderer);
        while (g->frame() < b.fromFrame)
            g->step();
        state.ResumeTiming();
        for (int i = 0; i < kWindow; ++i) {
            const uint64_t events0 = g->events();
            const uint64_t a0 = bench::allocationCount();
            const double c0 = threadCpuSec();
            BUSIEST_INSTRUMENT(instrument);
            g->step();
            BUSIEST_INSTRUMENT(false);
            cpu += threadCpuSec() - c0;
            const uint64_t n = bench::allocationCount() - a0;
            allocs += n;
            peak = std::max(peak, n);
            if (g->events() == events0) {
                ++steadyFrames;
                steadyAllocs += n;
            }
            const orb::RenderStats& st = renderer.getLastFrameStats();
            drawCalls += st.drawCalls;
            maxDrawCalls = std::max<uint64_t>(maxDrawCalls, st.drawCalls);
            maxQuads = std::max<uint64_t>(maxQuads, st.quads);
            ++frames;
        }
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    const double n = frames ? double(frames) : 1.0;
    const uint64_t eventFrames = frames - steadyFrames;
    state.counters["cpu_us_per_frame"] = cpu * 1e6 / n;
    state.counters["allocs_per_frame"] = double(allocs) / n;
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? double(steadyAllocs) / double(steadyFrames) : 0.0;
    state.counters["allocs_per_event_frame"] =
        eventFrames ? double(allocs - steadyAllocs) / double(eventFrames) : 0.0;
    state.counters["event_frames"] =
        double(eventFrames) / double(std::max<uint64_t>(1, frames / kWindow));
    state.counters["peak_frame_allocs"] = double(peak);
    state.counters["draw_calls_max"] = double(maxDrawCalls);
    state.counters["draw_calls_mean"] = double(drawCalls) / n;
    state.counters["quads_max"] = double(maxQuads);
    state.SetLabel(label(b));
}

// Each attack's own busiest second, headless.
void BM_AttackBusiestSecond(benchmark::State& state) {
    const Busiest& b = survey()[size_t(state.range(0))];
    auto renderer = orb::createCountingRenderer();
    measure(state, b, *renderer);
    state.counters["survey_steady_allocs"] = double(b.steady.allocs);
    state.counters["survey_allocs_per_event_frame"] = b.withEvent.perFrame();
    state.counters["survey_event_peak"] = double(b.withEvent.peak);
    if (b.steady.allocs > 0) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "%s allocates in frames with no game event: %llu in %llu frames, %llu in "
                      "frame %d",
                      Kiv::Abilities::name(b.attack), (unsigned long long)b.steady.allocs,
                      (unsigned long long)b.steady.frames, (unsigned long long)b.steady.peak,
                      b.steady.peakFrame);
        state.SkipWithError(why);
    } else if (b.withEvent.perFrame() > kMostAllocsPerEventFrame) {
        char why[160];
        std::snprintf(why, sizeof why,
                      "%s allocates %.1f times per frame with a game event (at most %.0f), %llu in "
                      "frame %d",
                      Kiv::Abilities::name(b.attack), b.withEvent.perFrame(),
                      kMostAllocsPerEventFrame, (unsigned long long)b.withEvent.peak,
                      b.withEvent.peakFrame);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_AttackBusiestSecond)
    ->DenseRange(0, Kiv::Abilities::kCount - 1)
    ->Iterations(bench::iterations(10))
    ->Unit(benchmark::kMillisecond);

// The busiest second of all, headless (the counting renderer batches exactly as GL does).
void BM_BusiestSecondHeadless(benchmark::State& state) {
    auto renderer = orb::createCountingRenderer();
    measure(state, busiestOfAll(), *renderer);
}
BENCHMARK(BM_BusiestSecondHeadless)
    ->Iterations(bench::iterations(30))
    ->Unit(benchmark::kMillisecond);

// The same second once, for an instruction count under callgrind (see the top of the file).
void BM_BusiestSecondInstructions(benchmark::State& state) {
    auto renderer = orb::createCountingRenderer();
    measure(state, busiestOfAll(), *renderer, true);
}
BENCHMARK(BM_BusiestSecondInstructions)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same second drawn by the GL backend into an offscreen 540x960 surface (Mesa), each frame
// finished before the next.
void BM_BusiestSecondOffscreen(benchmark::State& state) {
    orbtest::useOffscreenVideo();
    orb::WindowConfig wc;
    wc.offscreen = true;
    wc.size = {540, 960};
    wc.vsync = false;
    auto window = orb::Window::create(wc);
    std::unique_ptr<orb::Renderer> renderer = window ? orb::createGLRenderer() : nullptr;
    if (!renderer) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    measure(state, busiestOfAll(), *renderer);
    renderer.reset();
}
BENCHMARK(BM_BusiestSecondOffscreen)
    ->Iterations(bench::iterations(10))
    ->Unit(benchmark::kMillisecond);

} // namespace
