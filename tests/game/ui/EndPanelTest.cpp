// The end of a game: the revive decision on a destroyed ship, the end panel (title, score, best
// score with its count-up on a record, three buttons), the saved best score, the leaderboard and
// share actions. The ship is destroyed the real way: a HeroHit reaching the game layer.
#include "app/KivMenuMain.h"
#include "boss/KivBoss.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "platform/KivHostDesktop.h"
#include "platform/KivHostRecording.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "ui/KivToast.h"
#include "ui/MISpriteSimple.h"
#include "ui/MenuFocus.h"

namespace gametest {
namespace {

constexpr float kM = 40.0f; // W / 9
constexpr float kButtonDelaySec = 0.468f;
// An action started between two steps first advances in the second of them.
constexpr int kStartFrames = 1;

int savedInt(const char* key) {
    return Kiv::GD::Shared::getInstance()->getSaved().get(key).asInt();
}

class EndPanelTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        host = KivHostRecording::install();
    }
    void TearDown() override {
        KivHost::set(nullptr);
        GameTest::TearDown();
    }

    // A game whose player owns `stars` and whose best score is `best`.
    void start(int stars, int best) {
        auto& saved = Kiv::GD::Shared::getInstance()->getSaved();
        saved.set("CNT_STARS", orb::Value(stars));
        saved.set("SCORE", orb::Value(best));
        layer = startGame();
        ASSERT_NE(layer, nullptr);
        ui = layer->getUI();
        game = layer->getGame();
        game->attach(&spy);
        game->getBoss()->pause(); // the tests destroy the ship themselves
        orb::stepFrames(1);
    }
    void destroyShip() { game->onNotify(GameEvent::HeroHit, json98::Json(0)); }
    void tap(orb::Vec2 p) {
        orb::touchBegan(p);
        orb::touchEnded(p);
    }
    std::vector<std::string> leaderboardCalls() const {
        std::vector<std::string> out;
        for (const auto& c : services->callsTo("GooglePlay")) {
            std::string line = c.method;
            for (const auto& a : c.args)
                line += " " + a.asString();
            out.push_back(line);
        }
        return out;
    }

    KivHostRecording* host = nullptr;
    KivGameScene* layer = nullptr;
    KivGameUI* ui = nullptr;
    KivGame* game = nullptr;
    EventSpy spy;
};

TEST_F(EndPanelTest, AStarPaysForARevive) {
    const struct {
        int owned;
        GameEvent decision;
        int left;
    } rows[] = {
        {0, GameEvent::GameEnd, 0}, {1, GameEvent::HeroRevive, 0}, {2, GameEvent::HeroRevive, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE("stars owned: " + std::to_string(r.owned));
        spy.events.clear();
        start(r.owned, 0);
        destroyShip();
        EXPECT_EQ(spy.count(GameEvent::HeroKilled), 1);
        EXPECT_EQ(spy.count(r.decision), 1);
        EXPECT_EQ(spy.count(GameEvent::HeroRevive) + spy.count(GameEvent::GameEnd), 1);
        EXPECT_EQ(savedInt("CNT_STARS"), r.left);
        EXPECT_EQ(ui->endMenu.built, r.decision == GameEvent::GameEnd);
        EXPECT_EQ(ui->gameOver, r.decision == GameEvent::GameEnd ? 1 : 0);
        orb::stepSeconds(0.4);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ui->stars.filled[i], i < r.left) << "slot " << i;
            EXPECT_EQ(ui->stars.slots[i]->getColor(),
                      i < r.left ? orb::Color3B::WHITE : orb::Color3B::BLACK)
                << "slot " << i;
        }
        if (r.decision == GameEvent::HeroRevive) {
            orb::stepSeconds(1.6); // the ship blinks back in and plays on
            EXPECT_TRUE(game->getHero()->isActive());
        } else {
            EXPECT_FALSE(game->getHero()->isVisible());
        }
        orb::Director::getInstance()->reset();
    }
}

