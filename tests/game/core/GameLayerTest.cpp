// The game layer: arena geometry, touch and key rules, motion events, the ship's fate and the
// hub's relay.
#include "arena/KivBg.h"
#include "arena/KivBooms.h"
#include "arena/KivBullets.h"
#include "arena/KivSurprise.h"
#include "arena/Pancake.h"
#include "boss/KivBoss.h"
#include "core/KivGameSceneEffect.h"
#include "game/GameFixture.h"

#include "render/MotionStreak.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"

namespace gametest {
namespace {

class GameLayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = startGame();
        ASSERT_NE(layer, nullptr);
        game = layer->getGame();
        hero = game->getHero();
        game->attach(&spy);
        orb::stepFrames(1);
    }
    KivGameScene* layer = nullptr;
    KivGame* game = nullptr;
    KivHero* hero = nullptr;
    EventSpy spy;
};

TEST_F(GameLayerTest, ArenaSitsATenthOfWAboveTheMiddle) {
    EXPECT_FLOAT_EQ(game->getOrbitRadius(), 162.0f);
    EXPECT_FLOAT_EQ(game->getOrbitCenter().x, 180.0f);
    EXPECT_FLOAT_EQ(game->getOrbitCenter().y, 356.0f);
    EXPECT_EQ(hero->getLocalZOrder(), KivGame::kZHero);
    ASSERT_NE(hero->getStreak(), nullptr);
    EXPECT_EQ(hero->getStreak()->getParent(), game);
    EXPECT_EQ(hero->getStreak()->getLocalZOrder(), KivGame::kZStreak);
    // Background below the shots below the streak, the bonus units above everything.
    const std::pair<orb::Node*, int> depths[] = {{game->getBackground(), KivGame::kZBackground},
                                                 {game->getBullets(), KivGame::kZBullets},
                                                 {game->getBooms(), KivGame::kZBooms},
                                                 {game->getSurprise(), KivGame::kZSurprise}};
    for (const auto& [node, z] : depths) {
        ASSERT_NE(node, nullptr) << z;
        EXPECT_EQ(node->getParent(), game) << z;
        EXPECT_EQ(node->getLocalZOrder(), z);
    }
    // The effects node: default z, added after the explosions, shaking the layer itself.
    ASSERT_NE(game->getEffects(), nullptr);
    EXPECT_EQ(game->getEffects()->getParent(), game);
    EXPECT_EQ(game->getEffects()->getLocalZOrder(), 0);
    EXPECT_GT(game->getEffects()->getOrderOfArrival(), game->getBooms()->getOrderOfArrival());
    EXPECT_EQ(game->getEffects()->getTarget(), game);
    EXPECT_EQ(game->getLocalZOrder(), 0);
    EXPECT_EQ(layer->getUI()->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(orb::Director::getInstance()->getScheduler()->getTimeScale(), 1.0f);
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, 0);
}

TEST_F(GameLayerTest, ObserverListsAreWiredInOrder) {
    // game layer → background, scene effects, bonus units, scene, HUD, then this test's spy;
    // effects → game; bonus units → game; HUD → scene, game.
    ASSERT_EQ(game->observers.size(), 6u);
    EXPECT_EQ(game->observers[0], static_cast<KivObserver*>(game->getBackground()));
    EXPECT_EQ(game->observers[1], static_cast<KivObserver*>(game->getEffects()));
    EXPECT_EQ(game->observers[2], static_cast<KivObserver*>(game->getSurprise()));
    EXPECT_EQ(game->observers[3], static_cast<KivObserver*>(layer));
    EXPECT_EQ(game->observers[4], static_cast<KivObserver*>(layer->getUI()));
    ASSERT_EQ(game->getSurprise()->observers.size(), 1u);
    EXPECT_EQ(game->getSurprise()->observers[0], static_cast<KivObserver*>(game));
    ASSERT_EQ(game->getEffects()->observers.size(), 1u);
    EXPECT_EQ(game->getEffects()->observers[0], static_cast<KivObserver*>(game));
    ASSERT_EQ(layer->getUI()->observers.size(), 2u);
    EXPECT_EQ(layer->getUI()->observers[0], static_cast<KivObserver*>(layer));
    EXPECT_EQ(layer->getUI()->observers[1], static_cast<KivObserver*>(game));
}

