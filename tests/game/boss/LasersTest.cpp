// The lasers attack under a stand-in boss: the dots' images drawn once at init, the four beams
// aimed at the ship's bearing and quarter turns from it as each dot leaves, five dots a second
// per beam flying a design height in 4 s, the strict hit test on every dot, the timed end, the
// draw calls of 220 dots of three images, and a run that restarts an unfinished one.
#include "boss/KivAbilityLasers.h"
#include "game/boss/AbilityStage.h"
#include "support/CaptureRenderer.h"

#include "render/Sprite.h"
#include "render/Texture.h"

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
constexpr float kH = 640.0f;
constexpr double kPi = std::numbers::pi;
constexpr int kDots = KivAbilityLasers::kDots;

class LasersTest : public AbilityStage<KivAbilityLasers> {
protected:
    orb::Sprite* dot(int beam, int i) const {
        return ability->getDots()[static_cast<size_t>(50 * beam + i)];
    }
    float reach() const { return hero->getCollisionRadius() + ability->getDotRadius(); }
    int visibleDots() const {
        int n = 0;
        for (const orb::Sprite* d : ability->getDots())
            n += d->isVisible() ? 1 : 0;
        return n;
    }
};

// One lrand48() per dot at init, in list order, picks its image; a run draws nothing, so the
// colour pattern is the same in every performance.
TEST_F(LasersTest, EachDotsImageIsDrawnOnceAtInitInListOrder) {
    Kiv::Textures::ID images[] = {Kiv::Textures::ID::Laser1, Kiv::Textures::ID::Laser2,
                                  Kiv::Textures::ID::Laser3};
    srand48(4242);
    std::vector<long> draws(kDots);
    for (long& a : draws)
        a = lrand48();
    const long afterInit = lrand48();
    srand48(4242);
    auto lasers = KivAbilityLasers::createAbility(hero.get());
    ASSERT_TRUE(lasers);
    ASSERT_EQ(lasers->getDots().size(), static_cast<size_t>(kDots));
    std::set<int> seen;
    for (int i = 0; i < kDots; ++i) {
        const orb::Sprite* d = lasers->getDots()[static_cast<size_t>(i)];
        const orb::Texture* want = Kiv::Textures::get(images[draws[i] % 3]);
        ASSERT_NE(want, nullptr) << "the laser images are missing from the assets";
        EXPECT_EQ(d->getTexture(), want) << "dot " << i;
        seen.insert(static_cast<int>(draws[i] % 3));
    }
    EXPECT_EQ(seen.size(), 3u);
    lasers->run();
    EXPECT_EQ(lrand48(), afterInit) << "a run draws nothing";
}

TEST_F(LasersTest, DotsAreHiddenInvertingAlisedAndSizedToTheirReach) {
    EXPECT_FLOAT_EQ(ability->getDotRadius(), 0.02f * kW);
    for (const orb::Sprite* d : ability->getDots()) {
        EXPECT_EQ(d->getParent(), ability.get());
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->getPosition(), orb::Vec2());
        EXPECT_EQ(d->getBlendFunc(), (orb::BlendFunc{0x307, 0x301}));
        EXPECT_EQ(d->getTexture()->getTexParameters().magFilter, orb::texparam::kNearest);
        EXPECT_NEAR(d->getContentSize().width * d->getScaleX(), 0.04f * kW, 1e-3f);
        EXPECT_FLOAT_EQ(d->getScaleX(), d->getScaleY());
    }
    EXPECT_FALSE(ability->isHit()) << "never run: every dot rests at the centre";
}