// A revive shows itself: the spent heart flies from its slot to the ship and fades there,
// "REVIVE" shows above the ship, and the star's bells ring; a game that ends shows none of it.
TEST_F(EndPanelTest, AReviveIsSeenAndHeard) {
    for (int owned : {1, 0}) {
        SCOPED_TRACE("stars owned: " + std::to_string(owned));
        start(owned, 0);
        const orb::Vec2 ship = game->getHero()->getPosition();
        const int bells = playsOf("sounds/star.ogg");
        destroyShip();
        const auto flying = [&] {
            std::vector<orb::Sprite*> out;
            for (orb::Node* n : ui->getChildren())
                if (n->getLocalZOrder() == KivGameUI::kReviveZ)
                    if (auto* s = dynamic_cast<orb::Sprite*>(n)) out.push_back(s);
            return out;
        };
        auto* word = dynamic_cast<orb::Label*>(ui->getChildByTag(Kiv::UI::kToastTag));
        if (owned == 0) {
            EXPECT_TRUE(flying().empty());
            EXPECT_EQ(word, nullptr);
            EXPECT_EQ(playsOf("sounds/star.ogg"), bells);
            orb::Director::getInstance()->reset();
            continue;
        }
        EXPECT_EQ(playsOf("sounds/star.ogg"), bells + 1);
        ASSERT_EQ(flying().size(), 1u);
        orb::Sprite* heart = flying().front();
        EXPECT_EQ(heart->getPosition(), ui->stars.slotPositions[0]);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getString(), "REVIVE");
        EXPECT_GT(word->getPositionY(), ship.y);
        EXPECT_NEAR(word->getPositionX(), ship.x, 1.0f);
        orb::stepSeconds(KivGameUI::kReviveFlightSec * 0.9);
        ASSERT_EQ(flying().size(), 1u);
        // Nearly there: nine tenths of the flight cover far more than nine tenths of the way.
        EXPECT_LT(heart->getPosition().distance(ship),
                  0.05f * ui->stars.slotPositions[0].distance(ship));
        EXPECT_GT(word->getOpacity(), 200);
        orb::stepSeconds(Kiv::UI::kToastSec);
        EXPECT_TRUE(flying().empty());
        EXPECT_EQ(ui->getChildByTag(Kiv::UI::kToastTag), nullptr);
        orb::Director::getInstance()->reset();
    }
}

// On the desktop a share that reached the clipboard says "COPIED" just above the share button
// for a moment; one that did not says nothing.
TEST_F(EndPanelTest, ADesktopShareSaysCopied) {
    for (bool clipboard : {true, false}) {
        SCOPED_TRACE(clipboard ? "a clipboard" : "no clipboard");
        std::vector<std::string> copied;
        KivHost::set(std::make_unique<KivHostDesktop>([&](const std::string& text) {
            copied.push_back(text);
            return clipboard;
        }));
        start(0, 0);
        destroyShip();
        tap({180 - 2.5f * kM, 3.5f * kM});
        orb::stepFrames(kStartFrames);
        orb::stepSeconds(kButtonDelaySec + 0.02);
        ASSERT_EQ(copied.size(), 1u);
        auto* word = dynamic_cast<orb::Label*>(ui->getChildByTag(Kiv::UI::kToastTag));
        if (!clipboard) {
            EXPECT_EQ(word, nullptr);
            orb::Director::getInstance()->reset();
            continue;
        }
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->getString(), "COPIED");
        const orb::Vec2 button = ui->endMenu.share->getPosition();
        EXPECT_NEAR(word->getPositionX(), button.x, 1.0f);
        EXPECT_GT(word->getPositionY(), button.y + 0.5f * kM);
        orb::stepSeconds(0.3);
        EXPECT_EQ(word->getOpacity(), 255);
        orb::stepSeconds(Kiv::UI::kToastSec);
        EXPECT_EQ(ui->getChildByTag(Kiv::UI::kToastTag), nullptr);
        orb::Director::getInstance()->reset();
    }
}

