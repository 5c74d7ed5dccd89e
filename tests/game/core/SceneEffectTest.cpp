// The scene effects inside a running game: the shake of the game layer (its draws, its length,
// its exact return to the origin, replacement) and slow motion (ramps, hold, restart, the end of
// the game), all reached through the game layer's relay.
#include "boss/KivBoss.h"
#include "core/KivGameSceneEffect.h"
#include "core/KivHero.h"
#include "game/GameFixture.h"
#include "support/CaptureRenderer.h"

#include "render/MotionStreak.h"
#include "scene/Action.h"

#include <cmath>
#include <cstdlib>

namespace gametest {
namespace {

// The n-th value (from 0) of a fresh lrand48 stream seeded with `seed`.
long drawAt(long seed, int n) {
    srand48(seed);
    long v = 0;
    for (int i = 0; i <= n; ++i)
        v = lrand48();
    return v;
}

json98::Json shake(double force, double dt) {
    json98::Json p;
    p["force"] = json98::Json(force);
    p["dt"] = json98::Json(dt);
    return p;
}

float timeScale() { return orb::Director::getInstance()->getScheduler()->getTimeScale(); }

class SceneEffectTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        KivGameScene* scene = startGame();
        ASSERT_NE(scene, nullptr);
        game = scene->getGame();
        game->attach(&spy);
        orb::stepFrames(1);
    }
    int slowEnds() const { return playsOf("sounds/slow_end.ogg"); }

    KivGame* game = nullptr;
    EventSpy spy;
};

// Seed 5: sign, a, b = the first three draws; the step-0 direction is (a, b) normalised.
TEST_F(SceneEffectTest, ShakeJumpsOutAlongItsDrawsAndEndsExactlyAtTheOrigin) {
    constexpr long kSeed = 5;
    const float sign = drawAt(kSeed, 0) % 2 == 1 ? 1.0f : -1.0f;
    const float a = float(drawAt(kSeed, 1) % 10), b = float(drawAt(kSeed, 2) % 10);
    ASSERT_GT(a + b, 0) << "pick a seed whose first step moves";
    ASSERT_NE(a, b) << "pick a seed whose a and b tell the order apart";
    srand48(kSeed);
    game->onNotify(GameEvent::Shake, shake(1.0, 0.4));
    EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 1u);

    // Step 0 moves 0.3 × A (A = 0.15 W = 54) along the direction over 0.3 × 0.4 s = 7.2
    // frames; after 7 of them (the action starts on the next frame) it is 7 / 7.2 of the way.
    orb::stepFrames(1 + 7);
    const float len = std::sqrt(a * a + b * b);
    const float reach = 16.2f * (7.0f / 7.2f);
    EXPECT_NEAR(game->getPositionX(), sign * reach * a / len, 1e-3);
    EXPECT_NEAR(game->getPositionY(), sign * reach * b / len, 1e-3);

    // 0.4 s in all (24 frames), then exactly home and no shake left.
    orb::stepFrames(16);
    EXPECT_NE(game->getPosition(), orb::Vec2(0, 0)) << "the last step is still running";
    orb::stepFrames(1);
    EXPECT_EQ(game->getPosition(), orb::Vec2(0, 0));
    EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 0u);
}