// Dot i of every beam leaves at i x 0.2 s towards the ship's bearing at that moment plus a
// quarter turn per beam, flies a design height in 4 s in a straight line, pulses to half
// height and back, and is hidden when its flight is over.
TEST_F(LasersTest, EveryDotLeavesAimedAndFliesADesignHeightInFourSeconds) {
    parkShipAtDeg(30);
    runAbility();
    std::vector<int> fired(kDots, -1);
    std::vector<double> aimed(kDots, 0);
    std::vector<int> hidden(kDots, -1);
    // The drawn size of a visible dot, in multiples of W: its width stays, its height pulses.
    float minWidthW = 1e9f, maxWidthW = 0, minHeightW = 1e9f, maxHeightW = 0;
    for (int frame = 1; frame <= 840; ++frame) {
        // The ship swings round so later dots follow it.
        parkShipAtDeg(30 + frame * 0.5);
        play(1);
        for (int n = 0; n < kDots; ++n) {
            const orb::Sprite* d = ability->getDots()[static_cast<size_t>(n)];
            if (fired[n] < 0 && d->isVisible()) {
                fired[n] = frame;
                const orb::Vec2 s = shipInAbility();
                aimed[n] = std::atan2(s.y, s.x);
            }
            if (fired[n] >= 0 && hidden[n] < 0 && !d->isVisible()) hidden[n] = frame;
            if (d->isVisible()) {
                const orb::Size size = d->getContentSize();
                const float w = size.width * d->getScaleX() / kW;
                const float h = size.height * d->getScaleY() / kW;
                minWidthW = std::min(minWidthW, w);
                maxWidthW = std::max(maxWidthW, w);
                minHeightW = std::min(minHeightW, h);
                maxHeightW = std::max(maxHeightW, h);
            }
        }
    }
    for (int n = 200; n < kDots; ++n)
        EXPECT_LT(fired[n], 0) << "dot " << n << " is never used";
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 50; ++i) {
            SCOPED_TRACE("beam " + std::to_string(k) + " dot " + std::to_string(i));
            const int n = 50 * k + i;
            ASSERT_GE(fired[n], 0);
            EXPECT_NEAR(fired[n] / 60.0, i * 0.2, 1.01 / 60.0);
            EXPECT_EQ(fired[n], fired[i]) << "the four beams leave together";
            EXPECT_NEAR((hidden[n] - fired[n]) / 60.0, 4.0, 1.01 / 60.0);
            // Its end point: a design height out along the ship's bearing in the frame the dot
            // left, plus k quarter turns.
            const orb::Vec2 p = ability->getDots()[static_cast<size_t>(n)]->getPosition();
            EXPECT_NEAR(p.length(), kH, 0.01f);
            const double want = aimed[n] + k * kPi / 2;
            EXPECT_NEAR(std::remainder(std::atan2(p.y, p.x) - want, 2 * kPi), 0, 1e-3);
            const double rot = 90.0 - want * 180.0 / kPi;
            EXPECT_NEAR(std::remainder(dot(k, i)->getRotation() - rot, 360.0), 0, 0.01);
        }
    }
    EXPECT_NEAR(minWidthW, 0.04f, 1e-4f) << "the pulse keeps a dot's width";
    EXPECT_NEAR(maxWidthW, 0.04f, 1e-4f) << "the pulse keeps a dot's width";
    EXPECT_NEAR(minHeightW, 0.02f, 0.001f) << "the pulse squashes a dot to half its height";
    EXPECT_NEAR(maxHeightW, 0.04f, 1e-4f) << "and brings it back, never beyond";
}

// A flying dot is one quarter of a design height further out every second.
TEST_F(LasersTest, DotsFlyAQuarterDesignHeightPerSecondInAStraightLine) {
    parkShipAtDeg(-120);
    runAbility();
    play(5);
    const orb::Vec2 start = dot(2, 0)->getPosition();
    ASSERT_GT(start.length(), 0.0f);
    play(60);
    const orb::Vec2 later = dot(2, 0)->getPosition();
    EXPECT_NEAR(later.length() - start.length(), kH / 4, 0.5f);
    EXPECT_NEAR(std::atan2(later.y, later.x), std::atan2(start.y, start.x), 1e-4);
}

// A ship standing still is crossed by every dot of the beam aimed at it, five a second for ten
// seconds; dots follow one another so closely (0.2 s apart, each within reach for 0.225 s) that
// the poll says hit in every frame from the first dot's arrival to the last one's leaving.
TEST_F(LasersTest, AStandingShipIsCrossedByFiveDotsASecond) {
    parkShipAtDeg(90);
    runAbility();
    std::vector<int> firstTouch(kDots, -1);
    for (int frame = 1; frame <= 840; ++frame) {
        play(1);
        for (int n = 0; n < kDots; ++n) {
            const orb::Vec2 v =
                ability->getDots()[static_cast<size_t>(n)]->getPosition() - shipInAbility();
            if (firstTouch[n] < 0 && v.length() < reach()) firstTouch[n] = frame;
        }
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_GE(firstTouch[i], 0) << "beam 0 dot " << i;
        // 0.2 s apart, give or take the frame in which a dot's distance crosses the reach.
        if (i > 0) {
            EXPECT_NEAR(firstTouch[i] - firstTouch[i - 1], 12, 1) << "dot " << i;
        }
    }
    for (int n = 50; n < kDots; ++n)
        EXPECT_LT(firstTouch[n], 0) << "dot " << n << " flies elsewhere";
    const std::vector<int> hitAt = hitFrames();
    ASSERT_FALSE(hitAt.empty());
    EXPECT_NEAR(firstTouch[49] - firstTouch[0], 49 * 12, 1);
    // In reach from (0.45 - 0.05) W to (0.45 + 0.05) W out, at 160 per second (a dot starts
    // moving in the frame after it leaves).
    EXPECT_NEAR(hitAt.front() / 60.0, (0.45 - 0.05) * kW / (kH / 4), 2.01 / 60.0);
    EXPECT_NEAR(hitAt.back() / 60.0, 9.8 + (0.45 + 0.05) * kW / (kH / 4), 2.01 / 60.0);
    EXPECT_EQ(hitAt.size(), static_cast<size_t>(hitAt.back() - hitAt.front() + 1));
}