struct TouchCase {
    const char* name;
    float frameW, frameH; // screen pixels
    float x;              // design-space touch x
    KivHero::State expected;
};

class TouchSplit : public GameTest, public ::testing::WithParamInterface<TouchCase> {};

// The split is the middle of the visible area. On a screen narrower than 9:16 the visible area
// starts right of x = 0; the old rule (half the visible width alone) would steer x = 160 right.
TEST_P(TouchSplit, TouchSideSetsTheDirection) {
    const TouchCase& c = GetParam();
    orb::Director::getInstance()->setFrameSize(c.frameW, c.frameH);
    KivGameScene* layer = startGame();
    orb::stepFrames(1);
    orb::touchBegan(orb::Vec2(c.x, 300));
    EXPECT_EQ(layer->getGame()->getHero()->getState(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TouchSplit,
    ::testing::Values(
        TouchCase{"NineSixteenLeft", 360, 640, 179.9f, KivHero::State::Left},
        TouchCase{"NineSixteenExactHalfIsRight", 360, 640, 180.0f, KivHero::State::Right},
        TouchCase{"NineSixteenRight", 1080, 1920, 300.0f, KivHero::State::Right},
        // 1080 × 2400: visible width 288 from x = 36, the middle stays at 180.
        TouchCase{"NarrowLeftOfMiddle", 1080, 2400, 160.0f, KivHero::State::Left},
        TouchCase{"NarrowEdgeLeft", 1080, 2400, 37.0f, KivHero::State::Left},
        TouchCase{"NarrowExactMiddleIsRight", 1080, 2400, 180.0f, KivHero::State::Right},
        TouchCase{"NarrowRight", 1080, 2400, 200.0f, KivHero::State::Right}),
    [](const auto& info) { return std::string(info.param.name); });

// Two fingers landing in one event: the first of the event steers, whatever the second does.
TEST_F(GameLayerTest, TheFirstTouchOfAnEventDecides) {
    struct Row {
        float firstX, secondX;
        KivHero::State expected;
    } rows[] = {{50, 300, KivHero::State::Left}, {300, 50, KivHero::State::Right}};
    auto* events = orb::Director::getInstance()->getEventDispatcher();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.firstX);
        const orb::EventDispatcher::TouchPoint both[] = {{0, {r.firstX, 300}},
                                                         {1, {r.secondX, 300}}};
        events->dispatchTouches(orb::EventTouch::Code::Began, both, 2);
        EXPECT_EQ(hero->getState(), r.expected);
        events->dispatchTouches(orb::EventTouch::Code::Moved, both, 2);
        EXPECT_EQ(hero->getState(), r.expected);
        events->dispatchTouches(orb::EventTouch::Code::Ended, both, 2);
        EXPECT_EQ(hero->getState(), KivHero::State::Stop);
    }
}

TEST_F(GameLayerTest, ACancelledTouchStopsTheShipLikeALift) {
    orb::touchBegan(orb::Vec2(300, 300), 0);
    ASSERT_EQ(hero->getState(), KivHero::State::Right);
    orb::Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(0, {300, 300});
    EXPECT_EQ(hero->getState(), KivHero::State::Stop);
}

