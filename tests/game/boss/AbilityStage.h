// A stand-in for the boss, for testing one ability on its own: a boss node where the game layer
// puts the boss, an abilities node at its origin, the ability under test, and a real ship on the
// orbit around the boss (standing at the top, not updated unless a test moves it). The ability's
// events go to a spy, and to a second one that notes the frame of each. Textures are preloaded as
// the intro does; the level starts at 0.
//
// `step` advances the Director by fixed 1/60 s frames (`stepUntil` until a condition holds); `play`
// also moves the ship as the game layer does and polls `isHit()` as the boss does, counting the
// attack's frames. Nothing reads the clock; a test seeds lrand48 itself (`seedFirst`).
#pragma once

#include "core/KivHero.h"
#include "data/GD.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

namespace gametest {

struct TimedEvent {
    int frame;
    GameEvent event;
    json98::Json payload;
};

// Logs events with the frame they came in.
class TimedSpy : public KivObserver {
public:
    explicit TimedSpy(const int* frame) : frame_(frame) {}
    void onNotify(GameEvent event, json98::Json payload) override {
        events.push_back({*frame_, event, std::move(payload)});
    }
    std::vector<const TimedEvent*> of(GameEvent e) const {
        std::vector<const TimedEvent*> out;
        for (const auto& t : events)
            if (t.event == e) out.push_back(&t);
        return out;
    }
    std::vector<TimedEvent> events;

private:
    const int* frame_;
};

// The first seed from 1 up for which `accept`, run on the freshly seeded generator, holds; the
// generator is seeded with it again. 0 when none of the first 10000 does.
inline long seedFirst(const std::function<bool()>& accept) {
    for (long s = 1; s <= 10000; ++s) {
        srand48(s);
        if (accept()) {
            srand48(s);
            return s;
        }
    }
    return 0;
}

template <class Ability> class AbilityStage : public GameTest {
protected:
    static constexpr float kOrbitRadius = 162.0f; // 0.45 W
    static constexpr float kDt = 1.0f / 60.0f;

    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        Kiv::GD::Shared::getInstance()->getStatic().level = 0;
        scene = orb::Scene::create();
        runOnly(scene.get());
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
        ability->attach(&timed);
    }

    void TearDown() override {
        ability = nullptr;
        GameTest::TearDown();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++playFrame;
            orb::Director::getInstance()->stepFrame(kDt);
        }
    }

    // Steps until `done` holds; returns the frames stepped (fails after `limit`).
    template <class Done> int stepUntil(Done done, int limit = 2000) {
        for (int frames = 1; frames <= limit; ++frames) {
            step();
            if (done()) return frames;
        }
        ADD_FAILURE() << "condition not reached in " << limit << " frames";
        return limit;
    }

    // Runs the ability as the boss would, then steps the frame that carries the call: a call
    // between frames belongs to the next frame (as input does), and the actions it starts advance
    // from the frame after. Frames stepped from here count the attack's time exactly.
    void runAbility() {
        ability->run();
        step();
        playFrame = 0;
        hits.clear();
        firstHitFrame = -1;
        timed.events.clear();
    }

    // Steps `frames` frames as the game does: the Director, then the ship's own update (the game
    // layer calls it), then the boss's poll of `isHit()`, noted per frame.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            step();
            hero->updatePosition(kDt);
            const bool hit = ability->isHit();
            hits.push_back(hit);
            if (hit && firstHitFrame < 0) firstHitFrame = playFrame;
        }
    }
    // Plays until `done()` holds, at most `limit` frames; true when it did.
    bool playUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i)
            play(1);
        return done();
    }
    // The attack's frames (as `playFrame`) on which the poll said hit.
    std::vector<int> hitFrames() const {
        std::vector<int> out;
        for (size_t i = 0; i < hits.size(); ++i)
            if (hits[i]) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
    // The ship in ability coordinates.
    orb::Vec2 shipInAbility() const { return hero->getPosition() - boss->getPosition(); }

    // Parks the ship at `p` (ability coordinates: relative to the boss centre).
    void parkShip(orb::Vec2 p) { hero->setPosition(boss->getPosition() + p); }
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
    // Frames since the last `runAbility()` (its own frame is 0).
    int playFrame = 0;
    TimedSpy timed{&playFrame};
    std::vector<bool> hits; // hits[i]: the poll after the attack's frame i + 1 (`play` only)
    int firstHitFrame = -1;
};

} // namespace gametest