// Stars collected later in a game pay for further revives; with none left the game ends.
TEST_F(EndPanelTest, EveryReviveCostsOneStar) {
    start(1, 0);
    destroyShip();
    orb::stepSeconds(2.0);
    game->onNotify(GameEvent::StarCollected, json98::Json(0));
    destroyShip();
    orb::stepSeconds(2.0);
    EXPECT_EQ(spy.count(GameEvent::HeroRevive), 2);
    EXPECT_EQ(spy.count(GameEvent::GameEnd), 0);
    destroyShip();
    EXPECT_EQ(spy.count(GameEvent::GameEnd), 1);
    EXPECT_EQ(savedInt("CNT_STARS"), 0);
}

struct RecordCase {
    const char* name;
    float total;
    int best;
    bool record;
    int shown; // the game's score on the panel
    int savedAfter;
};

class EndPanelRecord : public EndPanelTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(EndPanelRecord, BestScoreCountsUpAndBlinksOnlyOnARecord) {
    const RecordCase& c = GetParam();
    start(0, c.best);
    ui->score.total = c.total;
    destroyShip();
    const KivGameUI::EndMenu& menu = ui->endMenu;
    ASSERT_TRUE(menu.built);
    EXPECT_EQ(menu.record, c.record);
    EXPECT_EQ(menu.score, c.shown);
    EXPECT_EQ(menu.best, c.best);
    ASSERT_NE(menu.scoreLabel, nullptr) << "the panel font was not generated (assets/fonts)";
    ASSERT_NE(menu.bestLabel, nullptr);
    EXPECT_EQ(menu.scoreLabel->getString(), std::to_string(c.shown));
    EXPECT_EQ(menu.bestLabel->getString(), std::to_string(c.best)); // the best before this game
    EXPECT_EQ(savedInt("SCORE"), c.savedAfter);

    orb::stepFrames(kStartFrames);
    orb::stepSeconds(0.4); // the blink is at its red end
    EXPECT_EQ(menu.bestLabel->getColor(), c.record ? orb::Color3B(255, 0, 0) : orb::Color3B::WHITE);
    orb::stepSeconds(0.4);
    EXPECT_EQ(menu.bestLabel->getColor(), orb::Color3B::WHITE);
    orb::stepSeconds(1.3); // the count-up is over
    EXPECT_EQ(menu.bestLabel->getString(), std::to_string(c.record ? c.shown : c.best));
    EXPECT_EQ(menu.bestText, menu.bestLabel->getString());

