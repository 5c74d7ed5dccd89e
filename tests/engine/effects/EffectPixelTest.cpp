// Particles and streaks on real GL (offscreen): the pixels land where the simulation says.
#include "support/GLFixture.h"

#include "render/MotionStreak.h"
#include "render/ParticleSystem.h"

#include <cmath>

namespace {

using orbtest::Rgba;

// Draws particle systems and streaks through the GL fixture and reads back single pixels, tying
// simulated positions, widths and alpha to the final image. Each test gives its effect a plain
// white texture, so brightness comes from the effect's own colour and alpha. It then advances the
// effect by hand in 1/60 s steps, draws it and samples chosen points.
class EffectPixels : public orbtest::GLFixture {};

int lum(const Rgba& p) { return (p.r + p.g + p.b) / 3; }

TEST_F(EffectPixels, RadialBurstLightsARingAroundTheEmitterAndNothingElse) {
    // Restarts the random streams so the burst has the same angles whichever tests ran earlier.
    orb::ParticleSystem::resetSeedSequence();
    auto white = orbtest::solidTexture(4, 4, 255, 255, 255);
    auto ps = orb::ParticleSystem::create();
    ps->setTotalParticles(36); // set while the life is 0: one burst
    ps->setEmitterMode(orb::EmitterMode::Radius);
    ps->setLife(1.0f);
    ps->setDuration(0.1f);
    ps->setStartSize(6);
    ps->setEndSize(6);
    ps->setStartRadius(0);
    ps->setEndRadius(30);
    ps->setAngleVar(180);
    ps->setBlendAdditive(true);
    ps->setTexture(white.get());
    ps->setPosition(50, 50);
    // Thirty steps make 0.5 s, half of the 1 s life, so the radius has grown from 0 to 15 of its
    // 30.
    for (int i = 0; i < 30; ++i)
        ps->update(1.0f / 60);
    ASSERT_EQ(ps->getParticleCount(), 36);
    draw(ps.get());

    int litOnRing = 0;
    // Samples the ring every 5 degrees. The angles are random and leave gaps, so only 20 of the 72
    // points have to be lit.
    for (int k = 0; k < 72; ++k) {
        const float a = 2 * orb::kPi * k / 72;
        const Rgba p =
            at(int(std::lround(50 + 15 * std::cos(a))), int(std::lround(50 + 15 * std::sin(a))));
        if (lum(p) > 128) ++litOnRing;
    }
    EXPECT_GT(litOnRing, 20) << "particles at half their travel: radius 15";
    EXPECT_LT(lum(at(50, 50)), 10) << "the centre is empty";
    // The nearest of these points is 40 from the centre, well beyond radius 15 plus half a
    // particle.
    for (auto [x, y] : {std::pair{5, 5}, {95, 95}, {50, 90}, {90, 50}})
        EXPECT_LT(lum(at(x, y)), 10) << x << "," << y;
}

TEST_F(EffectPixels, StreakDrawsAFadingRibbonAlongItsPath) {
    auto white = orbtest::solidTexture(4, 4, 255, 255, 255);
    auto streak = orb::MotionStreak::create(1.0f, 1.0f, 8.0f, orb::Color3B::WHITE, white.get());
    streak->setBlendAdditive(true);
    // The 41 updates span about 0.67 s from first to last, less than the 1 s fade, so the tail at
    // x = 20 is still part of the ribbon.
    for (int x = 10; x <= 90; x += 2) {
        streak->setPosition(float(x), 50);
        streak->update(1.0f / 60);
    }
    draw(streak.get());
    EXPECT_GT(lum(at(88, 50)), 200) << "the head is opaque";
    EXPECT_GT(lum(at(50, 50)), 60);
    EXPECT_LT(lum(at(20, 50)), lum(at(80, 50))) << "older parts have faded more";
    EXPECT_LT(lum(at(50, 60)), 10) << "the ribbon is 8 wide";
    EXPECT_LT(lum(at(50, 40)), 10);
}

// Additive effects over black: the drawn value is the particle's (or streak's) alpha once, as
// the background's star layers (alpha 0.34, 0.6, 1) and glowing trails rely on.
TEST_F(EffectPixels, AdditiveEffectsAddTheirAlphaOnce) {
    struct Case {
        float alpha;
        int expected;
    };
    auto white = orbtest::solidTexture(4, 4, 255, 255, 255);
    // 0.34 * 255 is 87, whereas applying alpha twice would give about 29, far outside the
    // tolerance of 3.
    for (const Case c : {Case{0.34f, 87}, Case{0.6f, 153}, Case{1.0f, 255}}) {
        SCOPED_TRACE(c.alpha);
        auto ps = orb::ParticleSystem::create();
        ps->setTotalParticles(1);
        ps->setLife(10);
        ps->setStartSize(20);
        ps->setStartColor({1, 1, 1, c.alpha});
        // Equal start and end colours keep the alpha constant while the particle ages.
        ps->setEndColor({1, 1, 1, c.alpha});
        ps->setBlendAdditive(true);
        ps->setTexture(white.get());
        ps->setPosition(50, 50);
        ps->update(1.0f / 60);
        ASSERT_EQ(ps->getParticleCount(), 1);
        draw(ps.get());
        EXPECT_NEAR(lum(at(50, 50)), c.expected, 3);
    }
    // A streak at node opacity 128: its fresh head adds half.
    auto streak = orb::MotionStreak::create(1.0f, 1.0f, 8.0f, orb::Color3B::WHITE, white.get());
    streak->setBlendAdditive(true);
    streak->setOpacity(128);
    for (int x = 10; x <= 90; x += 2) {
        streak->setPosition(float(x), 50);
        streak->update(1.0f / 60);
    }
    draw(streak.get());
    // The point at x = 88 is one frame old, and the tolerance leaves room for that little fading.
    EXPECT_NEAR(lum(at(88, 50)), 128, 4);
}

} // namespace
