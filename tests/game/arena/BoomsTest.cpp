// The explosions: the pool built once in child order, which set a request takes and when it is
// free again, the random draw order (T, rotation, ring scale), the payload's size and debris
// keys, dropped requests, and explosions without their skeleton.
#include "arena/KivBooms.h"
#include "arena/Pancake.h"
#include "game/GameFixture.h"
#include "support/LogCapture.h"

#include "platform/FileUtils.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "scene/Scene.h"
#include "skeleton/ArmatureDisplay.h"

#include <cmath>
#include <cstdlib>

namespace gametest {
namespace {

constexpr float kW = 360.0f;

// The n-th value (from 0) of a fresh lrand48 stream seeded with `seed`.
long drawAt(long seed, int n) {
    // This reseeds the one global stream, so a call loses the place any earlier draws had reached.
    // A test that wants its own next value must take it before calling this, and must seed again
    // afterwards to run from a known start.
    srand48(seed);
    long v = 0;
    for (int i = 0; i <= n; ++i)
        v = lrand48();
    return v;
}

json98::Json boomAt(float x, float y, double size, bool soundOn = false) {
    json98::Json boom;
    boom["x"] = json98::Json(double(x));
    boom["y"] = json98::Json(double(y));
    boom["size"] = json98::Json(size);
    boom["soundOn"] = json98::Json(soundOn);
    boom["psDetailOn"] = json98::Json(false);
    return boom;
}

// The width is the slot image's own width times the armature's scale; any scale on the slot itself
// is not counted.
float exp1Width(orb::skeleton::ArmatureDisplay* armature) {
    orb::Sprite* exp1 = armature->getArmature()->getSlot("exp_1")->getDisplay();
    return exp1->getContentSize().width * armature->getScaleX();
}

// Each test starts on a new pool whose creation has already taken draws from the stream, so tests
// that predict exact draws seed again just before their requests.
class BoomsTest : public GameTest {
protected:
    static constexpr long kSeed = 4242;

    void SetUp() override {
        GameTest::SetUp();
        build();
    }
    void build() {
        // Seeded before create(), because building the pool draws numbers; the pool test counts
        // them from this point.
        srand48(kSeed);
        auto scene = orb::Scene::create();
        booms = KivBooms::create();
        ASSERT_TRUE(booms);
        scene->addChild(booms.get());
        runOnly(scene.get());
        orb::stepFrames(1);
    }
    // Both files are added up because a random draw picks which one plays; the sum does not depend
    // on the draw.
    int boomSounds() const { return playsOf("sounds/boom.ogg") + playsOf("sounds/boom_2.ogg"); }
    int busySets() const {
        int n = 0;
        for (const auto& set : booms->getPool())
            n += set.free ? 0 : 1;
        return n;
    }

