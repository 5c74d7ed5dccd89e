// The frames where a game does more than play on: a star picked up, a revive, a death, the end
// panel's first two seconds and a new game (the replay press, the wait, the new scene and its
// first half second). Each kind's worst frame, in CPU time of this thread (headless, counting
// renderer, generated assets, saved data in a scratch folder of the build tree).
//
// One iteration plays one scripted game: the boss held still (the frames measured are those of
// the moments, not of an attack), the ship flying; the moments are delivered inside a frame, as
// the game's own objects deliver them (the bonus units' pick-up, the boss's hit), so each frame
// is one the player would see. Counters per kind (ms): the least over the iterations of that
// iteration's worst frame (a hitch comes back every time, a preemption of a shared machine does
// not), and "<kind>_max_ms", the worst of all. The first game of the process (files parsed
// once, fonts opened once) is played before the measured ones.
#include "GameSceneBench.h"
#include "Smoke.h"
#include "app/KivGameScene.h"
#include "boss/KivBoss.h"
#include "core/KivGame.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "platform/KivServicesRecording.h"
#include "render/Renderer.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Stepper.h"
#include "ui/KivGameUI.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <functional>

namespace {

enum Kind { Star, Revive, Death, EndPanel, NewGame, kKinds };
constexpr const char* kNames[kKinds] = {"star", "revive", "death", "end_panel", "new_game"};

double threadCpuSec() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class Script {
public:
    explicit Script(orb::Renderer& renderer) : renderer_(renderer) {}

    // One scripted game; returns each kind's worst frame (seconds of CPU).
    std::array<double, kKinds> play() {
        worst_.fill(0);
        auto& saved = Kiv::GD::Shared::getInstance()->getSaved();
        saved.set("CNT_STARS", orb::Value(0));
        saved.set("SCORE", orb::Value(0)); // every death is a record: the best is saved too
        scene_ = gamebench::startGameScene(Kiv::GameSetup::seeded(1));
        orb::touchBegan(orb::Vec2(50, 300)); // held: the ship flies and fires
        steps(1, -1);
        game()->getBoss()->pause();
        steps(200, -1); // blinked in, the trail full

        deliver([this] { game()->onNotify(GameEvent::StarCollected, json98::Json(0)); });
        steps(3, Star);
        steps(120, -1);
        deliver([this] { game()->onNotify(GameEvent::HeroHit, json98::Json(0)); });
        steps(3, Revive);
        steps(200, -1); // blinked in again
        deliver([this] { game()->onNotify(GameEvent::HeroHit, json98::Json(0)); });
        steps(2, Death);
        steps(120, EndPanel);
        steps(60, -1);

        // The replay button: the old game stops, the new scene is built after a short wait.
        KivGameScene* old = layer();
        deliver([old] { old->getUI()->notify(GameEvent::GameReplay, json98::Json(0)); });
        for (int i = 0; i < 600 && layer() == old; ++i)
            steps(1, NewGame);
        steps(30, NewGame);

        orb::touchEnded(orb::Vec2(50, 300));
        scene_.reset();
        orb::Director::getInstance()->reset();
        return worst_;
    }

private:
    KivGameScene* layer() const {
        return KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene());
    }
    KivGame* game() const { return layer()->getGame(); }

    // Runs `fn` inside the second frame from now (an action started between frames first
    // advances in the frame after the next), from the scene's own actions.
    void deliver(std::function<void()> fn) {
        orb::Director::getInstance()->getRunningScene()->runAction(orb::callFunc(std::move(fn)));
    }

    void steps(int n, int kind) {
        for (int i = 0; i < n; ++i) {
            const double t0 = threadCpuSec();
            gamebench::stepAndDraw(renderer_);
            renderer_.finish();
            const double t = threadCpuSec() - t0;
            if (kind >= 0) worst_[size_t(kind)] = std::max(worst_[size_t(kind)], t);
        }
    }

    orb::Renderer& renderer_;
    orb::RefPtr<orb::Scene> scene_;
    std::array<double, kKinds> worst_{};
};

void BM_HitchFrames(benchmark::State& state) {
    orbtest::useGeneratedAssets(orbtest::freshScratchDir("bench", "hitch").string() + "/");
    Kiv::Textures::initAndPreload();
    KivServicesRecording::install();
    auto renderer = orb::createCountingRenderer();
    Script script(*renderer);
    script.play(); // the process's first game: files parsed and fonts opened once

    std::array<double, kKinds> least, most;
    least.fill(1e9);
    most.fill(0);
    for (auto _ : state) {
        const std::array<double, kKinds> w = script.play();
        for (size_t k = 0; k < kKinds; ++k) {
            least[k] = std::min(least[k], w[k]);
            most[k] = std::max(most[k], w[k]);
        }
    }
    for (size_t k = 0; k < kKinds; ++k) {
        state.counters[std::string(kNames[k]) + "_ms"] = least[k] * 1e3;
        state.counters[std::string(kNames[k]) + "_max_ms"] = most[k] * 1e3;
    }
}
BENCHMARK(BM_HitchFrames)->Iterations(bench::iterations(5))->Unit(benchmark::kMillisecond);

} // namespace