    // The game's own score went to the leaderboard when it ended; the button sends the larger
    // of the two, then opens it.
    tap({180 + 2.5f * kM, 3.5f * kM});
    orb::stepFrames(kStartFrames);
    orb::stepSeconds(kButtonDelaySec + 0.02);
    const std::vector<std::string> want = {"lb_submitScore ldb1 " + std::to_string(c.shown),
                                           "lb_submitScore ldb1 " +
                                               std::to_string(std::max(c.best, c.shown)),
                                           "lb_showLeaderboard ldb1"};
    EXPECT_EQ(leaderboardCalls(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, EndPanelRecord,
    ::testing::Values(RecordCase{"OneAboveTheBest", 121.0f, 120, true, 121, 121},
                      RecordCase{"EqualToTheBest", 120.0f, 120, false, 120, 120},
                      RecordCase{"BelowTheBest", 50.5f, 120, false, 50, 120},
                      RecordCase{"FractionIsDropped", 99.9f, 0, true, 99, 99},
                      RecordCase{"FractionDoesNotMakeARecord", 120.9f, 120, false, 120, 120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndPanelTest, PanelLayout) {
    start(0, 7);
    ui->score.total = 42.0f;
    destroyShip();
    const KivGameUI::EndMenu& menu = ui->endMenu;
    ASSERT_NE(menu.title, nullptr);
    EXPECT_EQ(menu.title->getString(), "GAME OVER");
    EXPECT_EQ(menu.title->getTextColor(), orb::Color4B(255, 240, 235, 255));
    EXPECT_FLOAT_EQ(menu.title->getFontSize(), 60.0f);
    EXPECT_EQ(menu.title->getPosition(), orb::Vec2(180, 520));
    EXPECT_NEAR(menu.title->getLetterSpacing(), 252.0f, 1e-3); // far apart at first
    for (orb::Label* copy : {menu.glitchRed, menu.glitchBlue}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getLocalZOrder(), -1); // behind the backdrop
        EXPECT_EQ(copy->getBlendFunc(), orb::BlendFunc::ADDITIVE);
        EXPECT_EQ(copy->getString(), "GAME OVER");
    }
    EXPECT_EQ(menu.glitchRed->getColor(), orb::Color3B(255, 0, 100));
    EXPECT_EQ(menu.glitchBlue->getColor(), orb::Color3B(10, 100, 255));
    EXPECT_EQ(menu.scoreLabel->getPosition(), orb::Vec2(80, 380));
    EXPECT_EQ(menu.bestLabel->getPosition(), orb::Vec2(80, 260));
    EXPECT_FLOAT_EQ(menu.scoreLabel->getFontSize(), 80.0f);
    EXPECT_EQ(menu.scoreLabel->getAnchorPoint(), orb::Vec2(0, 0.5f));

    const struct {
        Kiv::UI::MISpriteSimple* button;
        Kiv::Textures::ID texture;
        float width, x;
    } buttons[] = {{menu.replay, Kiv::Textures::ID::BtnRepeat, 90, 180},
                   {menu.leaderboard, Kiv::Textures::ID::BtnCrown, 60, 280},
                   {menu.share, Kiv::Textures::ID::BtnShare, 60, 80}};
    for (const auto& b : buttons) {
        ASSERT_NE(b.button, nullptr);
        orb::Texture* tex = Kiv::Textures::get(b.texture);
        ASSERT_NE(tex, nullptr);
        auto* image = dynamic_cast<orb::Sprite*>(b.button->item->getNormalImage());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getTexture(), tex);
        EXPECT_NEAR(b.button->getScale() * float(tex->getPixelsWide()), b.width, 1e-3);
        EXPECT_EQ(b.button->getPosition(), orb::Vec2(b.x, 140));
    }

    orb::stepSeconds(0.8);
    EXPECT_NEAR(menu.title->getLetterSpacing(), 0.0f, 0.5f); // closed in
    EXPECT_EQ(menu.backdrop->getOpacity(), 255);
    EXPECT_EQ(ui->uiNode->getOpacity(), 0); // the in-game HUD is gone
    EXPECT_FLOAT_EQ(menu.replay->getRotation(), 0.0f);
    orb::stepSeconds(1.2); // the replay button turns after its first second
    EXPECT_NE(menu.replay->getRotation(), 0.0f);

    // A second GameEnd builds no second panel.
    const size_t children = ui->getChildren().size();
    ui->onNotify(GameEvent::GameEnd, json98::Json(0));
    EXPECT_EQ(ui->getChildren().size(), children);
}

TEST_F(EndPanelTest, AfterADeathInSlowMotionThePanelRunsAtNormalSpeed) {
    start(0, 0);
    game->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
    orb::stepSeconds(1.0);
    orb::Scheduler* scheduler = orb::Director::getInstance()->getScheduler();
    ASSERT_LT(scheduler->getTimeScale(), 0.7f);
    destroyShip();
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 1.0f);
    orb::stepFrames(kStartFrames);
    orb::stepSeconds(0.3); // the backdrop's fade, in real time
    EXPECT_EQ(ui->endMenu.backdrop->getOpacity(), 255);
    orb::stepSeconds(8.0); // nothing of the slow motion comes back
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 1.0f);
}

TEST_F(EndPanelTest, ShareSendsTheScoreAndTheConfiguredStoreLink) {
    auto& settings = Kiv::GD::Shared::getInstance()->getConst().settings;
    const Kiv::GD::GameSettings before = settings;
    settings.storeLink = "https://store.example/veltranix";
    start(0, 300);
    ui->score.total = 42.7f;
    destroyShip();
    ui->score.total = 80.0f; // the panel acts on the figures it was built with
    tap({180 - 2.5f * kM, 3.5f * kM});
    orb::stepFrames(kStartFrames);
    orb::stepSeconds(kButtonDelaySec - 0.02);
    EXPECT_TRUE(host->shares.empty());
    orb::stepSeconds(0.04);
    const std::vector<std::string> want = {
        "BEAT THIS: I just scored 42 on #VELTRANIX \nhttps://store.example/veltranix"};
    EXPECT_EQ(host->shares, want);
    settings = before;
}

