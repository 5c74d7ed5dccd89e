// The game scene: creation (music, banner ad), replay, the end of a game, the back key, and
// missing art said once however many games are played.
#include "data/KivGameSounds.h"
#include "data/Textures.h"
#include "game/GameFixture.h"
#include "support/LogCapture.h"

#include "platform/FileUtils.h"
#include "platform/KivHostRecording.h"
#include "render/Label.h"

#include <filesystem>

namespace gametest {
namespace {

class SceneTest : public GameTest {
protected:
    int loopedPlays() const {
        int n = 0;
        for (const auto& r : audio())
            n += r.op == orb::AudioRequest::Op::Play && r.loop ? 1 : 0;
        return n;
    }
    std::vector<std::string> admobCalls() const {
        std::vector<std::string> out;
        for (const auto& c : services->callsTo("Admob"))
            out.push_back(c.method + " " + c.args.at(0).asString());
        return out;
    }
};

TEST_F(SceneTest, CreationStartsTheGameMusicAndTheBanner) {
    startGame();
    orb::stepFrames(1);
    EXPECT_EQ(loopedPlays(), 1);
    EXPECT_NE(KivGameSounds::getInstance()->musicId(), -1);
    const std::vector<std::string> want = {"cache homeBanner", "show homeBanner"};
    EXPECT_EQ(admobCalls(), want);
}

TEST_F(SceneTest, GameEndStopsTheMusic) {
    KivGameScene* layer = startGame();
    orb::stepFrames(1);
    layer->getUI()->notify(GameEvent::GameEnd, json98::Json(0)); // HUD → scene, game
    EXPECT_EQ(KivGameSounds::getInstance()->musicId(), -1);
    EXPECT_EQ(layer->getUI()->gameOver, 1);
}

TEST_F(SceneTest, ReplayBuildsExactlyOneNewGameAfterAFifthOfASecond) {
    KivGameScene* old = startGame();
    orb::Scene* oldScene = orb::Director::getInstance()->getRunningScene();
    orb::stepFrames(1);
    orb::touchBegan(orb::Vec2(50, 300));
    orb::stepSeconds(1.0);
    ASSERT_GT(old->getUI()->score.total, 0.0f);
    orb::touchEnded(orb::Vec2(50, 300));
    Kiv::GD::Shared::getInstance()->getStatic().level = 4;

    // From the end panel: HUD → scene, then the game layer's relay reaches the scene again.
    old->getUI()->notify(GameEvent::GameReplay, json98::Json(0));
    services->calls.clear();

    // Until the replacement the old game is frozen: touches do nothing.
    orb::touchBegan(orb::Vec2(300, 300));
    EXPECT_EQ(old->getGame()->getHero()->getState(), KivHero::State::Stop);
    orb::stepSeconds(0.15);
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), oldScene);
    EXPECT_FALSE(orb::Director::getInstance()->hasPendingScene());
    orb::stepSeconds(0.1);

    orb::Scene* now = orb::Director::getInstance()->getRunningScene();
    ASSERT_NE(now, oldScene);
    KivGameScene* fresh = KivGameScene::fromScene(now);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->getUI()->score.total, 0.0f);
    EXPECT_EQ(fresh->getUI()->gameOver, 0);
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, 0);
    // One new scene: one new banner request.
    EXPECT_EQ(services->callsTo("Admob").size(), 2u);
    orb::stepSeconds(0.5);
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), now);
}

