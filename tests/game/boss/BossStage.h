// A boss on its own for the boss's tests: a scene with the ship on its orbit (standing at the
// top, updated only when a test asks) and a real boss where the game layer puts it, its events
// going to a spy and every attack it starts logged with its frame. The seed is fixed; no attack
// list is forced unless a test sets one before `makeBoss`.
//
// `step` advances the Director by fixed 1/60 s frames and drives the boss's update as the game
// layer does; nothing reads the clock.
#pragma once

#include "boss/AbilityNames.h"
#include "boss/KivBoss.h"
#include "core/KivHero.h"
#include "core/RunHooks.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include <vector>

namespace gametest {

class BossStage : public GameTest {
protected:
    static constexpr float kOrbitRadius = 162.0f; // 0.45 W
    static constexpr long kSeed = 1234;

    struct Started {
        int frame;
        Kiv::Abilities::Id id;
    };

    void SetUp() override {
        GameTest::SetUp();
        setup = Kiv::GameSetup::seeded(kSeed);
        attackLog.stage = this;
        setup->hooks = &attackLog;
        Kiv::Textures::initAndPreload();
        Kiv::GD::Shared::getInstance()->getStatic().level = 0;
        scene = orb::Scene::create();
        runOnly(scene.get());
        hero = KivHero::create(bossAt, kOrbitRadius);
        ASSERT_TRUE(hero);
        scene->addChild(hero.get());
    }

    void TearDown() override {
        boss = nullptr;
        GameTest::TearDown();
    }

    // Creates the boss (seeding lrand48 with kSeed) and adds it to the scene.
    void makeBoss() {
        boss = KivBoss::create(hero.get(), *setup);
        ASSERT_TRUE(boss);
        boss->setPosition(bossAt);
        boss->attach(&spy);
        scene->addChild(boss.get());
    }

    // One fixed step; the boss's update runs after the ship's, as in the game layer.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            if (updateHero) hero->update(1.0f / 60.0f);
            boss->update(1.0f / 60.0f);
            orb::Director::getInstance()->stepFrame(1.0 / 60.0);
        }
    }

    // Makes the ship active at once (as if it had blinked in).
    void activateShip() {
        hero->showHero();
        orb::Director::getInstance()->stepFrame(KivHero::kBlinkSec + 0.01);
        ASSERT_TRUE(hero->isActive());
    }

    const orb::Vec2 bossAt{180.0f, 356.0f};
    orb::RefPtr<orb::Scene> scene;
    orb::RefPtr<KivHero> hero;
    orb::RefPtr<KivBoss> boss;
    EventSpy spy;
    std::vector<Started> started;
    int frame = 0;
    bool updateHero = false;

    // Hears each attack the boss starts, as the run driver does, stamped with the fixture's step.
    struct AttackLog : Kiv::RunHooks {
        void sceneEntered(Kiv::RunScene, const Kiv::RunningGame*,
                          std::optional<orb::Vec2>) override {}
        void gameLeft(const Kiv::RunningGame*) override {}
        void attackStarted(Kiv::Abilities::Id id) override {
            stage->started.push_back({stage->frame, id});
        }
        void endPanelShown(const Kiv::EndPanelPlaces&) override {}
        BossStage* stage = nullptr;
    } attackLog;
};

} // namespace gametest