// Every dot is tested, shown or hidden, with a strict inequality: a dot exactly at the sum of
// the radii does not hit (the rockets' test is inclusive).
TEST_F(LasersTest, ReachIsStrictAndCountsEveryDot) {
    parkShip(orb::Vec2(0, 162)); // exact in floats, so the distance below is exactly the reach
    const orb::Vec2 s = shipInAbility();
    ASSERT_EQ(s, orb::Vec2(0, 162));
    orb::Sprite* unused = ability->getDots().back();
    ASSERT_FALSE(unused->isVisible());
    unused->setPosition(s + orb::Vec2(reach(), 0));
    EXPECT_FALSE(ability->isHit()) << "exactly at the sum";
    unused->setPosition(s + orb::Vec2(-reach() * 0.999f, 0));
    EXPECT_TRUE(ability->isHit()) << "a hidden, never used dot counts too";
    EXPECT_EQ(unused->getPosition(), s + orb::Vec2(-reach() * 0.999f, 0)) << "and stays";
}

// The end is timed: one AbilityEnd 13.8 s after run(), whatever the dots do, and then silence.
TEST_F(LasersTest, EndsOnceThirteenPointEightSecondsAfterTheRun) {
    parkShipAtDeg(90);
    runAbility();
    int frames = 0;
    while (spy.count(GameEvent::AbilityEnd) == 0 && frames < 1000) {
        play(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 13.8, 1.01 / 60.0);
    EXPECT_EQ(spy.events.size(), 1u) << "no explosions, no shakes";
    EXPECT_EQ(visibleDots(), 0);
    play(900);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_FALSE(ability->isHit()) << "every dot rests a design height out";
}

// 200 dots of three images in flight cost one draw call, whatever their order.
TEST_F(LasersTest, TheDotsDrawInOneCall) {
    parkShipAtDeg(90);
    runAbility();
    orbtest::CaptureRenderer capture;
    int most = 0;
    for (int second = 1; second <= 13; ++second) {
        step(60);
        std::set<const orb::Texture*> images;
        for (const orb::Sprite* d : ability->getDots())
            if (d->isVisible()) images.insert(d->getTexture());
        capture.drawNode(ability.get());
        EXPECT_EQ(capture.batches.size(), images.empty() ? 0u : 1u) << "second " << second;
        for (const auto& b : capture.batches)
            EXPECT_EQ(b.blend, orb::BlendFunc::INVERT);
        most = std::max(most, visibleDots());
    }
    EXPECT_GE(most, 80) << "four seconds of four beams";
}

TEST_F(LasersTest, RunningAgainRestartsAnUnfinishedRunWithoutItsLeftovers) {
    parkShipAtDeg(-90);
    runAbility();
    step(300);
    ASSERT_GT(visibleDots(), 0);
    runAbility();
    EXPECT_EQ(visibleDots(), 0);
    for (const orb::Sprite* d : ability->getDots()) {
        EXPECT_EQ(d->getPosition(), orb::Vec2());
        EXPECT_FLOAT_EQ(d->getScaleX(), d->getScaleY()) << "no pulse left half way";
    }
    step(1);
    EXPECT_EQ(visibleDots(), 4) << "the first dot of each beam";
    step(840);
    ASSERT_EQ(timed.of(GameEvent::AbilityEnd).size(), 1u) << "the first run's end was cancelled";
    EXPECT_EQ(timed.of(GameEvent::AbilityEnd)[0]->frame, 828);
}

} // namespace
} // namespace gametest