    orb::RefPtr<KivBooms> booms;
};

TEST_F(BoomsTest, PoolIsBuiltOnceInChildOrderWithOneDrawPerSet) {
    // Read before drawAt() below, which reseeds the stream. Ten sets take draws 0 to 9, so the
    // value here must be draw 10.
    const long next = lrand48();
    EXPECT_EQ(next, drawAt(kSeed, 10)); // one draw (ring 1's crimson) per set, no more
    const auto& pool = booms->getPool();
    ASSERT_EQ(booms->getChildrenCount(), 5u * KivBooms::kPoolSize);
    // Carried across the sets and not reset for each one, so every node of set 1 must also have
    // arrived after every node of set 0, and so on.
    uint64_t lastArrival = 0;
    for (const auto& set : pool) {
        ASSERT_NE(set.armature, nullptr);
        EXPECT_TRUE(set.free);
        // Armature, sparks, ring 1, ring 2, ring 3: among equal z the rings cover the armature.
        const orb::Node* order[] = {set.armature, set.sparks, set.ring1, set.ring2, set.ring3};
        for (const orb::Node* node : order) {
            EXPECT_EQ(node->getParent(), booms.get());
            EXPECT_GT(node->getOrderOfArrival(), lastArrival);
            lastArrival = node->getOrderOfArrival();
        }
        EXPECT_EQ(set.armature->getLocalZOrder(), KivBooms::kZRings);
        EXPECT_EQ(set.sparks->getLocalZOrder(), KivBooms::kZParticles);
        EXPECT_EQ(set.ring1->getLocalZOrder(), KivBooms::kZRings);
        EXPECT_FALSE(set.armature->isVisible());
        // This is the width at rest, 0.25 * 360 = 90; a request of size 1 later sets 0.22 * 360 =
        // 79.2.
        EXPECT_NEAR(exp1Width(set.armature), 0.25f * kW, 1e-3);
        EXPECT_FALSE(set.sparks->isActive());
        EXPECT_EQ(set.sparks->getTotalParticles(), 18);
        EXPECT_FALSE(set.ring1->isAnimating());
        // The rings are reused by later explosions, so they must stay children of the pool when
        // their animation ends.
        EXPECT_FALSE(set.ring1->isRemoveOnFinish());
    }
}

TEST_F(BoomsTest, ElevenRequestsInOneFramePlayTenAndDropTheEleventhSilently) {
    srand48(7);
    // x is 10 * i, so a ring's position tells which request its set took: set 3 must stand at x =
    // 30, and the eleventh request's x = 100 must show up nowhere.
    for (int i = 0; i < 11; ++i)
        booms->runExplosion(boomAt(10.0f * float(i), 300, 1, true));
    // Four draws per explosion played (T, rotation, ring scale, the sound's file); none after.
    const long next = lrand48();
    // Ten explosions at four draws each use draws 0 to 39. If the dropped request drew anything,
    // the next value would no longer be draw 40.
    EXPECT_EQ(next, drawAt(7, 40));
    const auto& pool = booms->getPool();
    for (int i = 0; i < KivBooms::kPoolSize; ++i) {
        EXPECT_FALSE(pool[i].free);
        EXPECT_EQ(pool[i].ring1->getPosition(), orb::Vec2(10.0f * float(i), 300)) << "set " << i;
        EXPECT_TRUE(pool[i].ring1->isAnimating());
    }
    EXPECT_EQ(boomSounds(), 10);
    orb::stepSeconds(0.7); // every T is at most 0.616 s
    EXPECT_EQ(busySets(), 0);
}

TEST_F(BoomsTest, LowestFreeSetIsTakenFirst) {
    const auto& pool = booms->getPool();
    booms->runExplosion(boomAt(1, 1, 1));
    booms->runExplosion(boomAt(2, 2, 1));
    orb::stepSeconds(0.3);
    booms->runExplosion(boomAt(3, 3, 1));
    // Sets 0 and 1 have now run 0.65 s, past the longest T. Set 2 has run only 0.35 s, less than
    // the shortest T of 0.56 s, so the outcome holds for any draw.
    orb::stepSeconds(0.35); // sets 0 and 1 free (T <= 0.616 s), set 2 still busy
    ASSERT_TRUE(pool[0].free);
    ASSERT_TRUE(pool[1].free);
    ASSERT_FALSE(pool[2].free);
    // With sets 0 and 1 free and set 2 busy, the third of these requests has to skip set 2 and
    // land in set 3.
    booms->runExplosion(boomAt(4, 4, 1));
    booms->runExplosion(boomAt(5, 5, 1));
    booms->runExplosion(boomAt(6, 6, 1));
    EXPECT_EQ(pool[0].ring1->getPosition(), orb::Vec2(4, 4));
    EXPECT_EQ(pool[1].ring1->getPosition(), orb::Vec2(5, 5));
    EXPECT_EQ(pool[2].ring1->getPosition(), orb::Vec2(3, 3));
    EXPECT_EQ(pool[3].ring1->getPosition(), orb::Vec2(6, 6));
    EXPECT_EQ(busySets(), 4);
}

struct SizeCase {
    const char* name;
    double size;
};

class BoomsBySize : public BoomsTest, public ::testing::WithParamInterface<SizeCase> {};

// The draws come in the order T, rotation, ring scale: each one shows in its own place (the set's
// busy time, the armature's turn, the rings' scale), so a swapped order fails here.
TEST_P(BoomsBySize, DrawsAndSizeShapeOneExplosion) {
    const double s = GetParam().size;
    constexpr long kRunSeed = 99;
    // The remainder is later divided by its largest value, so both ends can be reached: 0 to 9
    // over 9, and 0 to 19 over 19, each give 0 to 1 inclusive.
    const long rT = drawAt(kRunSeed, 0) % 10;
    const long rRot = drawAt(kRunSeed, 1) % 20;
    const long rK = drawAt(kRunSeed, 2) % 10;
    ASSERT_NE(rT, rK) << "pick a seed whose draws tell the order apart";
    // The drawAt() calls above moved the stream, so it is rewound here for the explosion to start
    // at draw 0.
    srand48(kRunSeed);
    booms->runExplosion(boomAt(120, 250, s));
    // Kept as a reference, so the checks of set.free after stepping see the set's current state.
    const KivBooms::ExplosionSet& set = booms->getPool()[0];

    // T runs from 0.56 s at rT = 0 to 0.56 + 0.056 = 0.616 s at rT = 9.
    const float t = 0.56f + 0.1f * (0.56f * float(rT) / 9.0f);
    EXPECT_FLOAT_EQ(set.ring1->duration, t);
    EXPECT_FLOAT_EQ(set.ring2->duration, 0.6f * t);
    EXPECT_FLOAT_EQ(set.ring3->duration, 0.4f * t);
    EXPECT_FLOAT_EQ(set.armature->getRotation(), float(rRot) / 19.0f * 4.0f);
    const float q = 1.33f * float(s);
    // The draw adds up to 15 % to the base scale: at size 1, rK = 0 gives 1.33 and rK = 9 gives
    // 1.33 + 0.1995 = 1.5295.
    EXPECT_FLOAT_EQ(set.ring1->getScaleX(), q + 0.15f * q * float(rK) / 9.0f);
    EXPECT_FLOAT_EQ(set.ring3->getScaleY(), set.ring1->getScaleX());
    EXPECT_NEAR(exp1Width(set.armature), 0.22 * kW * s, 1e-3);
    EXPECT_FLOAT_EQ(set.sparks->getStartSize(), 0.03f * kW * float(s));
    EXPECT_EQ(set.sparks->getPosition(), orb::Vec2(120, 250));
    EXPECT_TRUE(set.armature->isVisible());
    // The flash lasts exactly T2: the clip's time scale is its duration over 0.4 T.
    orb::skeleton::AnimationState* state = set.armature->getAnimation()->getState("start");
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->getTimeScale(), state->getTotalTime() / (0.4f * t));
    EXPECT_EQ(state->getPlayTimes(), 1);