// The whole road from the end panel: the replay button fires about half a second after the
// tap, the old game freezes (its buttons and the ship take no more touches) and one new game
// follows 0.2 s later with a fresh score and level; the saved best score and stars carry over.
TEST_F(SceneTest, ReplayButtonOnTheEndPanelStartsTheNextGame) {
    Kiv::Textures::initAndPreload();
    KivHostRecording* host = KivHostRecording::install();
    Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(50));
    KivGameScene* old = startGame();
    orb::Scene* oldScene = orb::Director::getInstance()->getRunningScene();
    EventSpy spy;
    old->getGame()->attach(&spy);
    orb::stepFrames(1);
    old->getUI()->score.total = 61.5f;
    old->getGame()->onNotify(GameEvent::HeroHit, json98::Json(0)); // no star: the game ends
    ASSERT_TRUE(old->getUI()->endMenu.built);
    orb::stepSeconds(1.0);
    Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(1));

    orb::touchBegan({180, 140}); // the replay button
    orb::touchEnded({180, 140});
    orb::stepSeconds(0.45);
    EXPECT_EQ(spy.count(GameEvent::GameReplay), 0);
    orb::stepSeconds(0.1);
    ASSERT_EQ(spy.count(GameEvent::GameReplay), 1);
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), oldScene);

    // Frozen: neither the share button nor the screen halves react.
    const int moving = spy.count(GameEvent::HeroMoving);
    orb::touchBegan({80, 140});
    orb::touchEnded({80, 140});
    orb::touchBegan({50, 300});
    orb::stepSeconds(0.1);
    orb::touchEnded({50, 300});
    EXPECT_EQ(spy.count(GameEvent::HeroMoving), moving);
    orb::stepSeconds(0.15);

    orb::Scene* now = orb::Director::getInstance()->getRunningScene();
    ASSERT_NE(now, oldScene);
    KivGameScene* fresh = KivGameScene::fromScene(now);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->getUI()->score.total, 0.0f);
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, 0);
    EXPECT_FALSE(fresh->getUI()->endMenu.built);
    EXPECT_TRUE(fresh->getUI()->stars.filled[0]);
    ASSERT_NE(fresh->getUI()->score.highscoreLabel, nullptr);
    EXPECT_EQ(fresh->getUI()->score.highscoreLabel->getString(), "HIGHSCORE 61");
    orb::stepSeconds(1.0);
    EXPECT_TRUE(host->shares.empty());
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), now);
    KivHost::set(nullptr);
}

TEST_F(SceneTest, ReplayShowsAndCachesTheFullScreenAdTwice) {
    KivGameScene* layer = startGame();
    orb::stepFrames(1);
    services->calls.clear();
    layer->getUI()->notify(GameEvent::GameReplay, json98::Json(0));
    const std::vector<std::string> want = {"show gameover", "cache gameover", "show gameover",
                                           "cache gameover"};
    EXPECT_EQ(admobCalls(), want);
}

TEST_F(SceneTest, BackKeyLeavesAtOnceWithoutEndOfGameHandling) {
    KivGameScene* layer = startGame();
    orb::stepFrames(1);
    services->calls.clear();
    EventSpy spy;
    layer->getGame()->attach(&spy);
    orb::keyPressed(orb::KeyCode::Back);
    // The full-screen ad first, then the menu's own banner.
    const std::vector<std::string> want = {"show gameover", "cache gameover", "cache homeBanner",
                                           "show homeBanner"};
    EXPECT_EQ(admobCalls(), want);
    EXPECT_EQ(spy.count(GameEvent::GameEnd), 0);
    EXPECT_FALSE(orb::Director::getInstance()->isEnding());
    EXPECT_TRUE(orb::Director::getInstance()->hasPendingScene()) << "the main menu, next step";
}

// With the cat and ship skeletons gone, each game still plays with plain stand-ins, and each
// stand-in is announced once per process, not once per game.
TEST_F(SceneTest, MissingArtIsSaidOnceHoweverManyGamesArePlayed) {
    namespace fs = std::filesystem;
    const fs::path root = orbtest::freshTestDir("assets");
    for (const auto& entry : fs::directory_iterator(orbtest::assetDir()))
        if (entry.path().filename() != "db")
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    fs::create_directory(root / "db");
    for (const auto& entry : fs::directory_iterator(orbtest::assetDir() / "db"))
        if (entry.path().filename() != "cat" && entry.path().filename() != "ship_2")
            fs::create_directory_symlink(entry.path(), root / "db" / entry.path().filename());
    const orbtest::FileUtilsState keepPaths;
    orb::FileUtils::getInstance()->setDefaultResourceRootPath(root.string() + "/");

    orbtest::LogCapture log;
    for (int game = 0; game < 3; ++game) {
        orb::Director::getInstance()->reset();
        startGame();
        orb::stepFrames(2);
    }
    EXPECT_EQ(log.count("CAT: cat skeleton unavailable"), 1u) << log.dump();
    EXPECT_EQ(log.count("HERO: ship skeleton unavailable"), 1u) << log.dump();
}

} // namespace
} // namespace gametest
