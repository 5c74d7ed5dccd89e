// The ship: orbit motion in real time, tangent rotation, blink-in and hide timing.
#include "core/KivHero.h"
#include "game/GameFixture.h"

#include "render/MotionStreak.h"
#include "render/Sprite.h"
#include "scene/Scene.h"
#include "skeleton/ArmatureDisplay.h"

#include <cmath>

namespace gametest {
namespace {

constexpr float kDt = 1.0f / 60.0f;
const orb::Vec2 kCenter(180, 356);
constexpr float kRadius = 162;

class HeroTest : public GameTest {
protected:
    // A ship in a running scene, so its actions advance with the Director.
    KivHero* heroInScene() {
        scene_ = orb::Scene::create();
        auto hero = KivHero::create(kCenter, kRadius);
        scene_->addChild(hero.get());
        orb::Director::getInstance()->runWithScene(scene_.get());
        return hero.get();
    }
    orb::RefPtr<orb::Scene> scene_;
};

TEST_F(HeroTest, StartsParkedAtTheTopOfTheOrbitStoppedAndInactive) {
    auto hero = KivHero::create(kCenter, kRadius);
    ASSERT_TRUE(hero);
    EXPECT_FLOAT_EQ(hero->getPositionX(), kCenter.x);
    EXPECT_FLOAT_EQ(hero->getPositionY(), kCenter.y + kRadius);
    EXPECT_FLOAT_EQ(hero->getRotation(), -180.0f);
    EXPECT_EQ(hero->getState(), KivHero::State::Stop);
    EXPECT_FALSE(hero->isActive());
    EXPECT_FLOAT_EQ(hero->getCollisionRadius(), 10.8f);
    EXPECT_FLOAT_EQ(hero->getSpeedDPS(), 100.0f);
    EXPECT_NE(hero->getDisplay(), nullptr);
}

struct OrbitCase {
    const char* name;
    KivHero::State state;
    float timeScale; // global scale; the dt handed over is scaled by it
    double endDeg;
};

class HeroOrbit : public HeroTest, public ::testing::WithParamInterface<OrbitCase> {};

// One real second from the top: Left turns 100 degrees counter-clockwise, Right clockwise,
// Stop not at all, and slow motion does not slow the ship.
TEST_P(HeroOrbit, OneRealSecondFromTheTop) {
    const OrbitCase& c = GetParam();
    auto hero = KivHero::create(kCenter, kRadius);
    orb::Director::getInstance()->getScheduler()->setTimeScale(c.timeScale);
    hero->setState(c.state);
    for (int i = 0; i < 60; ++i)
        hero->update(kDt * c.timeScale);
    EXPECT_NEAR(hero->getOrbitAngleDeg(), c.endDeg, 1e-3);
    const orb::Vec2 p = hero->getPosition() - kCenter;
    EXPECT_NEAR(p.length(), kRadius, 1e-3) << "the ship left its circle";
}

INSTANTIATE_TEST_SUITE_P(
    States, HeroOrbit,
    ::testing::Values(OrbitCase{"Left", KivHero::State::Left, 1.0f, 190.0},
                      OrbitCase{"Right", KivHero::State::Right, 1.0f, 350.0},
                      OrbitCase{"Stop", KivHero::State::Stop, 1.0f, 90.0},
                      OrbitCase{"LeftSlowMotion", KivHero::State::Left, 0.65f, 190.0},
                      OrbitCase{"RightSlowMotion", KivHero::State::Right, 0.65f, 350.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeroTest, ManyOrbitsStayOnTheCircle) {
    auto hero = KivHero::create(kCenter, kRadius);
    hero->setState(KivHero::State::Right);
    for (int i = 0; i < 60 * 60; ++i)
        hero->update(kDt); // sixteen and a bit orbits
    EXPECT_NEAR((hero->getPosition() - kCenter).length(), kRadius, 1e-3);
    EXPECT_NEAR(hero->getOrbitAngleDeg(), std::fmod(90.0 - 6000.0 + 36000.0, 360.0), 0.05);
}

TEST_F(HeroTest, RotationStaysTangentAndUsesTheAngleBeforeTheStep) {
    auto hero = KivHero::create(kCenter, kRadius);
    hero->setPosition(kCenter.x + kRadius, kCenter.y); // the right side, angle 0
    hero->setState(KivHero::State::Left);
    hero->update(kDt);
    EXPECT_NEAR(hero->getRotation(), -90.0f, 1e-4);
    hero->setPosition(kCenter.x, kCenter.y + kRadius); // the top
    hero->update(kDt);
    EXPECT_NEAR(hero->getRotation(), -180.0f, 1e-4);
}

TEST_F(HeroTest, AnInvisibleShipDoesNotMove) {
    auto hero = KivHero::create(kCenter, kRadius);
    hero->setState(KivHero::State::Left);
    hero->setVisible(false);
    for (int i = 0; i < 30; ++i)
        hero->update(kDt);
    EXPECT_NEAR(hero->getOrbitAngleDeg(), 90.0, 1e-6);
}

TEST_F(HeroTest, BlinksInForOneAndAHalfSecondsThenBecomesActive) {
    KivHero* hero = heroInScene();
    hero->showHero();
    hero->setState(KivHero::State::Left);
    int shownFrames = 0;
    bool sawHidden = false;
    // The blink started before the first step advances from the next one on.
    for (int i = 0; i < 89; ++i) {
        orb::stepFrames(1);
        if (hero->isVisible()) {
            hero->update(kDt);
            ++shownFrames;
        } else {
            sawHidden = true;
        }
        EXPECT_FALSE(hero->isActive()) << "frame " << i;
    }
    orb::stepFrames(2);
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(hero->isActive());
    EXPECT_TRUE(hero->isVisible());
    // It moved only in frames in which the blink showed it.
    EXPECT_NEAR(hero->getOrbitAngleDeg(), 90.0 + shownFrames * 100.0 / 60.0, 1e-2);
}

TEST_F(HeroTest, HideFreezesTheShipWithStateStopAfterFiftyMilliseconds) {
    KivHero* hero = heroInScene();
    hero->setState(KivHero::State::Right);
    hero->hideHero();
    EXPECT_FALSE(hero->isActive());
    EXPECT_FALSE(hero->isVisible());
    orb::stepFrames(2);
    EXPECT_FALSE(hero->isPaused());
    EXPECT_EQ(hero->getState(), KivHero::State::Right);
    orb::stepFrames(3); // 0.05 s has passed
    EXPECT_TRUE(hero->isPaused());
    EXPECT_EQ(hero->getState(), KivHero::State::Stop);
}

TEST_F(HeroTest, ShowRightAfterHideCancelsThePendingHide) {
    KivHero* hero = heroInScene();
    hero->setState(KivHero::State::Left);
    hero->hideHero();
    orb::stepFrames(1);
    hero->showHero();
    orb::stepFrames(10);
    EXPECT_FALSE(hero->isPaused());
    EXPECT_EQ(hero->getState(), KivHero::State::Left);
    EXPECT_FALSE(hero->isActive());
    orb::stepSeconds(1.5);
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(hero->isActive());
}

TEST_F(HeroTest, SkeletonBodyIsTheCollisionDiameterAndLoopSpeedFollowsTheState) {
    auto hero = KivHero::create(kCenter, kRadius);
    auto* display = dynamic_cast<orb::skeleton::ArmatureDisplay*>(hero->getDisplay());
    ASSERT_NE(display, nullptr) << "the ship skeleton was not generated (assets/db/ship_2)";
    orb::skeleton::Slot* body = display->getArmature()->getSlot("body_1");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->getDisplay(), nullptr);
    EXPECT_NEAR(body->getDisplay()->getContentSize().height * display->getScale(),
                2 * hero->getCollisionRadius(), 1e-3);
    EXPECT_TRUE(body->getDisplay()->getTexture()->hasMipmaps());
    EXPECT_EQ(display->getAnimation()->getStates().size(), 0u) << "nothing plays before setState";
    const struct {
        KivHero::State state;
        float passSec;
    } rows[] = {
        {KivHero::State::Stop, 0.7f}, {KivHero::State::Right, -0.1f}, {KivHero::State::Left, 0.1f}};
    for (const auto& r : rows) {
        hero->setState(r.state);
        orb::skeleton::AnimationState* loop = display->getAnimation()->getState("loop");
        ASSERT_NE(loop, nullptr);
        EXPECT_NEAR(loop->getTimeScale(), loop->getTotalTime() / r.passSec, 1e-4);
    }
}

TEST_F(HeroTest, StreakIsMadeOnceAndFollowsTheShip) {
    auto hero = KivHero::create(kCenter, kRadius);
    orb::Node* streak = hero->initSmash();
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(hero->initSmash(), streak);
    hero->setState(KivHero::State::Left);
    for (int i = 0; i < 10; ++i)
        hero->update(kDt);
    EXPECT_EQ(streak->getPosition(), hero->getPosition());
}

// The game layer keeps calling the update of a destroyed ship: its trail must fade out there
// within the fade time, not hang frozen under the explosion and the end panel. A standing ship
// keeps its trail where it was left.
TEST_F(HeroTest, StreakFadesBehindADestroyedShipAndStaysBehindAStandingOne) {
    const struct {
        const char* name;
        bool destroyed;
        bool trailLeft;
    } rows[] = {{"destroyed", true, false}, {"standing", false, true}};
    for (const auto& r : rows) {
        auto hero = KivHero::create(kCenter, kRadius);
        auto* streak = dynamic_cast<orb::MotionStreak*>(hero->initSmash());
        ASSERT_NE(streak, nullptr);
        hero->setState(KivHero::State::Left);
        for (int i = 0; i < 30; ++i)
            hero->update(kDt);
        ASSERT_GT(streak->getPointCount(), 1u) << r.name;
        if (r.destroyed)
            hero->hideHero();
        else
            hero->setState(KivHero::State::Stop);
        for (int i = 0; i < 36; ++i) // 0.6 s, past the 0.5 s fade
            hero->update(kDt);
        // A ribbon needs two points; a lone head point draws nothing.
        EXPECT_EQ(streak->getPointCount() > 1, r.trailLeft) << r.name;
        EXPECT_EQ(streak->getPosition(), hero->getPosition()) << r.name;
    }
}

} // namespace
} // namespace gametest
