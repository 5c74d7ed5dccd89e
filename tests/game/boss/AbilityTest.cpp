// The ability contract's shared operations (boss position, explosion and shake requests, the
// end signal) and the placeholder attack, on an ability placed under a stand-in boss.
#include "boss/KivAbility.h"
#include "game/GameFixture.h"

namespace gametest {
namespace {

// The placeholder as an attack that is not built yet uses it.
class PendingAbility : public KivAbilityPlaceholder {
public:
    static orb::RefPtr<PendingAbility> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<PendingAbility>(hero);
    }
};

// Builds the tree boss, container, ability, with only the boss moved off the origin, so a point
// given to the ability differs from its scene position by the boss's position alone.
class AbilityTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        boss = orb::Node::create();
        auto abilities = orb::Node::create();
        boss->addChild(abilities.get());
        // No ship is passed: these tests use only the placeholder and the shared requests.
        ability = PendingAbility::createAbility(nullptr);
        ASSERT_TRUE(ability);
        abilities->addChild(ability.get());
        boss->setPosition(orb::Vec2(180, 384));
        ability->attach(&spy);
        auto scene = orb::Scene::create();
        scene->addChild(boss.get());
        runOnly(scene.get());
    }
    // Time moves only in fixed 1/60 s frames, so waits can be counted in whole frames.
    void step(int frames) {
        for (int i = 0; i < frames; ++i)
            orb::Director::getInstance()->stepFrame(1.0 / 60.0);
    }

    orb::RefPtr<orb::Node> boss;
    orb::RefPtr<PendingAbility> ability;
    EventSpy spy;
};

TEST_F(AbilityTest, BoomAtTheBossCentreAlsoAsksForAShakeOfItsSize) {
    ability->makeBoom(orb::Vec2(10, -4), 0.5f, true);
    ASSERT_EQ(spy.events.size(), 2u);
    const json98::Json& boom = spy.events[0].payload;
    EXPECT_EQ(spy.events[0].event, GameEvent::Boom);
    // The offset is added to the boss's position: 180 + 10 = 190, and 384 - 4 = 380.
    EXPECT_FLOAT_EQ(boom["x"].float_value(), 190.0f);
    EXPECT_FLOAT_EQ(boom["y"].float_value(), 380.0f);
    EXPECT_FLOAT_EQ(boom["size"].float_value(), 0.5f);
    EXPECT_TRUE(boom["soundOn"].bool_value());
    // A missing key would also read as false, so the kind is checked to prove the flag was really
    // sent.
    EXPECT_EQ(boom["psDetailOn"].kind(), json98::Json::Bool);
    EXPECT_FALSE(boom["psDetailOn"].bool_value());
    EXPECT_EQ(spy.events[1].event, GameEvent::Shake);
    EXPECT_FLOAT_EQ(spy.events[1].payload["force"].float_value(), 0.5f);
    EXPECT_FLOAT_EQ(spy.events[1].payload["dt"].float_value(), 0.4f);
}

TEST_F(AbilityTest, PlaceholderNeverHitsAndEndsOnce0_4sAfterEachRun) {
    EXPECT_FALSE(ability->isHit());
    ability->run();
    // 0.4 s is 24 frames; checking after 23 and 25 leaves one frame of rounding on either side.
    step(23);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
    step(2);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_FALSE(ability->isHit());
    // A further second without a new run must not bring a second end.
    step(60);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    ability->run();
    step(25);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 2);
}

} // namespace
} // namespace gametest
