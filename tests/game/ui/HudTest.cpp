// The HUD: score growth and its events, levels with banner and achievements, star slots, the
// slow-motion line.
#include "game/GameFixture.h"

#include "render/DrawNode.h"
#include "render/Label.h"
#include "render/Sprite.h"

#include <cmath>

namespace gametest {
namespace {

// Starts a fresh game for each test and keeps pointers to its scene layer, HUD and game. Tests
// drive the HUD by sending events to the game with `game->onNotify`, or by touching the screen and
// stepping time. They then read the HUD's fields, the saved data, the recorded service calls and
// the sounds played.
class HudTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        layer = startGame();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with these
        // pointers null.
        ASSERT_NE(layer, nullptr);
        ui = layer->getUI();
        game = layer->getGame();
        // The spy is attached after the game has started, so it records nothing sent during
        // startup.
        game->attach(&spy);
        orb::stepFrames(1);
    }
    // The HUD's own events, as the game layer relays them.
    int levelUps() const { return spy.count(GameEvent::LevelUp); }
    // Lists the ids in call order with repeats kept, so comparing the whole list also catches a
    // second unlock. The method filter is needed because leaderboard calls go to the same service
    // name.
    std::vector<std::string> achievements() const {
        std::vector<std::string> names;
        for (const auto& c : services->callsTo("GooglePlay"))
            if (c.method == "ach_unlockAchievement") names.push_back(c.args.at(0).asString());
        return names;
    }

    KivGameScene* layer = nullptr;
    KivGameUI* ui = nullptr;
    KivGame* game = nullptr;
    EventSpy spy;
};

struct ScoreCase {
    const char* name;
    float before, dt;
    bool moving;
    int gameOver;
    int events; // ScoreChanged emitted
    float after;
};

// Runs `Score::update` on its own, with a bare subject and no scene, so each case is a single step
// with exact numbers.
class ScoreStep : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreStep, OneEventPerNewWholePoint) {
    const ScoreCase& c = GetParam();
    KivGameUI::Score score;
    score.total = c.before;
    score.moving = c.moving;
    KivSubject subject;
    EventSpy spy;
    subject.attach(&spy);
    score.update(c.dt, &subject);
    EXPECT_NEAR(score.total, c.after, 1e-5);
    // Fatal on a mismatch, since the checks below index the first event.
    ASSERT_EQ(int(spy.events.size()), c.events);
    if (c.events) {
        EXPECT_EQ(spy.events[0].event, GameEvent::ScoreChanged);
        EXPECT_NEAR(spy.events[0].payload["score"].double_value(), c.after, 1e-5);
        // The payload carries the total with its fraction, while the text drops it: 5.1 is sent as
        // 5.1 and shown as "5".
        EXPECT_EQ(spy.events[0].payload["score"].kind(), json98::Json::Double);
        EXPECT_EQ(score.text, std::to_string(int(c.after)));
    }
}

