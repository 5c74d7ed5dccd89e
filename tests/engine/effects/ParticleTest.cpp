// Particle emission, integration, positioning, scheduling and quad output.
#include "engine/scene/SceneFixture.h"
#include "support/CaptureRenderer.h"

#include "render/ParticleSystem.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

using orb::Color4F;
using orb::EmitterDef;
using orb::EmitterMode;
using orb::ParticleEmitter;
using orb::ParticleSystem;
using orb::Vec2;

// Steps the particle simulation in fixed time slices, first on bare emitters whose definition is
// edited in place, then on ParticleSystem nodes in a scene. The emitter tests compare counts,
// positions and interpolated values with results that can be computed by hand. The node tests draw
// into a renderer that stores its batches, so emission frames, colours and batching are judged by
// the resulting vertices. Nodes are advanced either by direct update calls or through a scheduler,
// and their random streams come from a shared seed sequence that the fixture restarts before each
// test.
constexpr float kDt = 1.0f / 60.0f;

void run(ParticleEmitter& e, float seconds, Vec2 origin = {}) {
    // Rounding matters because the float quotient can land just under a whole number, and
    // truncating 29.999 would lose a step.
    const int steps = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < steps; ++i)
        e.update(kDt, origin);
}

// The explosion sparks: 18 particles set while the life is 0, so all leave at once.
orb::RefPtr<ParticleSystem> sparks() {
    auto ps = ParticleSystem::create();
    ps->setTotalParticles(18);
    ps->setEmitterMode(EmitterMode::Radius);
    // With the variance below, lives run from 0.16 to 0.84 s, so the first deaths come after about
    // ten frames and the last by frame 51.
    ps->setLife(0.5f);
    ps->setLifeVar(0.34f);
    ps->setDuration(0.14f);
    ps->setStartSize(10);
    ps->setEndSize(0);
    ps->setStartRadius(0);
    ps->setEndRadius(72);
    ps->setEndRadiusVar(20);
    ps->setAngleVar(360);
    return ps;
}

TEST(ParticleEmitterTest, CountSetWhileLifeIsZeroEmitsEverythingInTheFirstFrameAndOnlyOnce) {
    auto ps = sparks();
    // The rate is the count divided by the life at the moment the count is set. Giving the life a
    // value later does not recompute it, so it stays infinite.
    EXPECT_TRUE(std::isinf(ps->getEmissionRate()));
    // This is a copy, so the steps below leave the node's own emitter as it was.
    ParticleEmitter e = ps->getEmitter();
    e.update(kDt, {});
    EXPECT_EQ(e.getParticleCount(), 18);
    int maxSeen = 18;
    // Sixty more steps carry the emitter just past 1 s, beyond the longest possible life.
    for (int i = 0; i < 60; ++i) {
        e.update(kDt, {});
        maxSeen = std::max(maxSeen, e.getParticleCount());
        // No refill: once particles start dying the count only goes down.
        if (i > 10) {
            EXPECT_LE(e.getParticleCount(), 18);
        }
    }
    EXPECT_EQ(maxSeen, 18);
    EXPECT_FALSE(e.isActive());
    EXPECT_EQ(e.getParticleCount(), 0) << "the longest life is 0.84 s";
    e.reset();
    e.update(kDt, {});
    EXPECT_EQ(e.getParticleCount(), 18) << "a restart bursts again";
}

TEST(ParticleEmitterTest, CountSetAfterTheLifeKeepsAFiniteRate) {
    auto ps = ParticleSystem::create();
    // Life first, then count: 20 particles over 2 s give 10 per second, where the opposite order
    // would give an infinite rate.
    ps->setLife(2);
    ps->setTotalParticles(20);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 10);
    ps->setEmissionRate(3);
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 3) << "a rate set afterwards wins";
}

