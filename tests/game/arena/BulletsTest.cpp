// The ship's shots: one firing loop however often it is started, the pool, a shot's path from the
// muzzle to the boss's edge and its heading, and a stop that lets the flying shots arrive.
#include "arena/KivBullets.h"
#include "arena/Pancake.h"
#include "boss/KivBoss.h"
#include "core/KivHero.h"
#include "data/Textures.h"
#include "game/GameFixture.h"
#include "support/CaptureRenderer.h"

#include "render/BlendFunc.h"
#include "render/Sprite.h"
#include "scene/Scene.h"

#include <cmath>
#include <set>

namespace gametest {
namespace {

constexpr float kW = 360.0f;

class BulletsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        scene = orb::Scene::create();
        hero = KivHero::create(kCentre, kRadius);
        ASSERT_TRUE(hero);
        boss = KivBoss::create(hero.get(), *setup); // not run: no attacks, only its body
        ASSERT_TRUE(boss);
        boss->setPosition(kCentre);
        bullets = KivBullets::create(hero.get(), boss.get());
        ASSERT_TRUE(bullets);
        scene->addChild(bullets.get());
        scene->addChild(boss.get());
        scene->addChild(hero.get());
        runOnly(scene.get());
        orb::stepFrames(1);
    }
    int busy() const {
        int n = 0;
        for (const auto& e : bullets->getPool())
            n += e.busy ? 1 : 0;
        return n;
    }

    const orb::Vec2 kCentre{180, 356};
    const float kRadius = 162;
    orb::RefPtr<orb::Scene> scene;
    orb::RefPtr<KivHero> hero;
    orb::RefPtr<KivBoss> boss;
    orb::RefPtr<KivBullets> bullets;
};

TEST_F(BulletsTest, PoolIsSixHiddenAdditiveSpritesATenthOfATenthOfWWide) {
    ASSERT_EQ(bullets->getPool().size(), 6u);
    for (const auto& e : bullets->getPool()) {
        EXPECT_FALSE(e.busy);
        EXPECT_FALSE(e.sprite->isVisible());
        EXPECT_EQ(e.sprite->getParent(), bullets.get());
        EXPECT_TRUE(e.sprite->getBlendFunc() == orb::BlendFunc::ADDITIVE);
        EXPECT_NEAR(e.sprite->getContentSize().width * e.sprite->getScaleX(), 0.01f * kW, 1e-4);
    }
    EXPECT_FALSE(bullets->isFiring());
}

TEST_F(BulletsTest, RunTwiceStartsOneLoopFiringEveryFifteenHundredths) {
    bullets->run();
    bullets->run();
    EXPECT_EQ(bullets->getNumberOfRunningActions(), 1u);
    // Started between frames, the loop first runs in the second frame after.
    orb::stepFrames(2);
    EXPECT_EQ(busy(), 1) << "the first bullet leaves at once";
    orb::stepFrames(9); // 0.15 s later
    EXPECT_EQ(busy(), 2) << "one more after 0.15 s, not two";
    orb::stepFrames(27); // 0.6 s later: the first has arrived, four or five fly
    EXPECT_GE(busy(), 4);
    EXPECT_LE(busy(), 5);
    orb::stepSeconds(3.0);
    EXPECT_LE(busy(), 5) << "the pool never runs dry in steady firing";
}

TEST_F(BulletsTest, StopEndsFiringButFlyingBulletsArriveAndFlash) {
    bullets->run();
    orb::stepFrames(20); // three in flight
    ASSERT_EQ(busy(), 3);
    bullets->stop();
    EXPECT_FALSE(bullets->isFiring());
    orb::stepFrames(30);
    EXPECT_GE(busy(), 1) << "still flying after the stop";
    std::set<const Kiv::Other::Pancake*> rung;
    for (int f = 0; f < 20; ++f) {
        orb::stepFrames(1);
        for (const auto& e : bullets->getPool())
            if (e.flash->isAnimating()) rung.insert(e.flash);
    }
    EXPECT_EQ(busy(), 0);
    EXPECT_EQ(rung.size(), 3u) << "each arrival rings";
    for (const auto& e : bullets->getPool())
        EXPECT_FALSE(e.sprite->isVisible());
}