// At five points per second, 0.04 s adds 0.2, taking 4.9 to 5.1 past a whole point, which gives
// one event. From 5.1, 0.1 s adds 0.5 and reaches 5.6, still within the same point, so nothing is
// sent.
INSTANTIATE_TEST_SUITE_P(Totals, ScoreStep,
                         ::testing::Values(ScoreCase{"CrossesFive", 4.9f, 0.04f, true, 0, 1, 5.1f},
                                           ScoreCase{"StaysAboveFive", 5.1f, 0.1f, true, 0, 0,
                                                     5.6f},
                                           ScoreCase{"Stopped", 4.9f, 0.04f, false, 0, 0, 4.9f},
                                           ScoreCase{"FromZero", 0.0f, 0.2f, true, 0, 1, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, ScoreGrowsFivePointsPerSecondWhileTheShipMoves) {
    orb::touchBegan(orb::Vec2(50, 300));
    orb::stepSeconds(2.0);
    EXPECT_NEAR(ui->score.total, 10.0f, 0.01f);
    const int changes = spy.count(GameEvent::ScoreChanged);
    // Compared with the truncated total rather than 10, because float rounding may leave the total
    // just under 10 with the tenth event still to come.
    EXPECT_EQ(changes, int(ui->score.total));
    int expectWhole = 1;
    for (const auto& e : spy.events) {
        if (e.event != GameEvent::ScoreChanged) continue;
        // The whole parts must run 1, 2, 3 and so on, so a skipped or repeated point fails here.
        EXPECT_EQ(e.payload["score"].int_value(), expectWhole++);
    }
    orb::touchEnded(orb::Vec2(50, 300));
    const float stoppedAt = ui->score.total;
    orb::stepSeconds(1.0);
    EXPECT_FLOAT_EQ(ui->score.total, stoppedAt);
    // The label is null when its font was not generated; the checks on the total still hold
    // without it.
    if (ui->score.label) {
        EXPECT_EQ(ui->score.label->getString(), std::to_string(int(stoppedAt)));
    }
}

TEST_F(HudTest, NoScoreOnceTheGameIsOver) {
    orb::touchBegan(orb::Vec2(50, 300));
    // The touch stays down, so it is the end of the game, not a stopped ship, that keeps the total
    // at zero.
    ui->onNotify(GameEvent::GameEnd, json98::Json(0));
    EXPECT_EQ(ui->gameOver, 1);
    orb::stepSeconds(1.0);
    EXPECT_FLOAT_EQ(ui->score.total, 0.0f);
}

TEST_F(HudTest, SlowMotionSlowsTheScoreWithGameTime) {
    orb::Director::getInstance()->getScheduler()->setTimeScale(0.5f);
    orb::touchBegan(orb::Vec2(50, 300));
    orb::stepSeconds(2.0);
    // Two real seconds at half speed are one second of game time, hence 5 points instead of 10.
    EXPECT_NEAR(ui->score.total, 5.0f, 0.01f);
}

TEST_F(HudTest, LevelsRiseOnTheFirstFourthAndSeventhFinishedAbility) {
    const int expectedLevel[] = {1, 1, 1, 2, 2, 2, 3};
    int ups = 0;
    for (int i = 0; i < 7; ++i) {
        game->onNotify(GameEvent::AbilityEnd, json98::Json(0));
        EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, expectedLevel[i])
            << "after ability " << i + 1;
        // Abilities 1, 4 and 7 have index 0, 3 and 6. The first one already brings up level 1, so
        // the banner starts at "LEVEL 1".
        const bool rose = i % 3 == 0;
        ups += rose ? 1 : 0;
        EXPECT_EQ(levelUps(), ups) << "after ability " << i + 1;
        if (rose) {
            EXPECT_EQ(ui->level.text, "LEVEL " + std::to_string(expectedLevel[i]));
        }
    }
    EXPECT_EQ(ui->level.finishedAbilities, 7);
    orb::stepFrames(1);
    // All seven abilities arrive without a frame between them, and each rise must still play its
    // own sound.
    EXPECT_EQ(playsOf("sounds/next_level.ogg"), 3);
}

TEST_F(HudTest, BannerFadesInHoldsAndHides) {
    ASSERT_NE(ui->level.label, nullptr) << "the banner font was not generated (assets/fonts)";
    orb::Label* banner = ui->level.label;
    game->onNotify(GameEvent::AbilityEnd, json98::Json(0));
    EXPECT_EQ(banner->getString(), "LEVEL 1");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->getOpacity(), 0);
    // The first frame after the event only starts the actions; the second advances them.
    orb::stepFrames(2);
    EXPECT_GT(banner->getScaleX(), 1.5f); // starts stretched
    EXPECT_GT(banner->getLetterSpacing(), 100.0f);
    orb::stepSeconds(1.0);
    EXPECT_EQ(banner->getOpacity(), 200);
    EXPECT_NEAR(banner->getScaleX(), 1.0f, 1e-4);
    EXPECT_NEAR(banner->getLetterSpacing(), 0.0f, 1e-2);
    // Only the width is stretched; the height scale ends at 1 as well.
    EXPECT_FLOAT_EQ(banner->getScaleY(), 1.0f);
    orb::stepSeconds(1.3);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getOpacity(), 0);
}

TEST_F(HudTest, AchievementsUnlockOnceAtLevelsThreeFiveTenThirteenFifteen) {
    // Level n comes with ability 3n - 2, so 51 abilities end at level 17, reached with the 49th.
    // Levels 16 and 17 lie past the last achievement and must add nothing to the list.
    for (int i = 0; i < 3 * 17; ++i)
        game->onNotify(GameEvent::AbilityEnd, json98::Json(0));
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, 17);
    const std::vector<std::string> want = {"level_3", "level_5", "level_10", "level_13",
                                           "level_15"};
    EXPECT_EQ(achievements(), want);
}