// Keys, fingers and pad directions held together: the ship follows the most recent one still
// down (a finger by the half it is on now) and stops only when none is; a rolling player never
// sees the ship stop. A key held by the keyboard and a pad at once is down until both let go.
TEST_F(GameLayerTest, TheLatestInputStillHeldSteers) {
    enum class Do { KeyDown, KeyUp, TouchDown, TouchSlide, TouchUp };
    using K = orb::KeyCode;
    using S = KivHero::State;
    const struct Step {
        Do what;
        K key;   // keys
        int id;  // fingers
        float x; // fingers
        S after;
        const char* why;
    } steps[] = {
        {Do::TouchDown, K::None, 0, 50, S::Left, "a finger on the left half"},
        {Do::TouchSlide, K::None, 0, 300, S::Right, "slid across the middle"},
        {Do::TouchDown, K::None, 1, 40, S::Left, "a second finger, on the left"},
        {Do::TouchUp, K::None, 1, 40, S::Right, "the first finger still holds the right"},
        {Do::KeyDown, K::LeftArrow, 0, 0, S::Left, "an arrow over a finger"},
        {Do::KeyDown, K::Space, 0, 0, S::Left, "other keys do nothing pressed"},
        {Do::KeyUp, K::Space, 0, 0, S::Left, "nor let go"},
        {Do::KeyUp, K::RightArrow, 0, 0, S::Left, "an arrow that was not down"},
        {Do::KeyUp, K::LeftArrow, 0, 0, S::Right, "back to the finger"},
        {Do::TouchUp, K::None, 0, 300, S::Stop, "nothing held"},
        {Do::KeyDown, K::LeftArrow, 0, 0, S::Left, "rolling: left"},
        {Do::KeyDown, K::RightArrow, 0, 0, S::Right, "right over it"},
        {Do::KeyUp, K::LeftArrow, 0, 0, S::Right, "left let go, right still held"},
        {Do::KeyDown, K::LeftArrow, 0, 0, S::Left, "and back"},
        {Do::KeyUp, K::RightArrow, 0, 0, S::Left, "right let go"},
        {Do::KeyDown, K::LeftArrow, 0, 0, S::Left, "the pad's left as well"},
        {Do::KeyUp, K::LeftArrow, 0, 0, S::Left, "the keyboard lets go, the pad holds"},
        {Do::KeyUp, K::LeftArrow, 0, 0, S::Stop, "both let go"},
    };
    for (const Step& s : steps) {
        const int stopsBefore = spy.count(GameEvent::HeroStopped);
        switch (s.what) {
        case Do::KeyDown: orb::keyPressed(s.key); break;
        case Do::KeyUp: orb::keyReleased(s.key); break;
        case Do::TouchDown: orb::touchBegan(orb::Vec2(s.x, 300), s.id); break;
        case Do::TouchSlide: orb::touchMoved(orb::Vec2(s.x, 300), s.id); break;
        case Do::TouchUp: orb::touchEnded(orb::Vec2(s.x, 300), s.id); break;
        }
        EXPECT_EQ(hero->getState(), s.after) << s.why;
        EXPECT_EQ(spy.count(GameEvent::HeroStopped) - stopsBefore, s.after == S::Stop ? 1 : 0)
            << s.why;
    }
}

TEST_F(GameLayerTest, MotionChangesAreAnnouncedMovingThenStopped) {
    orb::touchBegan(orb::Vec2(50, 300));
    orb::touchMoved(orb::Vec2(60, 300));
    orb::touchEnded(orb::Vec2(60, 300));
    ASSERT_EQ(spy.events.size(), 3u);
    EXPECT_EQ(spy.events[0].event, GameEvent::HeroMoving);
    EXPECT_EQ(spy.events[1].event, GameEvent::HeroMoving);
    EXPECT_EQ(spy.events[2].event, GameEvent::HeroStopped);
    for (const auto& e : spy.events) {
        EXPECT_EQ(e.payload.kind(), json98::Json::Int);
        EXPECT_EQ(e.payload.int_value(), 0);
    }
}

TEST_F(GameLayerTest, ShipOrbitsWhileHeldOnceBlinkedIn) {
    orb::stepSeconds(1.6); // the blink-in is over
    ASSERT_TRUE(hero->isActive());
    const double start = hero->getOrbitAngleDeg();
    orb::touchBegan(orb::Vec2(50, 300));
    orb::stepSeconds(1.0);
    EXPECT_NEAR(hero->getOrbitAngleDeg(), start + 100.0, 1e-2);
    orb::touchEnded(orb::Vec2(50, 300));
    orb::stepSeconds(0.5);
    EXPECT_NEAR(hero->getOrbitAngleDeg(), start + 100.0, 1e-2);
}

// Steering while the ship blinks in: in every frame the ship is not drawn its trail is not drawn
// either, and once the ship stays the trail it left behind is there.
TEST_F(GameLayerTest, NoTrailIsDrawnWhileTheBlinkingShipIsHidden) {
    orb::keyPressed(orb::KeyCode::LeftArrow);
    int hiddenFrames = 0;
    while (!hero->isActive()) {
        orb::stepFrames(1);
        if (hero->isVisible()) continue;
        ++hiddenFrames;
        EXPECT_FALSE(hero->getStreak()->isVisible()) << "frame " << hiddenFrames;
    }
    EXPECT_GT(hiddenFrames, 20);
    orb::stepFrames(2);
    EXPECT_TRUE(hero->getStreak()->isVisible());
    EXPECT_GT(dynamic_cast<orb::MotionStreak*>(hero->getStreak())->getPointCount(), 1u);
}