// A ring made on arrival would be the newest child and draw over every shot; the pooled rings
// must too, or ring i would sit under the shots of entries i+1 to 5 (additive sprites).
TEST_F(BulletsTest, ArrivalRingsDrawAboveEveryShot) {
    orbtest::CaptureRenderer renderer;
    bullets->run();
    int both = 0;
    for (int f = 0; f < 90; ++f) {
        orb::stepFrames(1);
        renderer.drawNode(bullets.get());
        bool ringSeen = false, shotSeen = false;
        for (const auto& b : renderer.batches) {
            const bool shot = b.blend == orb::BlendFunc::ADDITIVE;
            EXPECT_FALSE(shot && ringSeen) << "frame " << f << ": a shot drawn over a ring";
            ringSeen = ringSeen || !shot;
            shotSeen = shotSeen || shot;
        }
        both += ringSeen && shotSeen ? 1 : 0;
    }
    EXPECT_GT(both, 30) << "rings and shots were seen together";
}

// A bullet leaves 1.6 collision radii in front of the ship towards the boss, points along its
// flight (0 degrees straight up, clockwise like node rotations) and ends on the boss's body edge.
struct AimCase {
    const char* name;
    float shipAngleDeg; // where the ship sits on the orbit
    float rotationDeg;
};

class BulletsAim : public BulletsTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(BulletsAim, ShotFliesFromTheMuzzleToTheBossEdgeHeadingAlongItsFlight) {
    const AimCase& c = GetParam();
    const float a = c.shipAngleDeg * orb::kPi / 180.0f;
    const orb::Vec2 ship{kCentre.x + kRadius * std::cos(a), kCentre.y + kRadius * std::sin(a)};
    hero->setPosition(ship);
    bullets->run();
    orb::stepFrames(2);
    const auto& e = bullets->getPool()[0];
    ASSERT_TRUE(e.busy);
    EXPECT_NEAR(std::remainder(e.sprite->getRotation() - c.rotationDeg, 360.0f), 0.0f, 1e-3);
    const orb::Vec2 toBoss = (kCentre - ship).normalized();
    const orb::Vec2 muzzle = ship + toBoss * (hero->getCollisionRadius() * 1.6f);
    EXPECT_NEAR(e.from.x, muzzle.x, 1e-3);
    EXPECT_NEAR(e.from.y, muzzle.y, 1e-3);
    const float edge = boss->getMinRadiusBoss();
    ASSERT_GT(edge, 0.0f);
    EXPECT_NEAR((e.to - kCentre).length(), edge, 1e-3);
    EXPECT_NEAR((e.to - kCentre).normalized().x, -toBoss.x, 1e-4) << "on the ship's side";

    hero->setPosition(kCentre.x,
                      kCentre.y - kRadius); // the ship moving on: the shot does not follow
    orb::stepFrames(18);                    // half of the 0.6 s flight
    const orb::Vec2 half = e.from + (e.to - e.from) * 0.5f;
    EXPECT_NEAR(e.sprite->getPositionX(), half.x, 0.5f);
    EXPECT_NEAR(e.sprite->getPositionY(), half.y, 0.5f);
    orb::stepFrames(18);
    EXPECT_FALSE(e.busy);
    EXPECT_NEAR(e.flash->getPositionX(), e.to.x, 1e-3);
    EXPECT_NEAR(e.flash->getPositionY(), e.to.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Headings, BulletsAim,
                         ::testing::Values(AimCase{"StraightUp", 270, 0},
                                           AimCase{"ToTheRight", 180, 90},
                                           AimCase{"StraightDown", 90, 180},
                                           AimCase{"ToTheLeft", 0, -90},
                                           AimCase{"UpAndRight", 225, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gametest