// Without a pointer: the focus starts on replay, the arrows go left to right along the row
// (wrapping) and stop there, so the hidden ship hears none of them; Enter presses the focused
// button as a tap would.
TEST_F(EndPanelTest, KeyboardFocusWalksTheRowAndEnterPresses) {
    start(0, 0);
    destroyShip();
    const KivGameUI::EndMenu& menu = ui->endMenu;
    ASSERT_NE(menu.focus, nullptr);
    ASSERT_TRUE(menu.share && menu.replay && menu.leaderboard);
    orb::stepFrames(1);
    EXPECT_EQ(
        menu.focus->orderedItems(),
        (std::vector<orb::MenuItem*>{menu.share->item, menu.replay->item, menu.leaderboard->item}));
    EXPECT_EQ(menu.focus->getFocused(), menu.replay->item);
    const size_t before = spy.events.size();
    const struct {
        orb::KeyCode key;
        orb::MenuItem* then;
    } steps[] = {{orb::KeyCode::RightArrow, menu.leaderboard->item},
                 {orb::KeyCode::RightArrow, menu.share->item},
                 {orb::KeyCode::LeftArrow, menu.leaderboard->item},
                 {orb::KeyCode::DownArrow, menu.share->item},
                 {orb::KeyCode::UpArrow, menu.leaderboard->item},
                 {orb::KeyCode::LeftArrow, menu.replay->item}};
    for (const auto& step : steps) {
        orb::keyPressed(step.key);
        orb::keyReleased(step.key);
        EXPECT_EQ(menu.focus->getFocused(), step.then);
    }
    EXPECT_EQ(spy.events.size(), before) << "the game layer heard an arrow";
    const orb::Rect frame = menu.focus->getFrameRect();
    EXPECT_TRUE(frame.containsPoint(menu.replay->convertToWorldSpace({0, 0})));

    orb::keyPressed(orb::KeyCode::Enter);
    orb::keyReleased(orb::KeyCode::Enter);
    orb::stepFrames(kStartFrames);
    orb::stepSeconds(kButtonDelaySec + 0.02);
    EXPECT_EQ(spy.count(GameEvent::GameReplay), 1);
}

// An arrow held at death does nothing on the panel, even pressed again by another source (a pad)
// while the keyboard still holds it; once let go, a fresh press moves the focus.
TEST_F(EndPanelTest, KeysHeldFromPlayDoNotMoveThePanelFocus) {
    start(0, 0);
    orb::keyPressed(orb::KeyCode::LeftArrow);
    orb::stepFrames(5);
    destroyShip();
    const KivGameUI::EndMenu& menu = ui->endMenu;
    ASSERT_TRUE(menu.focus && menu.share && menu.replay);
    orb::stepFrames(1);
    orb::keyPressed(orb::KeyCode::LeftArrow); // the pad's, while the keyboard's is still down
    orb::stepFrames(1);
    EXPECT_EQ(menu.focus->getFocused(), menu.replay->item) << "a key held from play moved it";
    orb::keyReleased(orb::KeyCode::LeftArrow);
    orb::keyReleased(orb::KeyCode::LeftArrow);
    orb::keyPressed(orb::KeyCode::LeftArrow);
    orb::keyReleased(orb::KeyCode::LeftArrow);
    EXPECT_EQ(menu.focus->getFocused(), menu.share->item) << "a fresh press moves it";
}

TEST_F(EndPanelTest, TheBackKeyOnThePanelStillLeaves) {
    start(0, 0);
    destroyShip();
    orb::keyPressed(orb::KeyCode::Back);
    orb::stepFrames(1);
    EXPECT_NE(KivMenuMain::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
}

} // namespace
} // namespace gametest