TEST_F(GameLayerTest, EveryEventIsRelayedOnceAfterTheReaction) {
    for (int e = 0; e < kGameEventCount; ++e) {
        const auto event = static_cast<GameEvent>(e);
        if (event == GameEvent::GameReplay || event == GameEvent::HeroHit ||
            event == GameEvent::GameEnd || event == GameEvent::HeroRevive)
            continue; // those change the game; covered below
        spy.events.clear();
        json98::Json payload;
        payload["x"] = json98::Json(1.5);
        game->onNotify(event, payload);
        // The HUD may answer inside the reaction (AbilityEnd raises the level: LevelUp comes
        // first); the received event itself comes last and once.
        ASSERT_FALSE(spy.events.empty()) << gameEventName(event);
        EXPECT_EQ(spy.count(event), 1) << gameEventName(event);
        EXPECT_EQ(spy.events.back().event, event);
        EXPECT_DOUBLE_EQ(spy.events.back().payload["x"].double_value(), 1.5);
    }
}

// The relayed Boom, the kill and the end of the game each play an explosion in the lowest free
// set; only the kill's is silent ("boom_ship" plays instead), and both of the ship's fly debris.
TEST_F(GameLayerTest, BoomsKillAndEndEachPlayAnExplosion) {
    game->getBoss()->pause(); // no attack starts: only this test's explosions play
    const auto& pool = game->getBooms()->getPool();
    auto boomSounds = [&] { return playsOf("sounds/boom.ogg") + playsOf("sounds/boom_2.ogg"); };
    json98::Json boom;
    boom["x"] = json98::Json(100.0);
    boom["y"] = json98::Json(200.0);
    boom["size"] = json98::Json(1.0);
    boom["soundOn"] = json98::Json(true);
    game->onNotify(GameEvent::Boom, boom);
    EXPECT_FALSE(pool[0].free);
    EXPECT_EQ(pool[0].ring1->getPosition(), orb::Vec2(100, 200));
    EXPECT_EQ(game->getBooms()->getDebrisCount(), 0);
    EXPECT_EQ(boomSounds(), 1);
    EXPECT_EQ(spy.count(GameEvent::Boom), 1);

    orb::stepSeconds(1.6); // the first set is free again
    const orb::Vec2 ship = hero->getPosition();
    // A saved star: the HUD revives the ship, so the kill alone explodes here.
    Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(1));
    game->onNotify(GameEvent::HeroHit, json98::Json(0));
    EXPECT_FALSE(pool[0].free);
    EXPECT_EQ(pool[0].ring1->getPosition(), ship);
    EXPECT_EQ(game->getBooms()->getDebrisCount(), 1);
    EXPECT_EQ(boomSounds(), 1);
    EXPECT_EQ(playsOf("sounds/boom_ship.ogg"), 1);

    game->onNotify(GameEvent::GameEnd, json98::Json(0));
    EXPECT_FALSE(pool[1].free);
    EXPECT_EQ(pool[1].ring1->getPosition(), ship);
    EXPECT_EQ(game->getBooms()->getDebrisCount(), 2);
    EXPECT_EQ(boomSounds(), 2);
}

// The boss sits on the orbit centre under the ship, takes its stage from the score and stops
// with the game.
TEST_F(GameLayerTest, BossFollowsTheScoreAndStopsWithTheGame) {
    KivBoss* boss = game->getBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getParent(), game);
    EXPECT_EQ(boss->getPosition(), game->getOrbitCenter());
    EXPECT_EQ(boss->getLocalZOrder(), KivGame::kZBoss);
    EXPECT_FALSE(boss->isStopped());
    EXPECT_EQ(boss->getStage(), 0);
    json98::Json score;
    score["score"] = json98::Json(50.9); // read truncated
    game->onNotify(GameEvent::ScoreChanged, score);
    EXPECT_EQ(boss->getStage(), 1);
    game->onNotify(GameEvent::GameEnd, json98::Json(0));
    EXPECT_TRUE(boss->isStopped());
}

