// The background: the starfield already full at the first frame and falling at its three
// speeds, slowed by slow motion and rushed by the level-up warp on its private clock, the tints,
// the end of a game freezing the warp, the gradient covering every frame shape, and the private
// clock taken off the main one when the background goes.
#include "arena/KivBg.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "render/LayerColor.h"
#include "render/ParticleSystem.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"

#include <cmath>

namespace gametest {
namespace {

// World position of particle i of a system (free particles keep their emission frame).
orb::Vec2 worldOf(const orb::ParticleSystem* ps, int i) {
    const orb::Particle& p = ps->getEmitter().particles()[i];
    return p.frame.apply(p.pos);
}

class BgTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        scene = orb::Scene::create();
        bg = KivBg::create();
        ASSERT_TRUE(bg);
        scene->addChild(bg.get());
        runOnly(scene.get());
        orb::stepFrames(1);
    }
    float warp() const { return bg->getPrivateScheduler()->getTimeScale(); }
    // How far one star of layer `i` falls over `frames` frames. Stars fall straight down, so
    // the star is found again by its x (the pool's order changes when another star dies).
    float fallOver(int i, int frames) {
        const orb::ParticleSystem* ps = bg->getStarLayer(i);
        const orb::Vec2 before = worldOf(ps, 0);
        orb::stepFrames(frames);
        for (int k = 0; k < ps->getParticleCount(); ++k) {
            const orb::Vec2 now = worldOf(ps, k);
            if (std::abs(now.x - before.x) < 1e-3f) return before.y - now.y;
        }
        ADD_FAILURE() << "the star of layer " << i << " is gone";
        return 0;
    }

    orb::RefPtr<orb::Scene> scene;
    orb::RefPtr<KivBg> bg;
};

TEST_F(BgTest, TheScreenIsFullOfStarsAtTheFirstFrameInThreeLayers) {
    // Ten minutes of pre-warm at 0.35 stars a second: the far layer (800 s lives) still grows,
    // the others (400 s, 240 s) are at their steady counts.
    const int expected[] = {210, 140, 84};
    for (int i = 0; i < 3; ++i) {
        const orb::ParticleSystem* ps = bg->getStarLayer(i);
        EXPECT_NEAR(ps->getParticleCount(), expected[i], 2) << "layer " << i;
        EXPECT_TRUE(ps->isBlendAdditive());
        // Spread over the whole screen, top to bottom.
        int thirds[3] = {0, 0, 0};
        for (int k = 0; k < ps->getParticleCount(); ++k) {
            const orb::Vec2 w = worldOf(ps, k);
            if (w.x < 0 || w.x > 360 || w.y < 0 || w.y >= 640) continue;
            ++thirds[int(w.y / (640.0f / 3))];
        }
        for (int t = 0; t < 3; ++t)
            EXPECT_GE(thirds[t], 5) << "layer " << i << ", third " << t;
    }
    EXPECT_EQ(bg->getStreaks()->getParticleCount(), 0);
    EXPECT_FALSE(bg->getStreaks()->isActive()) << "streaks wait for a level-up";
}

// Far, middle and near stars fall 3, 6 and 10 units a second of game time; slow motion (the
// global scale) slows them, the private warp scale speeds them.
struct FallCase {
    const char* name;
    float globalScale;
};

class BgFall : public BgTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(BgFall, LayersFallAtTheirSpeedsInGameTime) {
    orb::Director::getInstance()->getScheduler()->setTimeScale(GetParam().globalScale);
    const float speeds[] = {3, 6, 10};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(fallOver(i, 60), speeds[i] * GetParam().globalScale, 0.02f) << "layer " << i;
}

