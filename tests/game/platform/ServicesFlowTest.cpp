// The services facade called from its places, through the recording plug-in: a launch's intro
// starts the plug-ins and caches the full-screen ad, the menu submits the best score and puts
// up the banner, its buttons open the leaderboard and the achievements, a game puts up the
// banner again, and the back key shows and reloads the full-screen ad before the next menu.
#include "app/KivApplication.h"
#include "app/KivMenuMain.h"
#include "game/GameFixture.h"
#include "game/ServiceCalls.h"

#include "ui/MISpriteSimple.h"

namespace gametest {
namespace {

class ServicesFlowTest : public GameTest {
protected:
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        for (const auto& c : services->calls)
            out.push_back(describeServiceCall(c));
        services->calls.clear();
        return out;
    }
    static void tap(const orb::Node* button) {
        const orb::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        orb::touchBegan(at);
        orb::touchEnded(at);
        orb::stepSeconds(0.55); // the button's action fires 0.468 s after release
    }
    static KivMenuMain* runningMenu() {
        return KivMenuMain::fromScene(orb::Director::getInstance()->getRunningScene());
    }
};

TEST_F(ServicesFlowTest, EveryCallFromItsPlaceInOrder) {
    Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(31));
    KivApplication app; // a player's launch: the intro first
    ASSERT_TRUE(app.launch());
    EXPECT_TRUE(takeCalls().empty()) << "nothing before the intro's logo is up";

    orb::stepSeconds(3.3);
    KivMenuMain* menu = runningMenu();
    ASSERT_NE(menu, nullptr);
    // the intro's loading, after the textures, then the menu when it is built
    const std::vector<std::string> launch =
        joined(kServicesInitCalls, {
                                       "Admob.cache(\"gameover\")",
                                       "GooglePlay.lb_submitScore(\"ldb1\", 31)",
                                       "Admob.cache(\"homeBanner\")",
                                       "Admob.show(\"homeBanner\")",
                                   });
    EXPECT_EQ(takeCalls(), launch);

    tap(menu->leaderboardButton);
    tap(menu->achievementsButton);
    const std::vector<std::string> buttons = {"GooglePlay.lb_showLeaderboard(\"ldb1\")",
                                              "GooglePlay.ach_showAchievements()"};
    EXPECT_EQ(takeCalls(), buttons);

    tap(menu->playButton);
    ASSERT_NE(KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
    const std::vector<std::string> game = {"Admob.cache(\"homeBanner\")",
                                           "Admob.show(\"homeBanner\")"};
    EXPECT_EQ(takeCalls(), game);

    orb::keyPressed(orb::KeyCode::Back);
    orb::stepFrames(1);
    ASSERT_NE(runningMenu(), nullptr);
    const std::vector<std::string> back = {"Admob.show(\"gameover\")", "Admob.cache(\"gameover\")",
                                           "GooglePlay.lb_submitScore(\"ldb1\", 31)",
                                           "Admob.cache(\"homeBanner\")",
                                           "Admob.show(\"homeBanner\")"};
    EXPECT_EQ(takeCalls(), back);
}

} // namespace
} // namespace gametest