TEST(ParticleEmitterTest, RateDurationAndCapacity) {
    struct Case {
        const char* what;
        float rate, durationSec, seconds;
        int capacity;
        int minCount, maxCount;
        bool activeAfter;
    };
    // Counts are ranges because the emission debt is summed in floats and may fall just short of
    // its last whole particle: 0.35 * 20 is 7, so 6 also passes. A duration of -1 never ends the
    // emission.
    const Case cases[] = {
        {"10 per second for 1 s", 10, -1, 1.0f, 1000, 9, 10, true},
        {"0.35 per second for 20 s", 0.35f, -1, 20.0f, 900, 6, 7, true},
        {"capacity caps the count", 1000, -1, 1.0f, 50, 50, 50, true},
        {"duration stops emission", 10, 0.5f, 2.0f, 1000, 4, 5, false},
        {"zero rate emits nothing", 0, -1, 1.0f, 10, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitter e(7);
        e.setCapacity(c.capacity);
        e.def().emissionRate = c.rate;
        e.def().durationSec = c.durationSec;
        // Nothing dies within the run, so the particle count equals the number emitted.
        e.def().lifeSec = 1000;
        run(e, c.seconds);
        EXPECT_GE(e.getParticleCount(), c.minCount);
        EXPECT_LE(e.getParticleCount(), c.maxCount);
        EXPECT_EQ(e.isActive(), c.activeAfter);
        EXPECT_EQ(e.getCapacity(), c.capacity);
    }
}

TEST(ParticleEmitterTest, FullPoolDoesNotBankABurst) {
    ParticleEmitter e(3);
    e.setCapacity(5);
    e.def().emissionRate = 10;
    e.def().lifeSec = 100;
    // Ten per second fill the 5 places in 0.5 s. The remaining 2.5 s would owe 25 more particles
    // if unmet emission were saved up, enough to fill the enlarged pool in one step.
    run(e, 3.0f);
    ASSERT_EQ(e.getParticleCount(), 5);
    // Room appears after 2.5 s of a full pool: the refill goes on at the rate, not at once.
    e.setCapacity(10);
    e.update(kDt, {});
    EXPECT_LE(e.getParticleCount(), 6);
}

TEST(ParticleEmitterTest, GravityModeKinematics) {
    struct Case {
        const char* what;
        float speed, angleDeg;
        Vec2 gravity;
        Vec2 expected; // after 1 s
        float tol;
    };
    // The 0.01 tolerance is smaller than one step of travel, 10 / 60 = 0.17, so a particle must
    // already move in the update that emits it. The falling case should reach -10 / 2 = -5;
    // stepwise integration is off by about 0.08, hence its wider tolerance.
    const Case cases[] = {
        {"straight down at 10", 10, -90, {0, 0}, {0, -10}, 0.01f},
        {"diagonal", 10, 45, {0, 0}, {7.071f, 7.071f}, 0.01f},
        {"falling from rest", 0, 0, {0, -10}, {0, -5}, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitter e;
        e.setCapacity(1);
        // An unbounded rate with a capacity of 1 gives exactly one particle, born in the first
        // update.
        e.def().emissionRate = EmitterDef::kUnboundedRate;
        e.def().lifeSec = 100;
        e.def().speed = c.speed;
        e.def().angleDeg = c.angleDeg;
        e.def().gravity = c.gravity;
        run(e, 1.0f);
        ASSERT_EQ(e.getParticleCount(), 1);
        EXPECT_NEAR(e.particles()[0].pos.x, c.expected.x, c.tol);
        EXPECT_NEAR(e.particles()[0].pos.y, c.expected.y, c.tol);
    }
}

TEST(ParticleEmitterTest, RadialAndTangentialAccelerationActAlongAndAcrossTheOffset) {
    ParticleEmitter e;
    e.setCapacity(1);
    e.def().emissionRate = EmitterDef::kUnboundedRate;
    e.def().lifeSec = 100;
    // The offset gives the push a direction, since a particle sitting on the emission point has
    // none. Starting at x = 10, 0.5 s at 20 adds 20 * 0.25 / 2 = 2.5, which clears the bound of
    // 12.
    e.def().sourcePos = {10, 0};
    e.def().radialAccel = 20;
    run(e, 0.5f);
    const Vec2 p = e.particles()[0].pos;
    EXPECT_GT(p.x, 12);
    EXPECT_NEAR(p.y, 0, 1e-4);

    ParticleEmitter t;
    t.setCapacity(1);
    t.def().emissionRate = EmitterDef::kUnboundedRate;
    t.def().lifeSec = 100;
    t.def().sourcePos = {10, 0};
    t.def().tangentialAccel = 20;
    // The run is short so that the offset still points nearly along +x and the sideways push shows
    // up as +y, about 20 * 0.04 / 2 = 0.4.
    run(t, 0.2f);
    EXPECT_GT(t.particles()[0].pos.y, 0.1f) << "counter-clockwise about the emission point";
}

TEST(ParticleEmitterTest, RadiusModeMovesFromStartToEndRadiusOverTheLife) {
    struct Case {
        float endRadius, rotatePerSecDeg;
        Vec2 expectedAtHalf;
    };
    const Case cases[] = {
        {100, 0, {50, 0}},
        {EmitterDef::kRadiusEqualToStart, 0, {20, 0}},
        {20, 180, {0, 20}}, // a quarter turn in 0.5 s at constant radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "end radius " << c.endRadius);
        ParticleEmitter e;
        e.setCapacity(1);
        e.def().mode = EmitterMode::Radius;
        e.def().emissionRate = EmitterDef::kUnboundedRate;
        e.def().lifeSec = 1;
        // Only the case ending at 100 starts from the centre; the others start at 20, so an
        // unchanged radius is told apart from zero.
        e.def().startRadius = c.endRadius == 100 ? 0 : 20;
        e.def().endRadius = c.endRadius;
        e.def().rotatePerSecondDeg = c.rotatePerSecDeg;
        run(e, 0.5f);
        ASSERT_EQ(e.getParticleCount(), 1);
        EXPECT_NEAR(e.particles()[0].pos.x, c.expectedAtHalf.x, 0.5f);
        EXPECT_NEAR(e.particles()[0].pos.y, c.expectedAtHalf.y, 0.5f);
    }
}

TEST(ParticleEmitterTest, SizeColourAndSpinInterpolateOverTheLife) {
    ParticleEmitter e;
    e.setCapacity(2);
    e.def().emissionRate = EmitterDef::kUnboundedRate;
    e.def().lifeSec = 1;
    e.def().startSize = 10;
    e.def().endSize = 0;
    e.def().startColor = {1, 0, 0, 1};
    e.def().endColor = {0, 0, 1, 0};
    e.def().startSpinDeg = 0;
    e.def().endSpinDeg = 360;
    run(e, 0.5f);
    const orb::Particle& p = e.particles()[0];
    EXPECT_NEAR(p.size, 5, 0.1f);
    // The simulated colour is not multiplied by alpha: red is 0.5 here, not 0.25. That
    // multiplication shows only in the drawn vertices.
    EXPECT_NEAR(p.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(p.rotationDeg, 180, 2);

    ParticleEmitter same;
    same.setCapacity(1);
    same.def().emissionRate = EmitterDef::kUnboundedRate;
    same.def().lifeSec = 1;
    same.def().startSize = 10;
    // The variance makes the start size random between 6 and 14, so the check below compares with
    // this particle's own size and not with the definition's 10.
    same.def().startSizeVar = 4;
    same.def().endSize = EmitterDef::kSizeEqualToStart;
    same.update(kDt, {});
    const float s0 = same.particles()[0].size;
    // Together with the first step this is about 0.82 s, still inside the 1 s life, so the
    // particle can be read again.
    run(same, 0.8f);
    EXPECT_FLOAT_EQ(same.particles()[0].size, s0) << "end size -1 keeps each start size";
}

TEST(ParticleEmitterTest, VariancesStayInsideTheirRangeAndSpreadAcrossIt) {
    ParticleEmitter e(42);
    e.setCapacity(2000);
    e.def().emissionRate = EmitterDef::kUnboundedRate;
    e.def().lifeSec = 10;
    e.def().lifeVarSec = 2;
    e.def().startSize = 8;
    e.def().startSizeVar = 2;
    e.def().speed = 0;
    e.def().posVar = {50, 0};
    e.def().startColor = {1, 1, 1, 0.6f};
    e.def().startColorVar = {0, 0, 0, 0.4f};
    // A step of zero seconds still fills the pool at an unbounded rate but neither ages nor moves
    // anything, so the fields hold their values at birth.
    e.update(0, {});
    ASSERT_EQ(e.getParticleCount(), 2000);
    float lo[4] = {1e9f, 1e9f, 1e9f, 1e9f}, hi[4] = {-1e9f, -1e9f, -1e9f, -1e9f};
    for (int i = 0; i < e.getParticleCount(); ++i) {
        const orb::Particle& p = e.particles()[i];
        const float v[4] = {p.timeToLive, p.size, p.pos.x, p.color.a};
        for (int k = 0; k < 4; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
        EXPECT_EQ(p.pos.y, 0);
    }
    // Each range is the base value plus or minus its variance, in the order life, size, x and
    // alpha: 10 and 2 give 8 to 12, 0.6 and 0.4 give 0.2 to 1.
    const float wantLo[4] = {8, 6, -50, 0.2f}, wantHi[4] = {12, 10, 50, 1.0f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(lo[k], wantLo[k] - 1e-4f);
        EXPECT_LE(hi[k], wantHi[k] + 1e-4f);
        const float span = wantHi[k] - wantLo[k];
        // The extremes must come within 5% of each end. Evenly spread draws would put about 100 of
        // the 2000 in that margin, and the fixed seed makes the outcome repeatable.
        EXPECT_LT(lo[k], wantLo[k] + 0.05f * span);
        EXPECT_GT(hi[k], wantHi[k] - 0.05f * span);
    }
}

TEST(ParticleEmitterTest, SameSeedSameParticlesOtherSeedOthers) {
    auto make = [](uint64_t seed) {
        ParticleEmitter e(seed);
        e.setCapacity(30);
        e.def().emissionRate = 40;
        e.def().lifeSec = 3;
        e.def().lifeVarSec = 1;
        e.def().speed = 20;
        e.def().speedVar = 10;
        e.def().angleVarDeg = 180;
        run(e, 2.0f);
        std::vector<float> xs;
        for (int i = 0; i < e.getParticleCount(); ++i)
            xs.push_back(e.particles()[i].pos.x);
        return xs;
    };
    // The floats are compared exactly: equal seeds have to repeat the whole sequence, not merely
    // resemble it.
    EXPECT_EQ(make(5), make(5));
    EXPECT_NE(make(5), make(6));
}

TEST(ParticleEmitterTest, BackgroundPrewarmReachesTheExpectedLayerCounts) {
    // 600 steps of 1 s at 0.35 per second; lives of 800, 400 and 240 s.
    struct Case {
        float speedFactor;
        int expected;
    };
    // The expected count is the rate times the shorter of the life and the 600 s run: 0.35 * 600 =
    // 210, 0.35 * 400 = 140 and 0.35 * 240 = 84.
    for (const Case c : {Case{0.3f, 210}, Case{0.6f, 140}, Case{1.0f, 84}}) {
        SCOPED_TRACE(c.speedFactor);
        auto ps = ParticleSystem::create();
        ps->setTotalParticles(900);
        ps->setDuration(EmitterDef::kDurationInfinity);
        ps->setSpeed(10 * c.speedFactor);
        ps->setAngle(-90);
        ps->setPosVar({180, 0});
        ps->setLife(240 / c.speedFactor);
        // Must follow setTotalParticles, which derives a rate of its own and would replace this
        // one.
        ps->setEmissionRate(0.35f);
        ps->setStartSize(3);
        // Each step owes only 0.35 of a particle, so the fraction has to carry over between
        // updates or nothing would ever be emitted.
        for (int i = 0; i < 600; ++i)
            ps->update(1.0f);
        EXPECT_NEAR(ps->getParticleCount(), c.expected, 1);
    }
}

// --- the node ------------------------------------------------------------------------------

class ParticleNodeTest : public SceneTest {
protected:
    // Restarting the seed sequence gives the systems of each test the same streams whatever ran
    // before. The one-pixel texture is shared by the streams, which lets their quads join into one
    // batch.
    void SetUp() override {
        SceneTest::SetUp();
        orb::ParticleSystem::resetSeedSequence();
        const uint8_t white[4] = {255, 255, 255, 255};
        tex = orb::Texture::createWithPixels(1, 1, white);
    }
    // A slow single stream: one particle every 0.1 s, straight up, living 10 s.
    orb::RefPtr<ParticleSystem> stream() {
        EmitterDef d;
        d.emissionRate = 10;
        d.lifeSec = 10;
        // Without speed a particle stays at its emission point, so a shift in the drawn quad comes
        // from the node transforms.
        d.speed = 0;
        d.startSize = 4;
        auto ps = ParticleSystem::create(d, 100);
        ps->setTexture(tex.get());
        return ps;
    }
    orb::RefPtr<orb::Texture> tex;
    orbtest::CaptureRenderer renderer;
};

// Relies on each quad being four consecutive vertices. The mean of the corners does not depend on
// their order or on the quad's rotation, but the caller must make sure that the quad exists.
Vec2 quadCentre(const std::vector<orb::Vertex>& v, size_t quad) {
    Vec2 c;
    for (size_t k = 0; k < 4; ++k)
        c += v[quad * 4 + k].pos;
    return c * 0.25f;
}

TEST_F(ParticleNodeTest, FreePositioningLeavesParticlesWhereTheyWereEmitted) {
    struct Case {
        orb::PositionType type;
        float expectedX; // of the first particle after the emitter moved from 100 to 200
    };
    for (const Case c : {Case{orb::PositionType::Free, 100}, Case{orb::PositionType::Relative, 100},
                         Case{orb::PositionType::Grouped, 200}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto holder = orb::Node::create();
        holder->setPosition(10, 20); // a parent offset must not matter
        scene->addChild(holder.get());
        auto ps = stream();
        ps->setPositionType(c.type);
        ps->setPosition(100, 100);
        holder->addChild(ps.get());
        // At 10 per second, 0.15 s owes 1.5 particles, so exactly one is born, while the emitter
        // is still at x = 100.
        ps->update(0.15f);
        ASSERT_EQ(ps->getParticleCount(), 1);
        ps->setPosition(200, 100);
        renderer.drawNode(holder.get());
        ASSERT_EQ(renderer.batches.size(), 1u);
        const Vec2 c0 = quadCentre(renderer.batches[0].vertices, 0);
        // Adding the holder's 10 gives 110 for a particle left behind and 210 for one carried
        // along with its emitter.
        EXPECT_NEAR(c0.x, 10 + c.expectedX, 1e-3);
        EXPECT_NEAR(c0.y, 120, 1e-3);
        // Takes this case's nodes out of the scene before the next case adds its own.
        holder->removeFromParent();
    }
}

TEST_F(ParticleNodeTest, FreeParticlesStayPutUnderAScaledParentToo) {
    auto holder = orb::Node::create();
    holder->setScale(2);
    scene->addChild(holder.get());
    auto ps = stream();
    ps->setPosition(50, 50); // world (100, 100)
    holder->addChild(ps.get());
    ps->update(0.15f);
    ps->setPosition(80, 50); // world (160, 100)
    renderer.drawNode(holder.get());
    const auto& v = renderer.batches.at(0).vertices;
    const Vec2 c0 = quadCentre(v, 0);
    EXPECT_NEAR(c0.x, 100, 1e-3);
    EXPECT_NEAR(c0.y, 100, 1e-3);
    // Corners 0 and 2 lie on opposite sides of the quad, so their x distance is its width: 4 * 2 =
    // 8.
    EXPECT_NEAR(v[2].pos.x - v[0].pos.x, 8, 1e-3) << "size 4 drawn at the parent scale";
}

// A bee's trail: the emitter turns and its parent rescales after a particle left; in free
// positioning the particle keeps the place and heading it was emitted with.
TEST_F(ParticleNodeTest, FreeParticlesKeepTheirEmissionFrameWhenTheEmitterTurnsOrScales) {
    struct Case {
        const char* name;
        float rotationDeg, scale; // applied after the emission
    };
    for (const Case c :
         {Case{"turned a quarter", 90, 1}, Case{"turned back", -135, 1}, Case{"rescaled", 0, 3}}) {
        SCOPED_TRACE(c.name);
        auto holder = orb::Node::create();
        scene->addChild(holder.get());
        EmitterDef d;
        d.emissionRate = EmitterDef::kUnboundedRate;
        d.lifeSec = 10;
        d.speed = 10; // along +x
        d.startSize = 2;
        auto ps = ParticleSystem::create(d, 1);
        ps->setTexture(tex.get());
        ps->setPosition(100, 100);
        holder->addChild(ps.get());
        ps->update(kDt); // emitted at (100, 100) heading +x
        // Both changes come after the emission. If the particle followed them, a turn would bend
        // its path away from +x and the scale of 3 would stretch its place and its travel.
        ps->setRotation(c.rotationDeg);
        holder->setScale(c.scale);
        ps->update(1.0f);
        renderer.drawNode(holder.get());
        ASSERT_EQ(renderer.batches.size(), 1u);
        const Vec2 at = quadCentre(renderer.batches[0].vertices, 0);
        // The emitting update already moves it by one step, so the travel is 10 * (1 + 1/60),
        // about 10.17.
        EXPECT_NEAR(at.x, 100 + 10 * (1 + kDt), 1e-2);
        EXPECT_NEAR(at.y, 100, 1e-2);
        holder->removeFromParent();
    }
}

TEST_F(ParticleNodeTest, QuadsCarryPremultipliedColourBlendAndVerticalScale) {
    auto ps = stream();
    ps->setStartColor({1, 0.5f, 0, 0.5f});
    ps->setEndColor({1, 0.5f, 0, 0.5f});
    ps->setBlendAdditive(true);
    ps->setScaleY(40);
    scene->addChild(ps.get());
    ps->update(0.15f);
    renderer.drawNode(ps.get());
    ASSERT_EQ(renderer.batches.size(), 1u);
    const auto& b = renderer.batches[0];
    EXPECT_EQ(b.blend, orb::BlendFunc::ADDITIVE);
    EXPECT_EQ(b.texture, tex.get());
    // Colour is multiplied by alpha before the conversion to bytes: 1 * 0.5 gives 128 and 0.5 *
    // 0.5 gives 64, while alpha itself stays 128.
    EXPECT_EQ(b.vertices[0].color, (orb::Color4B{128, 64, 0, 128}));
    const float w = b.vertices[2].pos.x - b.vertices[0].pos.x;
    // Corners 0 and 1 share a side, with 0 on top, so this is the height: size 4 times the
    // vertical scale of 40.
    const float h = b.vertices[0].pos.y - b.vertices[1].pos.y;
    EXPECT_NEAR(w, 4, 1e-3);
    EXPECT_NEAR(h, 160, 1e-3) << "a star becomes a long vertical line";
}

TEST_F(ParticleNodeTest, SystemsSharingTextureAndBlendAreOneDrawCall) {
    auto layer = orb::Node::create();
    for (int i = 0; i < 3; ++i) {
        auto ps = stream();
        ps->setTotalParticles(900);
        ps->setLife(1000);
        // Set last so that the count set above does not override it. The 300 steps below make 5 s
        // and owe 1000 particles, so each of the three systems fills to 900, about 2700 quads in
        // total.
        ps->setEmissionRate(200);
        layer->addChild(ps.get());
        for (int k = 0; k < 300; ++k)
            ps->update(kDt);
    }
    renderer.drawNode(layer.get());
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 1u);
    EXPECT_GT(renderer.getLastFrameStats().quads, 2000u);
}

TEST_F(ParticleNodeTest, RunsOnTheDirectorByDefaultAndOnAPrivateSchedulerWhenGivenOne) {
    auto onMain = stream();
    scene->addChild(onMain.get());
    orb::stepSeconds(1.0);
    // Ten are due after 1 s; 9 allows for the float sum falling just short.
    EXPECT_GE(onMain->getParticleCount(), 9);

    auto priv = orb::Scheduler::create();
    auto onPrivate = stream();
    // Assigned before the node joins the scene, so the main scheduler never advances it.
    onPrivate->setScheduler(priv.get());
    scene->addChild(onPrivate.get());
    orb::stepSeconds(1.0);
    EXPECT_EQ(onPrivate->getParticleCount(), 0) << "nobody advances the private scheduler";
    priv->setTimeScale(2);
    // Thirty steps of 1/60 s at time scale 2 amount to 1 s of simulation, hence about 10
    // particles.
    for (int i = 0; i < 30; ++i)
        priv->update(kDt);
    EXPECT_GE(onPrivate->getParticleCount(), 9) << "0.5 s at double speed";
    EXPECT_LE(onPrivate->getParticleCount(), 10);
}

TEST_F(ParticleNodeTest, AutoRemoveOnFinishTakesTheBurstOutOfTheTree) {
    auto debris = sparks();
    debris->setAutoRemoveOnFinish(true);
    auto kept = sparks();
    scene->addChild(debris.get());
    scene->addChild(kept.get());
    orb::stepFrames(1);
    EXPECT_EQ(debris->getParticleCount(), 18);
    // One second outlasts the longest spark life of 0.84 s, so both bursts are over and only the
    // removal flag separates them.
    orb::stepSeconds(1.0);
    // The local RefPtr keeps the removed node alive, so its parent can still be queried.
    EXPECT_EQ(debris->getParent(), nullptr);
    EXPECT_EQ(kept->getParent(), scene.get());
    EXPECT_FALSE(kept->isActive());
}

TEST_F(ParticleNodeTest, StopKeepsLiveParticlesResetDiscardsThem) {
    auto ps = stream();
    scene->addChild(ps.get());
    ps->update(1.0f);
    const int n = ps->getParticleCount();
    ASSERT_GT(n, 0);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // Lives last 10 s, so no particle expires during this second and a changed count could only
    // come from new emission.
    ps->update(1.0f);
    EXPECT_EQ(ps->getParticleCount(), n);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0);
}

TEST_F(ParticleNodeTest, SystemsGetDistinctStreamsInCreationOrder) {
    auto first = sparks(), second = sparks();
    first->update(kDt);
    second->update(kDt);
    // Life has a random variance, so the first particle's remaining time tells the streams apart
    // after equal steps.
    EXPECT_NE(first->getEmitter().particles()[0].timeToLive,
              second->getEmitter().particles()[0].timeToLive);
    // The fixture restarted the sequence before first was created, so a second restart must give
    // again the very stream that first received.
    ParticleSystem::resetSeedSequence();
    auto again = sparks();
    again->update(kDt);
    EXPECT_EQ(first->getEmitter().particles()[0].timeToLive,
              again->getEmitter().particles()[0].timeToLive);
}

} // namespace