TEST_F(GameLayerTest, HitKillsTheShipAnnouncesItThenRelaysTheHit) {
    orb::stepSeconds(1.6);
    hero->setState(KivHero::State::Left);
    spy.events.clear(); // the boss's first attacks have come and gone by now
    game->onNotify(GameEvent::HeroHit, json98::Json(0));
    // The kill is emitted inside the reaction; the HUD's answer to it (no star: the end of the
    // game) comes back through this layer before the spy, last in line, hears the kill; the
    // relay of the hit comes after.
    ASSERT_EQ(spy.events.size(), 3u);
    EXPECT_EQ(spy.events[0].event, GameEvent::GameEnd);
    EXPECT_EQ(spy.events[1].event, GameEvent::HeroKilled);
    EXPECT_EQ(spy.events[2].event, GameEvent::HeroHit);
    EXPECT_FALSE(hero->isVisible());
    EXPECT_FALSE(hero->isActive());
    orb::stepFrames(1);
    EXPECT_EQ(playsOf("sounds/boom_ship.ogg"), 1);
}

TEST_F(GameLayerTest, KillThenReviveInOneFrameKeepsTheShipMovingAndBlinking) {
    orb::stepSeconds(1.6);
    orb::touchBegan(orb::Vec2(300, 300));
    game->onNotify(GameEvent::HeroHit, json98::Json(0));
    game->onNotify(GameEvent::HeroRevive, json98::Json(0));
    orb::stepSeconds(0.2);
    EXPECT_FALSE(hero->isPaused());
    EXPECT_EQ(hero->getState(), KivHero::State::Right);
    EXPECT_FALSE(hero->isActive());
    orb::stepSeconds(1.5);
    EXPECT_TRUE(hero->isActive());
    EXPECT_TRUE(hero->isVisible());
}

TEST_F(GameLayerTest, KillThenGameEndLeavesTheShipHiddenAndFrozen) {
    orb::stepSeconds(1.6);
    game->onNotify(GameEvent::HeroHit, json98::Json(0));
    game->onNotify(GameEvent::GameEnd, json98::Json(0));
    orb::stepSeconds(2.0);
    EXPECT_FALSE(hero->isVisible());
    EXPECT_FALSE(hero->isActive());
    EXPECT_TRUE(hero->isPaused());
}

TEST_F(GameLayerTest, ShipBoomPayloadCarriesTheShipPositionAndSparkColour) {
    const json98::Json boom = game->shipBoomPayload(true);
    EXPECT_DOUBLE_EQ(boom["x"].double_value(), hero->getPositionX());
    EXPECT_DOUBLE_EQ(boom["y"].double_value(), hero->getPositionY());
    EXPECT_DOUBLE_EQ(boom["size"].double_value(), 1.1);
    EXPECT_TRUE(boom["soundOn"].bool_value());
    EXPECT_FALSE(game->shipBoomPayload(false)["soundOn"].bool_value());
    EXPECT_TRUE(boom["psDetailOn"].bool_value());
    EXPECT_EQ(boom["psDetailColor.r"].int_value(), 230);
    EXPECT_EQ(boom["psDetailColor.g"].int_value(), 255);
    EXPECT_EQ(boom["psDetailColor.b"].int_value(), 255);
}

TEST_F(GameLayerTest, EachGameOfASeededRunDrawsItsOwnStreamAndTheRunReplays) {
    Kiv::GameSetup run;
    run.seeds.setFixed(42);
    auto a = KivGame::create(run);
    const long firstOfA = lrand48();
    EXPECT_EQ(run.seeds.last(), 42);
    auto b = KivGame::create(run);
    const long firstOfB = lrand48();
    EXPECT_EQ(run.seeds.last(), 43);
    // A long seeded run would otherwise play one game over and over.
    EXPECT_NE(firstOfB, firstOfA);

    run.seeds.setFixed(42); // the same run again
    auto a2 = KivGame::create(run);
    EXPECT_EQ(lrand48(), firstOfA);
    auto b2 = KivGame::create(run);
    EXPECT_EQ(lrand48(), firstOfB);
}

} // namespace
} // namespace gametest