TEST_F(HudTest, StarSlotsShowTheFirstTwoAndTintToTheSavedCount) {
    ASSERT_EQ(ui->stars.slots.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ui->stars.slots[i]->isVisible(), i < 2) << "slot " << i;
        EXPECT_FALSE(ui->stars.filled[i]);
        EXPECT_EQ(ui->stars.slots[i]->getColor(), orb::Color3B::BLACK);
        EXPECT_FLOAT_EQ(ui->stars.slotPositions[i].x, 25.2f + i * 21.6f);
        EXPECT_FLOAT_EQ(ui->stars.slotPositions[i].y, 640.0f - 25.2f);
    }
    game->onNotify(GameEvent::StarCollected, json98::Json(0));
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getSaved().get("CNT_STARS").asInt(), 1);
    EXPECT_TRUE(ui->stars.filled[0]);
    // The saved count and the filled flag change at once, but the tint is animated and needs time
    // to reach white.
    orb::stepSeconds(0.4);
    EXPECT_EQ(ui->stars.slots[0]->getColor(), orb::Color3B::WHITE);
    EXPECT_EQ(ui->stars.slots[1]->getColor(), orb::Color3B::BLACK);
    game->onNotify(GameEvent::StarCollected, json98::Json(0));
    game->onNotify(GameEvent::StarCollected, json98::Json(0)); // already full
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getSaved().get("CNT_STARS").asInt(), 2);
    orb::stepFrames(1);
    EXPECT_EQ(playsOf("sounds/star.ogg"), 3); // the sound plays even when full
}

TEST_F(HudTest, SlotsStartFilledFromTheSavedStars) {
    // SetUp's game read the saved stars before this test could set them, so a second game is
    // started. From here on `next` must be used, as `layer`, `ui` and `game` belong to the first
    // one.
    orb::Director::getInstance()->reset();
    Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(1));
    KivGameScene* next = startGame();
    EXPECT_TRUE(next->getUI()->stars.filled[0]);
    EXPECT_FALSE(next->getUI()->stars.filled[1]);
    EXPECT_EQ(next->getUI()->stars.slots[0]->getColor(), orb::Color3B::WHITE);
}

TEST_F(HudTest, SlowMotionLineDrainsAndRestartsFull) {
    orb::DrawNode* line = ui->lineSlow.drawNode;
    ASSERT_NE(line, nullptr);
    json98::Json slow;
    slow["dt"] = json98::Json(7.0);
    game->onNotify(GameEvent::SlowMotionStarted, slow);
    orb::stepSeconds(3.0);
    EXPECT_GT(line->getTriangleCount(), 0u);
    game->onNotify(GameEvent::SlowMotionStarted, slow); // restarts full
    // The first line would have ended 4 s after the restart (7 - 3). Triangles still present at 6
    // s show that the second run replaced it, and 1.2 s later, at 7.2 s, it has to be empty.
    orb::stepSeconds(6.0);
    EXPECT_GT(line->getTriangleCount(), 0u) << "the second line must run its full 7 s";
    orb::stepSeconds(1.2);
    EXPECT_EQ(line->getTriangleCount(), 0u);
}

TEST_F(HudTest, HudEventsOtherThanScoreCarryZero) {
    game->onNotify(GameEvent::AbilityEnd, json98::Json(0));
    // Without at least one LevelUp the loop below would pass having checked nothing.
    ASSERT_GE(levelUps(), 1);
    for (const auto& e : spy.events) {
        if (e.event == GameEvent::LevelUp) {
            EXPECT_EQ(e.payload.int_value(), 0);
        }
    }
}

TEST_F(HudTest, HideFadesTheWholeHud) {
    ui->hideUIGame();
    orb::stepSeconds(0.4);
    EXPECT_EQ(ui->uiNode->getOpacity(), 0);
    // The fade changes only the parent node's opacity, so the children fade with it only while
    // cascading is on.
    EXPECT_TRUE(ui->uiNode->isCascadeOpacityEnabled());
}

} // namespace
} // namespace gametest
