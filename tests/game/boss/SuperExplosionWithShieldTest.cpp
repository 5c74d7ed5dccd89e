// The super explosion with shield under a stand-in boss: where the beam starts for a ship at 0
// and 90 degrees, the harmless warning and the 30-degree safe sector (across 0 degrees too), the
// sweep and its draws, the ring cadence (the warning's ring ending as the rage begins), the end
// after 13.7 s with no sound and no shake, the beam living in the game layer, and the idle ship's
// fate in a game.
#include "arena/Pancake.h"
#include "boss/KivAbilitySuperExplosionWithShield.h"
#include "game/boss/AbilityStage.h"
#include "game/boss/Scenario.h"

#include "render/BlendFunc.h"
#include "render/Sprite.h"

#include <array>
#include <cmath>
#include <vector>

namespace gametest {
namespace {

using Ability = KivAbilitySuperExplosionWithShield;
constexpr int kRageFrame = 162; // 2.7 s
constexpr int kEndFrame = 822;  // 13.7 s

class SuperExplosionTest : public AbilityStage<Ability> {
protected:
    // Steps until the rage begins; the frame it began on.
    int stepToRage() {
        while (!ability->isActive() && playFrame < kEndFrame)
            step();
        return playFrame;
    }
    float axis() const { return ability->beamAxisDeg(); }
};

TEST_F(SuperExplosionTest, TheBeamStartsMirroredFromTheShipSixtyDegreesEitherWay) {
    struct Case {
        double shipDeg;
        bool odd; // the first draw
        float axisDeg;
    };
    for (Case c : {Case{0, true, 60}, Case{0, false, 300}, Case{90, true, 330},
                   Case{90, false, 210}, Case{200, true, 220}, Case{200, false, 100}}) {
        SCOPED_TRACE(testing::Message() << "ship at " << c.shipDeg << (c.odd ? " odd" : " even"));
        parkShipAtDeg(c.shipDeg);
        ASSERT_NE(seedFirst([&] { return (lrand48() % 2 == 1) == c.odd; }), 0);
        runAbility();
        EXPECT_NEAR(axis(), c.axisDeg, 1e-3);
        const orb::Sprite* beam = ability->getShieldBeam();
        EXPECT_FLOAT_EQ(beam->getRotation(), ability->getRotation());
        EXPECT_FALSE(ability->isActive());
    }
}

TEST_F(SuperExplosionTest, TheBeamMovesIntoTheGameLayerOnceAboveTheBoss) {
    const orb::Sprite* beam = ability->getShieldBeam();
    EXPECT_EQ(beam->getParent(), nullptr);
    EXPECT_FALSE(beam->isVisible());
    srand48(1);
    runAbility();
    // The ability sits under abilities node, boss, layer: here the scene stands for the layer.
    EXPECT_EQ(beam->getParent(), scene.get());
    EXPECT_EQ(beam->getLocalZOrder(), 6);
    EXPECT_EQ(beam->getPosition(), bossAt);
    EXPECT_EQ(beam->getAnchorPoint(), orb::Vec2(0.5f, 0.0f));
    EXPECT_NEAR(beam->getContentSize().height * beam->getScaleY(), 1.25f * kOrbitRadius, 1e-3);
    EXPECT_EQ(beam->getBlendFunc(),
              (orb::BlendFunc{orb::blend::kOneMinusDstColor, orb::blend::kOneMinusSrcColor}));
    const size_t children = scene->getChildren().size();
    step(kEndFrame + 60);
    EXPECT_FALSE(beam->isVisible());
    runAbility();
    EXPECT_EQ(beam->getParent(), scene.get());
    EXPECT_EQ(scene->getChildren().size(), children);
}

TEST_F(SuperExplosionTest, WarningIsHarmlessThenOnlyTheSectorIsSafe) {
    parkShipAtDeg(90);
    srand48(4);
    runAbility();
    for (int frame = 1; frame < kRageFrame; ++frame) {
        step();
        ASSERT_FALSE(ability->isActive()) << "frame " << frame;
        for (int deg = 0; deg < 360; deg += 45) {
            parkShipAtDeg(deg);
            ASSERT_FALSE(ability->isHit()) << "frame " << frame << ", ship at " << deg;
        }
    }
    const int rage = stepToRage();
    EXPECT_NEAR(rage, kRageFrame, 1);
    // First frame of the rage: the sector is 15 degrees either side of the axis, at any
    // distance from the boss.
    const double a = axis();
    struct Probe {
        double offsetDeg;
        float radius;
        bool hit;
    };
    for (Probe p : {Probe{0, kOrbitRadius, false}, Probe{14.9, kOrbitRadius, false},
                    Probe{-14.9, kOrbitRadius, false}, Probe{15.1, kOrbitRadius, true},
                    Probe{20, kOrbitRadius, true}, Probe{-20, kOrbitRadius, true},
                    Probe{180, kOrbitRadius, true}, Probe{10, 20.0f, false},
                    Probe{10, 400.0f, false}, Probe{30, 20.0f, true}}) {
        SCOPED_TRACE(testing::Message() << p.offsetDeg << " degrees off, " << p.radius << " out");
        const double r = (a + p.offsetDeg) * std::numbers::pi / 180.0;
        parkShip(orb::Vec2(static_cast<float>(p.radius * std::cos(r)),
                           static_cast<float>(p.radius * std::sin(r))));
        EXPECT_EQ(ability->isHit(), p.hit);
    }
}

TEST_F(SuperExplosionTest, TheSectorSpansZeroDegrees) {
    struct Case {
        float axisDeg, shipDeg;
        bool inside;
    };
    for (Case c : {Case{355, 8, true}, Case{8, 355, true}, Case{0, 15, true}, Case{345, 0, true},
                   Case{360, 0, true}, Case{350, 5.5f, false}, Case{0, 20, false},
                   Case{100, 84, false}, Case{180, 190, true}, Case{5, 185, false}}) {
        EXPECT_EQ(Ability::isInsideSector(c.axisDeg, c.shipDeg), c.inside)
            << "axis " << c.axisDeg << ", ship " << c.shipDeg;
    }
}

TEST_F(SuperExplosionTest, TheRageSweepsAlmostATurnWithTheBeam) {
    parkShipAtDeg(90);
    for (long seed : {2L, 3L, 8L}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        srand48(seed);
        lrand48(); // the start side
        const float s = (lrand48() % 2) ? -1.0f : 1.0f;
        lrand48();
        const long m = lrand48() % 70;
        srand48(seed);
        runAbility();
        const float start = ability->getRotation();
        stepToRage();
        float previous = ability->getRotation();
        for (int frame = playFrame; frame < kEndFrame - 1; ++frame) {
            step();
            ASSERT_FLOAT_EQ(ability->getShieldBeam()->getRotation(), ability->getRotation());
            // One way only, never further than the whole sweep.
            ASSERT_GE(s * (ability->getRotation() - previous), -1e-4f) << "frame " << frame;
            previous = ability->getRotation();
        }
        EXPECT_NEAR(ability->getRotation() - start, s * (370.0f - static_cast<float>(m)), 1e-2);
        step(60);
        EXPECT_FALSE(ability->isActive());
    }
}

TEST_F(SuperExplosionTest, RingsRollEveryQuarterSecondAndTheWarningRingEndsAsTheRageBegins) {
    parkShipAtDeg(90);
    srand48(6);
    runAbility();
    const auto& rings = ability->getRings();
    std::array<std::vector<int>, 4> starts, ends;
    std::array<bool, 4> was{};
    int rage = -1;
    while (playFrame < kEndFrame + 60) {
        step();
        if (rage < 0 && ability->isActive()) rage = playFrame;
        for (int i = 0; i < 4; ++i) {
            const bool now = rings[i]->isAnimating();
            if (now && !was[i]) starts[i].push_back(playFrame);
            if (!now && was[i]) ends[i].push_back(playFrame);
            was[i] = now;
        }
    }
    ASSERT_GT(rage, 0);
    // The warning: only the last ring, 1.7 s in, ending exactly as the rage begins.
    ASSERT_FALSE(starts[3].empty());
    EXPECT_NEAR(starts[3][0], 1.7 * 60, 1);
    EXPECT_NEAR(ends[3][0], rage, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(starts[i].front(), rage) << "ring " << i;
    starts[3].erase(starts[3].begin());

    // The rage: ring 0 ten times, the others nine, ring i a quarter second after ring i - 1,
    // each again 1.1 s after its last start; all done before the end.
    EXPECT_EQ(starts[0].size(), 10u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(starts[i].size(), 9u) << "ring " << i;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ability->ringRepeats(i), i == 0 ? 10 : 9);
        for (size_t j = 0; j < starts[i].size(); ++j)
            EXPECT_NEAR(starts[i][j], rage + (0.25 * i + 1.1 * j) * 60.0, 1.0)
                << "ring " << i << " run " << j;
        EXPECT_LE(ends[i].back(), kEndFrame) << "ring " << i;
    }
}

TEST_F(SuperExplosionTest, EndsOnceAfter13_7sWithoutSoundOrShake) {
    parkShipAtDeg(90);
    srand48(5);
    runAbility();
    play(kEndFrame - 1);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
    EXPECT_TRUE(ability->isActive());
    play(1);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_FALSE(ability->isActive());
    EXPECT_FALSE(ability->getShieldBeam()->isVisible());
    play(120);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_EQ(spy.events.size(), 1u) << "no explosion, no shake";
    int plays = 0;
    for (const auto& r : audio())
        plays += r.op == orb::AudioRequest::Op::Play ? 1 : 0;
    EXPECT_EQ(plays, 0);
    // The standing ship at 90 degrees is hit from the first frame of the rage until the beam
    // sweeps over it, and never after the end.
    ASSERT_FALSE(hitFrames().empty());
    EXPECT_NEAR(hitFrames().front(), kRageFrame, 1);
    EXPECT_LE(hitFrames().back(), kEndFrame - 1);
}

TEST_F(SuperExplosionTest, InAGameTheIdleShipIsHitAsTheRageBegins) {
    const nlohmann::json report =
        runScenario(Kiv::Abilities::Id::SuperExplosionWithShield, 5, 60, dataDir);
    ASSERT_FALSE(report.is_null());
    const auto hits = eventsNamed(report, "HeroHit");
    ASSERT_EQ(hits.size(), 1u);
    const int start = report["abilities"][0]["frame"].get<int>();
    EXPECT_NEAR(hits[0]["frame"].get<int>() - start, kRageFrame, 2);
    EXPECT_TRUE(eventsNamed(report, "Shake").empty());
}

} // namespace
} // namespace gametest