// The player's shake setting scales the distance and nothing else: the same draws, the same
// length, the same exact return home, and the game's random stream left where it would be.
TEST_F(SceneEffectTest, ShakeSettingScalesTheDistanceOnly) {
    constexpr long kSeed = 5;
    const struct {
        Kiv::Settings::Shake setting;
        float scale;
    } cases[] = {{Kiv::Settings::Shake::Off, 0.0f},
                 {Kiv::Settings::Shake::Half, 0.5f},
                 {Kiv::Settings::Shake::Full, 1.0f}};
    Kiv::Settings& settings = Kiv::GD::Shared::getInstance()->getSettings();
    orb::Vec2 full;
    long nextDraw = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Kiv::Settings::shakeName(c.setting));
        settings.setShake(c.setting);
        EXPECT_FLOAT_EQ(settings.getShakeScale(), c.scale);
        srand48(kSeed);
        game->onNotify(GameEvent::Shake, shake(1.0, 0.4));
        const long after = lrand48();
        if (nextDraw != 0) {
            EXPECT_EQ(after, nextDraw) << "the shake drew a different number";
        }
        nextDraw = after;
        orb::stepFrames(1 + 7); // inside step 0
        const orb::Vec2 at = game->getPosition();
        if (c.setting == Kiv::Settings::Shake::Full) full = at;
        if (c.setting == Kiv::Settings::Shake::Off) {
            EXPECT_EQ(at, orb::Vec2(0, 0));
        } else {
            EXPECT_GT(std::hypot(at.x, at.y), 5.0f);
        }
        orb::stepFrames(17);
        EXPECT_EQ(game->getPosition(), orb::Vec2(0, 0));
        EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 0u);
    }
    // Half went half as far as full along the same direction (the cases ran in table order).
    srand48(kSeed);
    settings.setShake(Kiv::Settings::Shake::Half);
    game->onNotify(GameEvent::Shake, shake(1.0, 0.4));
    orb::stepFrames(1 + 7);
    EXPECT_NEAR(game->getPositionX(), full.x * 0.5f, 1e-3);
    EXPECT_NEAR(game->getPositionY(), full.y * 0.5f, 1e-3);
}

TEST_F(SceneEffectTest, SecondShakeReplacesTheFirstAndStillEndsHome) {
    srand48(11);
    game->onNotify(GameEvent::Shake, shake(2.0, 0.4));
    orb::stepFrames(6);
    game->onNotify(GameEvent::Shake, shake(0.5, 0.3));
    EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 1u);
    orb::stepFrames(1 + 18); // the second shake's 0.3 s
    EXPECT_EQ(game->getPosition(), orb::Vec2(0, 0));
    EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 0u);
}

TEST_F(SceneEffectTest, ZeroDrawsLeaveTheirStepAndItsReturnInPlace) {
    // A seed whose step-0 draws (the second and third) are both 0 mod 10.
    long seed = 1;
    while (drawAt(seed, 1) % 10 != 0 || drawAt(seed, 2) % 10 != 0)
        ++seed;
    srand48(seed);
    game->onNotify(GameEvent::Shake, shake(1.0, 0.4));
    // Steps 0 and 1 take 0.6 × 0.4 s = 14.4 frames: no move in all that time.
    for (int frame = 0; frame < 15; ++frame) {
        orb::stepFrames(1);
        EXPECT_EQ(game->getPosition(), orb::Vec2(0, 0)) << "frame " << frame;
    }
    orb::stepFrames(12);
    EXPECT_EQ(game->getPosition(), orb::Vec2(0, 0));
}

TEST_F(SceneEffectTest, SlowMotionRampsHoldsAndRampsBackInGameTime) {
    game->getBoss()->pause(); // no attack ends the game during the long slow motion
    game->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
    // Announced at once, through the game layer's relay, before the pick-up itself is relayed.
    ASSERT_EQ(spy.count(GameEvent::SlowMotionStarted), 1);
    EXPECT_EQ(spy.events[0].event, GameEvent::SlowMotionStarted);
    EXPECT_DOUBLE_EQ(spy.events[0].payload["dt"].double_value(), 7.0);
    EXPECT_EQ(spy.events[0].payload["dt"].kind(), json98::Json::Double);
    EXPECT_EQ(playsOf("sounds/slow_start.ogg"), 1);

    orb::stepSeconds(1.0); // the 0.5 s ramp counts in slowed time: about 0.6 s of frames
    EXPECT_FLOAT_EQ(timeScale(), 0.65f);
    // The 7 s hold at 0.65 lasts about 10.8 s of frames.
    orb::stepSeconds(10.0);
    EXPECT_FLOAT_EQ(timeScale(), 0.65f);
    EXPECT_EQ(slowEnds(), 0);
    orb::stepSeconds(1.5);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(slowEnds(), 1);
}

