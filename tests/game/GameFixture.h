// Shared set-up of the game tests: a fresh Director at 360 × 640 (no border), the null audio
// backend, the recording services plug-in, the generated assets, a scratch data folder with no
// saved stars, and an observer that logs every event it is given.
//
// Tests step the Director at the fixed 1/60 s; nothing here reads the clock.
#pragma once

#include "app/KivGameScene.h"
#include "core/GameSetup.h"
#include "core/KivGame.h"
#include "core/KivObserver.h"
#include "data/GD.h"
#include "support/Assets.h"
#include "support/TestDir.h"

#include "audio/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/KivServicesRecording.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"
#include "scene/Stepper.h"
#include "ui/KivGameUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

// A fresh, empty folder for the running test, made the engine's writable directory so nothing
// touches the player's real saved data; returns its path (ends with '/').
inline std::string freshWritableDir() {
    const std::string path = orbtest::freshTestDir("game").string() + "/";
    orb::FileUtils::getInstance()->setWritablePath(path);
    return path;
}

struct LoggedEvent {
    GameEvent event;
    json98::Json payload;
};

// Keeps every event it is notified of, in order.
class EventSpy : public KivObserver {
public:
    void onNotify(GameEvent event, json98::Json payload) override {
        events.push_back({event, payload});
    }
    int count(GameEvent e) const {
        int n = 0;
        for (const auto& l : events)
            n += l.event == e ? 1 : 0;
        return n;
    }
    std::vector<LoggedEvent> events;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = freshWritableDir();
        orbtest::useGeneratedAssets(dataDir);
        auto& saved = Kiv::GD::Shared::getInstance()->getSaved();
        saved.initGDFile();
        saved.set("CNT_STARS", orb::Value(0));
        saved.set("SCORE", orb::Value(0));
        saved.set("SOUND_ON", orb::Value(true));
        Kiv::GD::Shared::getInstance()->getSettings().load(); // the defaults of a fresh folder

        orb::Director* d = orb::Director::getInstance();
        d->reset();
        d->setFrameSize(360, 640);
        d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
        previousAudio = orb::setAudioEngine(orb::createNullAudioEngine(
            0.5f, [] { return orb::Director::getInstance()->getTotalFrames(); }));
        services = KivServicesRecording::install();
        setup = Kiv::GameSetup::seeded(1234);
    }

    void TearDown() override {
        orb::Director::getInstance()->reset();
        orb::setAudioEngine(std::move(previousAudio));
    }

    // Makes `scene` the only running scene: one a test built before is ended first, as the game
    // ends a scene before its next, so a fixture never stacks two (the director asserts that).
    static void runOnly(orb::Scene* scene) {
        orb::Director* d = orb::Director::getInstance();
        if (d->getRunningScene()) d->reset();
        d->runWithScene(scene);
    }

    // Runs a new game scene and returns its layer (the scene starts on the first step).
    KivGameScene* startGame() {
        auto scene = KivGameScene::createScene(setup);
        EXPECT_TRUE(scene);
        runOnly(scene.get());
        return KivGameScene::fromScene(scene.get());
    }

    const std::vector<orb::AudioRequest>& audio() const {
        return orb::recordedRequests(*orb::getAudioEngine());
    }
    int playsOf(const std::string& path) const {
        int n = 0;
        for (const auto& r : audio())
            n += r.op == orb::AudioRequest::Op::Play && r.path == path ? 1 : 0;
        return n;
    }

    std::string dataDir;
    // The run every scene a test builds belongs to: seeded, nothing forced.
    std::shared_ptr<Kiv::GameSetup> setup;
    std::unique_ptr<orb::AudioEngine> previousAudio;
    KivServicesRecording* services = nullptr;
};

} // namespace gametest