    // Busy for T, then free; the flash hides after 0.1 s + T2.
    const int busyFrames = int(std::floor(t * 60.0f));
    orb::stepFrames(busyFrames - 1);
    EXPECT_FALSE(set.free);
    // The flash is gone well before the set is free: 0.1 s + 0.4 T is at most 0.3464 s.
    EXPECT_FALSE(set.armature->isVisible());
    orb::stepFrames(3);
    EXPECT_TRUE(set.free);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoomsBySize,
                         ::testing::Values(SizeCase{"Normal", 1.0}, SizeCase{"Double", 2.0},
                                           SizeCase{"Tiny", 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoomsTest, ArmatureTurnsZeroToFourDegreesInNineteenthSteps) {
    bool sawZero = false, sawFour = false;
    // Twenty batches of ten give 200 rotations over 20 possible steps, enough to meet both ends.
    // The stream goes on from the fixture's fixed seed, so the outcome repeats from run to run.
    for (int batch = 0; batch < 20; ++batch) {
        for (int i = 0; i < KivBooms::kPoolSize; ++i)
            booms->runExplosion(boomAt(50, 50, 1));
        for (const auto& set : booms->getPool()) {
            // Undoes the rotation formula to get the drawn step back: 4 degrees gives 19, and
            // anything off the grid gives a fraction.
            const float steps = set.armature->getRotation() * 19.0f / 4.0f;
            EXPECT_NEAR(steps, std::round(steps), 1e-4);
            EXPECT_GE(steps, 0.0f);
            EXPECT_LE(steps, 19.0f + 1e-4f);
            sawZero = sawZero || set.armature->getRotation() == 0.0f;
            sawFour = sawFour || std::fabs(set.armature->getRotation() - 4.0f) < 1e-5f;
        }
        // Longer than the longest T, so all ten sets are free for the next batch; otherwise
        // requests would be dropped and old rotations read again.
        orb::stepSeconds(0.65);
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawFour);
}

TEST_F(BoomsTest, DebrisFliesInItsColourAndLeavesOnceItsBurstIsOver) {
    // Size 2 makes the start size check below tell: debris scaled by size would start at 21.6 and
    // not 10.8.
    json98::Json boom = boomAt(100, 100, 2);
    boom["psDetailOn"] = json98::Json(true);
    boom["psDetailColor.r"] = json98::Json(300); // low 8 bits: 44
    boom["psDetailColor.g"] = json98::Json(-1);  // 255
    boom["psDetailColor.b"] = json98::Json(157);
    booms->runExplosion(boom);
    ASSERT_EQ(booms->getDebrisCount(), 1);
    const auto* debris =
        dynamic_cast<const orb::ParticleSystem*>(booms->getChildByTag(KivBooms::kTagDebris));
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->getLocalZOrder(), KivBooms::kZParticles);
    EXPECT_FLOAT_EQ(debris->getStartColor().r, 44.0f / 255.0f);
    EXPECT_FLOAT_EQ(debris->getStartColor().g, 1.0f);
    EXPECT_FLOAT_EQ(debris->getStartColor().b, 157.0f / 255.0f);
    EXPECT_FLOAT_EQ(debris->getStartSize(), 0.03f * kW); // not scaled by "size"
    EXPECT_EQ(debris->getEndSize(), orb::EmitterDef::kSizeEqualToStart);
    EXPECT_EQ(debris->getPosition(), orb::Vec2(100, 100));

    orb::stepFrames(2);
    EXPECT_EQ(debris->getParticleCount(), 8); // the whole burst in the first frame
    orb::stepSeconds(3.0);
    EXPECT_EQ(booms->getDebrisCount(), 1); // pieces live 3.4 .. 4.6 s
    // About 4.83 s have now passed, beyond the longest life of 4.6 s. The debris pointer must not
    // be used from here on, as its node has left the pool.
    orb::stepSeconds(1.8);
    EXPECT_EQ(booms->getDebrisCount(), 0);
    EXPECT_EQ(booms->getChildrenCount(), 5u * KivBooms::kPoolSize);
}

TEST_F(BoomsTest, RequestWithoutSizeShowsNothingButStillPlaysDebrisAndSound) {
    json98::Json boom;
    boom["soundOn"] = json98::Json(true);
    boom["psDetailOn"] = json98::Json(true);
    booms->runExplosion(boom);
    const KivBooms::ExplosionSet& set = booms->getPool()[0];
    EXPECT_FALSE(set.free);
    // With size read as 0 the base scale is 0, and the random part is a share of that base, so the
    // rings stay at 0 whatever is drawn.
    EXPECT_EQ(set.ring1->getScaleX(), 0.0f);
    EXPECT_EQ(set.armature->getScaleX(), 0.0f);
    EXPECT_EQ(set.sparks->getStartSize(), 0.0f);
    EXPECT_EQ(booms->getDebrisCount(), 1);
    EXPECT_EQ(boomSounds(), 1);
    // Colour keys absent: black debris.
    const auto* debris =
        dynamic_cast<const orb::ParticleSystem*>(booms->getChildByTag(KivBooms::kTagDebris));
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->getStartColor(), (orb::Color4F{0, 0, 0, 1}));
}

TEST_F(BoomsTest, WithoutTheSkeletonExplosionsPlayWithoutTheirFlash) {
    orbtest::LogCapture log;
    // SetUp() has already built one pool with the skeleton. The lookup paths change before build()
    // runs again, so that the second pool is the one created without it.
    orb::FileUtils::getInstance()->setSearchPaths({"nowhere"});
    orb::FileUtils::getInstance()->setDefaultResourceRootPath(dataDir);
    build();
    // One message for the whole pool, not one for each of its ten sets.
    EXPECT_EQ(log.count("BOOMS"), 1u) << log.dump();
    ASSERT_EQ(booms->getChildrenCount(), 4u * KivBooms::kPoolSize);
    for (int i = 0; i < 11; ++i)
        booms->runExplosion(boomAt(20, 20, 1, true));
    EXPECT_EQ(busySets(), 10);
    EXPECT_EQ(booms->getPool()[9].armature, nullptr);
    EXPECT_TRUE(booms->getPool()[9].ring2->isAnimating());
    EXPECT_EQ(boomSounds(), 10);
}

} // namespace
} // namespace gametest