INSTANTIATE_TEST_SUITE_P(Scales, BgFall,
                         ::testing::Values(FallCase{"Normal", 1.0f}, FallCase{"SlowMotion", 0.65f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BgTest, LevelUpWarpsToFiftyTimesAndBackWithStreaksForTwoSeconds) {
    // Told between frames, the warp first advances in the second frame after: frame 35 is
    // 0.56 s into it, frame 104 is 1.72 s.
    bg->onNotify(GameEvent::LevelUp, json98::Json(0));
    EXPECT_TRUE(bg->getStreaks()->isActive());
    orb::stepFrames(18); // half way up, sine-in: well below half the height
    EXPECT_GT(warp(), 1.0f);
    EXPECT_LT(warp(), 25.0f);
    orb::stepFrames(16);
    EXPECT_LT(warp(), 50.0f) << "0.55 s in";
    orb::stepFrames(1);
    EXPECT_FLOAT_EQ(warp(), 50.0f) << "0.56 s in";
    EXPECT_NEAR(fallOver(2, 6), 50 * 10 * 0.1f, 0.1f) << "near stars at 50× their speed";
    orb::stepFrames(29); // 1.07 s: still held
    EXPECT_FLOAT_EQ(warp(), 50.0f);
    EXPECT_GT(bg->getStreaks()->getParticleCount(), 0);
    orb::stepFrames(33); // 1.62 s: on the way down
    EXPECT_GT(warp(), 1.0f);
    orb::stepFrames(6); // 1.72 s
    EXPECT_FLOAT_EQ(warp(), 1.0f);
    EXPECT_NEAR(fallOver(2, 60), 10.0f, 0.02f);
    orb::stepFrames(31); // 2.75 s
    EXPECT_FALSE(bg->getStreaks()->isActive()) << "no new streaks from 2.24 s";
    EXPECT_GT(bg->getStreaks()->getParticleCount(), 0) << "the live ones run out by themselves";
}

TEST_F(BgTest, LevelUpTintsTheTopAndReturnsItToTheBase) {
    bg->onNotify(GameEvent::LevelUp, json98::Json(0));
    orb::stepFrames(52); // 0.85 s: the tint is at its colour, just turning back
    const orb::Color3B top = bg->getGradient()->getStartColor();
    EXPECT_NEAR(top.r, 2, 1);
    EXPECT_NEAR(top.g, 192, 2);
    EXPECT_NEAR(top.b, 166, 2);
    orb::stepFrames(120); // 2.85 s
    EXPECT_EQ(bg->getGradient()->getStartColor(), bg->baseTopColor);
    EXPECT_EQ(bg->getGradient()->getEndColor(), bg->baseBottomColor) << "the bottom is untouched";
}

TEST_F(BgTest, SlowMotionGlowsTheBottomMagentaAndASecondOneRestartsFromTheBase) {
    json98::Json payload;
    payload["dt"] = json98::Json(7.0);
    bg->onNotify(GameEvent::SlowMotionStarted, payload);
    orb::stepSeconds(1.5); // past the 1.4 s ramp
    EXPECT_EQ(bg->getGradient()->getEndColor(), orb::Color3B(153, 20, 76));
    bg->onNotify(GameEvent::SlowMotionStarted, payload);
    orb::stepFrames(2);
    const orb::Color3B c = bg->getGradient()->getEndColor();
    EXPECT_LT(c.r, 20) << "back near the base colour, ramping up again";
    orb::stepSeconds(7.1);
    EXPECT_EQ(bg->getGradient()->getEndColor(), bg->baseBottomColor) << "over with the second";
    EXPECT_EQ(bg->getGradient()->getStartColor(), bg->baseTopColor);
}

TEST_F(BgTest, GameEndDuringAWarpFreezesThePrivateScaleAndTheColours) {
    bg->onNotify(GameEvent::LevelUp, json98::Json(0));
    orb::stepFrames(20);
    const float frozen = warp();
    ASSERT_GT(frozen, 1.0f);
    ASSERT_LT(frozen, 50.0f);
    const orb::Color3B top = bg->getGradient()->getStartColor();
    bg->onNotify(GameEvent::GameEnd, json98::Json(0));
    orb::stepSeconds(5.0);
    EXPECT_FLOAT_EQ(warp(), frozen);
    EXPECT_EQ(bg->getGradient()->getStartColor(), top);
    EXPECT_GT(fallOver(0, 60), 3.0f * frozen * 0.99f) << "the stars keep falling, warped";
}

TEST_F(BgTest, OtherEventsChangeNothing) {
    for (GameEvent e : {GameEvent::HeroHit, GameEvent::HeroKilled, GameEvent::Boom,
                        GameEvent::StarCollected, GameEvent::SlowMotionCollected}) {
        bg->onNotify(e, json98::Json(0));
    }
    EXPECT_EQ(bg->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bg->getGradient()->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(bg->getStreaks()->isActive());
}

TEST_F(BgTest, ThePrivateClockLeavesTheMainOneWithTheBackground) {
    orb::RefPtr<orb::Scheduler> clock = bg->getPrivateScheduler();
    int ticks = 0;
    clock->scheduleHook([&ticks](float) { ++ticks; }, 0, "test");
    orb::stepFrames(3);
    EXPECT_EQ(ticks, 3);
    bg->removeFromParent();
    bg = nullptr;
    orb::stepFrames(3);
    EXPECT_EQ(ticks, 3) << "nothing advances a clock whose background is gone";
}

// The gradient overhangs the visible area on every side, whatever the frame's shape (the
// design's no-border policy crops a 3:4 or a 9:21 frame, moving the visible origin).
struct FrameCase {
    const char* name;
    float w, h;
};

class BgFrames : public GameTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(BgFrames, GradientCoversTheVisibleAreaWithMargin) {
    orb::Director* d = orb::Director::getInstance();
    d->setFrameSize(GetParam().w, GetParam().h);
    d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
    auto bg = KivBg::create();
    ASSERT_TRUE(bg);
    const orb::Rect box = bg->getGradient()->getBoundingBox();
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    EXPECT_LE(box.getMinX(), o.x - 0.1f * v.width);
    EXPECT_LE(box.getMinY(), o.y - 0.1f * v.height);
    EXPECT_GE(box.getMaxX(), o.x + 1.1f * v.width);
    EXPECT_GE(box.getMaxY(), o.y + 1.1f * v.height);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BgFrames,
                         ::testing::Values(FrameCase{"Design", 360, 640},
                                           FrameCase{"ThreeByFour", 480, 640},
                                           FrameCase{"NineByTwentyOne", 360, 840},
                                           FrameCase{"Phone", 1080, 2340}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gametest
