// A stand-in for the boss, for testing one ability on its own: a boss node where the game layer
// puts the boss, an abilities node at its origin, the ability under test, and a real ship on the
// orbit around the boss (standing at the top, not updated unless a test moves it). The ability's
// events go to a spy. Textures are preloaded as the intro does; the level starts at 0.
//
// `step` advances the Director by fixed 1/60 s frames; nothing reads the clock.
#pragma once

#include "core/KivHero.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace gametest {

template <class Ability> class AbilityStage : public GameTest {
protected:
    static constexpr float kOrbitRadius = 162.0f; // 0.45 W
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        Kiv::GD::Shared::getInstance()->getStatic().level = 0;
        scene = orb::Scene::create();
        orb::Director::getInstance()->runWithScene(scene.get());
        hero = KivHero::create(bossAt, kOrbitRadius);
        ASSERT_TRUE(hero);
        scene->addChild(hero.get());
        boss = orb::Node::create();
        boss->setPosition(bossAt);
        scene->addChild(boss.get());
        auto abilities = orb::Node::create();
        boss->addChild(abilities.get());
        ability = Ability::createAbility(hero.get());
        ASSERT_TRUE(ability);
        abilities->addChild(ability.get());
        ability->attach(&spy);
    }

    void TearDown() override {
        ability = nullptr;
        GameTest::TearDown();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            orb::Director::getInstance()->stepFrame(kDt);
    }

    // Runs the ability as the boss would, then steps the frame that carries the call: a call
    // between frames belongs to the next frame (as input does), and the actions it starts advance
    // from the frame after. Frames stepped from here count the attack's time exactly.
    void runAbility() {
        ability->run();
        step();
    }

    // Parks the ship at `p` (ability coordinates: relative to the boss centre).
    void parkShip(orb::Vec2 p) { hero->setPosition(bossAt + p); }
    // Parks the ship on the orbit at `deg` (mathematical degrees).
    void parkShipAtDeg(double deg) {
        const double a = deg * std::numbers::pi / 180.0;
        parkShip(orb::Vec2(static_cast<float>(kOrbitRadius * std::cos(a)),
                           static_cast<float>(kOrbitRadius * std::sin(a))));
    }

    std::vector<LoggedEvent> eventsOf(GameEvent e) const {
        std::vector<LoggedEvent> out;
        for (const auto& l : spy.events)
            if (l.event == e) out.push_back(l);
        return out;
    }

    // Where KivGame puts the boss on a 360 x 640 screen.
    const orb::Vec2 bossAt{180.0f, 356.0f};
    orb::RefPtr<orb::Scene> scene;
    orb::RefPtr<KivHero> hero;
    orb::RefPtr<orb::Node> boss;
    orb::RefPtr<Ability> ability;
    EventSpy spy;
};

} // namespace gametest