TEST_F(SceneEffectTest, SecondPickUpRestartsTheRampFromOne) {
    game->getBoss()->pause(); // no attack ends the game during the long slow motion
    game->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
    orb::stepSeconds(3.0);
    ASSERT_FLOAT_EQ(timeScale(), 0.65f);
    game->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
    EXPECT_EQ(spy.count(GameEvent::SlowMotionStarted), 2);
    EXPECT_EQ(
        game->getEffects()->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagSlowMotion), 1u);
    orb::stepFrames(2); // its first step: back near 1.0, not continuing from 0.65
    EXPECT_GT(timeScale(), 0.95f);
    orb::stepSeconds(1.0);
    EXPECT_FLOAT_EQ(timeScale(), 0.65f);
    // A fresh 7 s hold from the second pick-up: still slowed when the first would have ended.
    orb::stepSeconds(9.0);
    EXPECT_FLOAT_EQ(timeScale(), 0.65f);
    EXPECT_EQ(slowEnds(), 0);
    orb::stepSeconds(3.0);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(slowEnds(), 1);
}

TEST_F(SceneEffectTest, GameEndDuringTheHoldEndsSlowMotionWithoutItsEndSound) {
    game->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
    orb::stepSeconds(3.0);
    game->onNotify(GameEvent::GameEnd, json98::Json(0));
    EXPECT_EQ(game->getEffects()->getNumberOfRunningActions(), 0u);
    orb::stepSeconds(15.0);
    EXPECT_EQ(slowEnds(), 0);
}

TEST_F(SceneEffectTest, OwnAnnouncementAndOtherEventsAreIgnored) {
    const GameEvent ignored[] = {GameEvent::SlowMotionStarted, GameEvent::Boom,
                                 GameEvent::HeroMoving, GameEvent::LevelUp};
    for (GameEvent e : ignored)
        game->getEffects()->onNotify(e, json98::Json(0));
    EXPECT_EQ(game->getEffects()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(game->getNumberOfRunningActionsByTag(KivGameSceneEffect::kTagShake), 0u);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f);
}

// A shake moves the whole game layer: the ship's trail must move with it as one block. Kept in
// screen positions while its head moved with the layer, it zigzagged.
TEST_F(SceneEffectTest, ShakeCarriesTheShipsTrailAsOneBlock) {
    KivHero* hero = game->getHero();
    auto* streak = dynamic_cast<orb::MotionStreak*>(hero->getStreak());
    ASSERT_NE(streak, nullptr);
    orb::stepSeconds(KivHero::kBlinkSec + 0.1); // a blinking ship's trail hides with it
    hero->setState(KivHero::State::Left);
    orb::stepFrames(20);
    hero->setState(KivHero::State::Stop); // no new points: only the shake moves anything now
    orbtest::CaptureRenderer renderer;
    // The trail alone, drawn as the tree draws it: under the layer's current transform.
    auto trail = [&] {
        renderer.setProjection({});
        renderer.beginFrame();
        streak->visit(&renderer, game->getNodeToWorldTransform(), 255, orb::Color3B::WHITE);
        renderer.endFrame();
        std::vector<orb::Vertex> v;
        for (const auto& b : renderer.batches)
            v.insert(v.end(), b.vertices.begin(), b.vertices.end());
        return v;
    };
    const std::vector<orb::Vertex> before = trail();
    ASSERT_GT(before.size(), 4u);

    srand48(5);
    game->onNotify(GameEvent::Shake, shake(2.2, 0.4));
    orb::stepFrames(6);
    const orb::Vec2 moved = game->getPosition();
    ASSERT_GT(moved.length(), 1.0f) << "the layer is away from home";
    const std::vector<orb::Vertex> during = trail();
    ASSERT_EQ(during.size(), before.size());
    for (size_t i = 0; i < during.size(); ++i) {
        EXPECT_NEAR(during[i].pos.x - before[i].pos.x, moved.x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(during[i].pos.y - before[i].pos.y, moved.y, 1e-3) << "vertex " << i;
    }
}

} // namespace
} // namespace gametest
