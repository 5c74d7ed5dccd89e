// The bonus units: when the spawn rolls come (in game time), what a roll draws and where it puts
// a unit, a full pool, pick-ups at the edge of reach, a unit collected while growing, a unit that
// ends its time, and the freeze while the game layer keeps the node paused.
#include "arena/KivSurprise.h"
#include "core/KivHero.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "render/ParticleSystem.h"
#include "scene/Scene.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
constexpr double kStep = 1.0 / 60.0;
using Type = KivSurprise::TypeUnit;

// The first seed from `from` on whose stream draw n % divisor == 0 (wanted true) or != 0.
long seedWhere(int n, long divisor, bool wanted, long from = 1) {
    for (long seed = from;; ++seed) {
        srand48(seed);
        long v = 0;
        for (int i = 0; i <= n; ++i)
            v = lrand48();
        if ((v % divisor == 0) == wanted) return seed;
    }
}

// How many lrand48 draws were made since srand48(seed): the index of the next value in the
// stream. Consumes one draw, so use it once, at the end of a scenario.
int drawsMadeSince(long seed) {
    const long next = lrand48();
    srand48(seed);
    for (int i = 0; i < 1000; ++i)
        if (lrand48() == next) return i;
    return -1;
}

class SurpriseTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        scene = orb::Scene::create();
        hero = KivHero::create(kCentre, kRadius);
        ASSERT_TRUE(hero);
        scene->addChild(hero.get());
        // Parked off the orbit so that nothing is collected unless a test moves the ship.
        hero->setPosition(kCentre);
        surprise = KivSurprise::create(hero.get());
        ASSERT_TRUE(surprise);
        surprise->attach(&spy);
        scene->addChild(surprise.get());
        runOnly(scene.get());
    }

    KivSurprise::Unit* unit(Type type, int i = 0) const {
        return surprise->getContainer(type).units.at(size_t(i));
    }
    // Steps until the container's roll timer resets; returns the frames stepped (-1: never).
    int framesToRoll(Type type, int limit) {
        for (int f = 1; f <= limit; ++f) {
            const float before = surprise->getContainer(type).elapsed;
            orb::stepFrames(1);
            if (surprise->getContainer(type).elapsed < before) return f;
        }
        return -1;
    }

    const orb::Vec2 kCentre{180, 356};
    const float kRadius = 162;
    orb::RefPtr<orb::Scene> scene;
    orb::RefPtr<KivHero> hero;
    orb::RefPtr<KivSurprise> surprise;
    EventSpy spy;
};

TEST_F(SurpriseTest, PoolsAreBuiltHiddenAndFreeWithTheirSizes) {
    const struct {
        Type type;
        size_t count;
        float size;
    } rows[] = {{Type::Star, 3, 0.06f * kW}, {Type::SlowMotion, 1, 0.08f * kW}};
    for (const auto& row : rows) {
        const auto& c = surprise->getContainer(row.type);
        ASSERT_EQ(c.units.size(), row.count);
        for (KivSurprise::Unit* u : c.units) {
            EXPECT_TRUE(u->free);
            EXPECT_EQ(u->getParent(), surprise.get());
            EXPECT_FALSE(u->node->isVisible());
            EXPECT_NEAR(u->size, row.size, 1e-4);
            EXPECT_FALSE(u->burst->isActive()) << "the burst waits, stopped";
        }
    }
}

// Rolls come once more than the period has passed, counted in game time: slow motion stretches
// them. One draw per roll when it fails.
struct RollCase {
    const char* name;
    Type type;
    float timeScale;
    double periodSec;
};

class SurpriseRolls : public SurpriseTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(SurpriseRolls, FirstRollComesJustAfterThePeriodOfGameTime) {
    const RollCase& c = GetParam();
    const long seed = seedWhere(0, 3, false); // the first roll fails: exactly one draw
    srand48(seed);
    orb::Director::getInstance()->getScheduler()->setTimeScale(c.timeScale);
    const int expected = int(std::ceil(c.periodSec / (kStep * c.timeScale)));
    const int frames = framesToRoll(c.type, expected + 10);
    EXPECT_GE(frames, expected - 1);
    EXPECT_LE(frames, expected + 1);
    if (c.type == Type::Star) {
        EXPECT_EQ(drawsMadeSince(seed), 1) << "one roll, no point drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SurpriseRolls,
                         ::testing::Values(RollCase{"Star", Type::Star, 1.0f, 14.0},
                                           RollCase{"SlowMotion", Type::SlowMotion, 1.0f, 18.0},
                                           RollCase{"StarInSlowMotion", Type::Star, 0.65f, 14.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurpriseTest, ASuccessfulRollShowsAStarOnTheOrbitAtTheDrawnAngle) {
    const long seed = seedWhere(0, 3, true);
    srand48(seed);
    ASSERT_GT(framesToRoll(Type::Star, 900), 0);
    ASSERT_EQ(drawsMadeSince(seed), 2) << "a successful roll draws the point once";
    srand48(seed);
    lrand48();
    const long drawn = lrand48() % 20;
    const float a = float(drawn) / 19.0f * 2.0f * std::numbers::pi_v<float>;
    KivSurprise::Unit* shown = unit(Type::Star, 0);
    EXPECT_FALSE(shown->free);
    EXPECT_TRUE(shown->node->isVisible());
    EXPECT_NEAR(shown->node->getPositionX(), kCentre.x + kRadius * std::cos(double(a)), 1e-3);
    EXPECT_NEAR(shown->node->getPositionY(), kCentre.y + kRadius * std::sin(double(a)), 1e-3);
    EXPECT_TRUE(unit(Type::Star, 1)->free) << "the first free unit is taken";
}

TEST_F(SurpriseTest, WithEveryStarShownASuccessfulRollShowsNothing) {
    const long seed = seedWhere(0, 3, true);
    const orb::Vec2 spots[] = {{20, 356}, {180, 518}, {340, 356}};
    for (int i = 0; i < 3; ++i)
        unit(Type::Star, i)->showUnit(30.0f, spots[i]); // long shows: still up at the roll
    srand48(seed);
    ASSERT_GT(framesToRoll(Type::Star, 900), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(unit(Type::Star, i)->free);
        EXPECT_EQ(unit(Type::Star, i)->node->getPosition(), spots[i]) << "not moved by the roll";
    }
    EXPECT_EQ(spy.count(GameEvent::StarCollected), 0);
}

// The ship collects a unit when the centres are closer than half the unit's size plus the
// ship's collision radius (0.03 W).
struct ReachCase {
    const char* name;
    Type type;
    float distanceW;
    bool collected;
};

class SurpriseReach : public SurpriseTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(SurpriseReach, PickUpUsesTheDistanceBetweenCentres) {
    const ReachCase& c = GetParam();
    const orb::Vec2 p{kCentre.x + kRadius, kCentre.y};
    unit(c.type)->showUnit(6.0f, p);
    orb::stepFrames(30); // fully grown
    hero->setPosition(p.x - c.distanceW * kW * 0.6f, p.y + c.distanceW * kW * 0.8f);
    orb::stepFrames(1);
    const GameEvent event =
        c.type == Type::Star ? GameEvent::StarCollected : GameEvent::SlowMotionCollected;
    EXPECT_EQ(spy.count(event), c.collected ? 1 : 0);
    EXPECT_EQ(unit(c.type)->free, c.collected);
    orb::stepFrames(5);
    EXPECT_EQ(spy.count(event), c.collected ? 1 : 0) << "a unit is collected once";
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SurpriseReach,
    ::testing::Values(ReachCase{"TokenJustInside", Type::SlowMotion, 0.0699f, true},
                      ReachCase{"TokenJustOutside", Type::SlowMotion, 0.0701f, false},
                      ReachCase{"StarJustInside", Type::Star, 0.0599f, true},
                      ReachCase{"StarJustOutside", Type::Star, 0.0601f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurpriseTest, AUnitCollectedWhileGrowingShrinksFromItsCurrentScaleAndBursts) {
    const orb::Vec2 p{kCentre.x, kCentre.y + kRadius};
    KivSurprise::Unit* star = unit(Type::Star);
    star->showUnit(5.0f, p);
    orb::stepFrames(8);
    const float grown = star->node->getScaleX();
    ASSERT_GT(grown, 0.0f);
    hero->setPosition(p);
    orb::stepFrames(1);
    EXPECT_EQ(spy.count(GameEvent::StarCollected), 1);
    EXPECT_TRUE(star->free) << "free again at once";
    EXPECT_FLOAT_EQ(star->node->getScaleX(), grown) << "the grow-in stopped where it was";
    EXPECT_TRUE(star->burst->isActive());
    EXPECT_EQ(star->burst->getPosition(), p);

    orb::stepFrames(2);
    EXPECT_EQ(star->burst->getParticleCount(), KivSurprise::kBurstParticles) << "all at once";
    float last = star->node->getScaleX();
    EXPECT_LT(last, grown);
    for (int f = 0; f < 16; ++f) {
        orb::stepFrames(1);
        EXPECT_LE(star->node->getScaleX(), last + 1e-6f) << "frame " << f;
        last = star->node->getScaleX();
    }
    EXPECT_NEAR(star->node->getScaleX(), 0.0f, 1e-5) << "gone after 0.3 s";
}

TEST_F(SurpriseTest, AUnitThatEndsItsTimeUntouchedBurstsToo) {
    const orb::Vec2 p{kCentre.x - kRadius, kCentre.y};
    KivSurprise::Unit* token = unit(Type::SlowMotion);
    token->showUnit(6.0f, p);
    orb::stepSeconds(3.0);
    EXPECT_FALSE(token->free);
    EXPECT_GT(std::abs(token->node->getRotation()), 0.0f) << "the token turns while it waits";
    orb::stepSeconds(3.05);
    EXPECT_TRUE(token->free);
    EXPECT_TRUE(token->burst->isActive() || token->burst->getParticleCount() > 0);
    EXPECT_EQ(spy.count(GameEvent::SlowMotionCollected), 0);
    EXPECT_NEAR(std::fmod(std::abs(token->node->getRotation()), 360.0f), 0.0f, 1e-2)
        << "four whole turns over the wait";
}

TEST_F(SurpriseTest, APausedNodeFreezesRollsPickUpsAndAnimations) {
    const orb::Vec2 p{kCentre.x, kCentre.y - kRadius};
    KivSurprise::Unit* star = unit(Type::Star);
    star->showUnit(5.0f, p);
    orb::stepFrames(10);
    surprise->pause();
    const float scale = star->node->getScaleX();
    const float elapsed = surprise->getContainer(Type::Star).elapsed;
    hero->setPosition(p);
    orb::stepSeconds(20.0);
    EXPECT_EQ(spy.count(GameEvent::StarCollected), 0);
    EXPECT_FLOAT_EQ(star->node->getScaleX(), scale);
    EXPECT_FLOAT_EQ(surprise->getContainer(Type::Star).elapsed, elapsed);

    surprise->resume();
    orb::stepFrames(1);
    EXPECT_EQ(spy.count(GameEvent::StarCollected), 1) << "pick-ups resume with the node";
    orb::stepFrames(2);
    EXPECT_LT(star->node->getScaleX(), scale) << "its going-away runs";
}

} // namespace
} // namespace gametest
