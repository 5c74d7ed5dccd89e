// The main menu: placement against the visible origin, the sound toggle, the share text, the
// flights, the buttons' services, the back key (and only it) ending the application, and the way
// in from a game. Touches go through the real dispatcher onto the running menu.
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "arena/KivBg.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "platform/KivHostDesktop.h"
#include "platform/KivHostRecording.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "skeleton/ArmatureDisplay.h"
#include "ui/KivToast.h"
#include "ui/MISpriteSimple.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace gametest {
namespace {

constexpr float kM = 40;                  // W / 9
constexpr double kButtonDelaySec = 0.468; // 0.36 s × 1.3 after release
constexpr const char* kMenuTrack = "sounds/POL-savage-match-short.ogg";

class MenuTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        KivIntro::initAll(); // what the intro loads before the first menu
        services->calls.clear();
    }

    // A new menu, running, after its first two steps: what it starts while it is built first
    // advances in its second step, where the first flight takes off.
    KivMenuMain* startMenu() {
        auto scene = KivMenuMain::createScene(setup);
        EXPECT_TRUE(scene);
        runOnly(scene.get());
        orb::stepFrames(2);
        return KivMenuMain::fromScene(scene.get());
    }

    static orb::Vec2 worldOf(const orb::Node* n) {
        return n->getParent()->convertToWorldSpace(n->getPosition());
    }

    // Taps `button` and waits until its action has fired.
    static void press(const orb::Node* button) {
        const orb::Vec2 at = worldOf(button);
        orb::touchBegan(at);
        orb::touchEnded(at);
        orb::stepSeconds(kButtonDelaySec + 0.05);
    }

    static orb::Texture* imageOf(const Kiv::UI::MISpriteSimple* button) {
        auto* image = dynamic_cast<orb::Sprite*>(button->item->getNormalImage());
        return image ? image->getTexture() : nullptr;
    }

    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (const auto& c : services->calls)
            out.push_back(describeServiceCall(c));
        return out;
    }
};

// At 9:16 every button stands where the design puts it and is as wide as it says. A frame that
// crops the design area (narrower: 360x720, wider: 400x640) fits the design's grid to what is
// visible: columns close in by fx = V.w / 360, rows by fy = V.h / 640, sizes by the smaller.
TEST_F(MenuTest, ButtonsSitOnTheDesignsGridFittedToTheVisibleArea) {
    const struct { float frameW, frameH; } frames[] = {{360, 640}, {360, 720}, {400, 640}};
    for (const auto& f : frames) {
        SCOPED_TRACE(std::to_string(int(f.frameW)) + "x" + std::to_string(int(f.frameH)));
        orb::Director* d = orb::Director::getInstance();
        d->reset();
        d->setFrameSize(f.frameW, f.frameH);
        d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
        const orb::Vec2 o = d->getVisibleOrigin();
        if (f.frameW != 360 || f.frameH != 640) {
            EXPECT_NE(o, orb::Vec2(0, 0)) << "this frame must crop the design area";
        }
        KivMenuMain* menu = startMenu();
        ASSERT_NE(menu, nullptr);
        const orb::Size v = d->getVisibleSize();
        const float fx = v.width / 360, fy = v.height / 640, s = std::min(fx, fy);
        if (f.frameW == 360 && f.frameH == 640) {
            EXPECT_EQ(menu->playButton->getPosition(), orb::Vec2(4.5f * kM, 5.5f * kM));
        }
        const struct {
            const orb::Node* node;
            orb::Vec2 pointM;
            float widthM; // 0: not checked
            orb::Texture* texture;
        } placed[] = {
            {menu->logo, {4.5f, 11}, 0, nullptr},
            {menu->logoRed, {4.5f, 11}, 0, nullptr},
            {menu->logoBlue, {4.5f, 11}, 0, nullptr},
            {menu->playButton, {4.5f, 5.5f}, 3.5f, Kiv::Textures::get(Kiv::Textures::ID::BtnPlay)},
            {menu->leaderboardButton,
             {1.5f, 6.5f},
             1.5f,
             Kiv::Textures::get(Kiv::Textures::ID::BtnCrown)},
            {menu->achievementsButton,
             {1.5f, 4.5f},
             1.5f,
             Kiv::Textures::get(Kiv::Textures::ID::BtnAch)},
            {menu->shareButton, {6, 2.5f}, 1.2f, Kiv::Textures::get(Kiv::Textures::ID::BtnShare)},
            {menu->soundButton, {3, 2.5f}, 1.2f, Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOn)},
        };
        for (size_t i = 0; i < std::size(placed); ++i) {
            SCOPED_TRACE("node " + std::to_string(i));
            ASSERT_NE(placed[i].node, nullptr);
            // The glitch copies start on the logo.
            const orb::Vec2 want =
                o + orb::Vec2(placed[i].pointM.x * kM * fx, placed[i].pointM.y * kM * fy);
            EXPECT_NEAR(placed[i].node->getPosition().x, want.x, 2.6f);
            EXPECT_NEAR(placed[i].node->getPosition().y, want.y, 2.6f);
            if (placed[i].widthM > 0) {
                ASSERT_NE(placed[i].texture, nullptr);
                EXPECT_FLOAT_EQ(placed[i].node->getScale() *
                                    float(placed[i].texture->getPixelsWide()),
                                placed[i].widthM * kM * s);
            }
        }
        // The logo is 8·m high; the glitch copies draw over it, in red and blue, additively.
        EXPECT_FLOAT_EQ(menu->logo->getScale() * menu->logo->getContentSize().height, 8 * kM * s);
        EXPECT_EQ(menu->logoRed->getColor(), (orb::Color3B{255, 0, 100}));
        EXPECT_EQ(menu->logoBlue->getColor(), (orb::Color3B{0, 100, 255}));
        EXPECT_EQ(menu->logoRed->getBlendFunc(), orb::BlendFunc::ADDITIVE);
        EXPECT_GT(menu->logoBlue->getLocalZOrder(), 1);
        // The starfield behind everything, and the flights between it and the buttons.
        ASSERT_NE(menu->bg, nullptr);
        EXPECT_EQ(menu->bg->getParent(), menu);
        EXPECT_EQ(menu->bg->getLocalZOrder(), 0);
        EXPECT_LT(menu->bg->getLocalZOrder(), KivMenuMain::kFlightZ);
        EXPECT_LT(KivMenuMain::kFlightZ, menu->playButton->getLocalZOrder());
    }
}

// The glitch copies keep circling the logo, 0.1 s per corner, k = 2.52 away on each axis.
TEST_F(MenuTest, GlitchCopiesCircleTheLogo) {
    KivMenuMain* menu = startMenu();
    const orb::Vec2 p = menu->logo->getPosition();
    const float k = 360 * 0.1f * 0.07f;
    const orb::Vec2 red[] = {{k, -k}, {-k, k}, {k, k}, {-k, -k}};
    const orb::Vec2 blue[] = {{-k, -k}, {k, -k}, {-k, k}, {k, k}};
    orb::stepFrames(5); // the first corner, 0.1 s (6 steps) after the first move began
    for (int lap = 0; lap < 3; ++lap) {
        for (int corner = 0; corner < 4; ++corner) {
            const orb::Vec2 r = menu->logoRed->getPosition() - p;
            const orb::Vec2 b = menu->logoBlue->getPosition() - p;
            EXPECT_NEAR(r.x, red[corner].x, 1e-3f) << lap << "/" << corner;
            EXPECT_NEAR(r.y, red[corner].y, 1e-3f) << lap << "/" << corner;
            EXPECT_NEAR(b.x, blue[corner].x, 1e-3f) << lap << "/" << corner;
            EXPECT_NEAR(b.y, blue[corner].y, 1e-3f) << lap << "/" << corner;
            orb::stepFrames(6);
        }
    }
}

// Off turns every sound off and shows the off image; on again shows the on image and starts the
// menu track again.
TEST_F(MenuTest, TogglingSoundTwiceReturnsToTheOnImageAndRestartsTheMenuMusic) {
    KivMenuMain* menu = startMenu();
    KivGameSounds* sounds = KivGameSounds::getInstance();
    ASSERT_EQ(playsOf(kMenuTrack), 1);
    EXPECT_EQ(imageOf(menu->soundButton), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOn));

    press(menu->soundButton);
    EXPECT_FALSE(sounds->isSoundOn());
    EXPECT_FALSE(Kiv::GD::Shared::getInstance()->getSaved().get("SOUND_ON").asBool());
    EXPECT_EQ(imageOf(menu->soundButton), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOff));
    EXPECT_EQ(audio().back().op, orb::AudioRequest::Op::StopAll);
    EXPECT_EQ(playsOf(kMenuTrack), 1);

    press(menu->soundButton);
    EXPECT_TRUE(sounds->isSoundOn());
    EXPECT_EQ(imageOf(menu->soundButton), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOn));
    EXPECT_EQ(playsOf(kMenuTrack), 2);
    EXPECT_EQ(orb::getAudioEngine()->getState(sounds->musicId()), orb::AudioState::Playing);

    // A menu built with sound off shows the off image and plays nothing.
    sounds->soundOff();
    KivMenuMain* silent = startMenu();
    EXPECT_EQ(imageOf(silent->soundButton), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOff));
    EXPECT_EQ(playsOf(kMenuTrack), 2);
    sounds->soundOn();
}

// The share button hands the saved best score, 0 when none is stored, and the configured link to
// the host.
TEST_F(MenuTest, ShareTellsTheSavedBestScore) {
    KivHostRecording* host = KivHostRecording::install();
    const std::string link = Kiv::GD::Shared::getInstance()->getConst().settings.storeLink;
    const struct {
        std::optional<int> saved;
        const char* text;
    } rows[] = {{std::nullopt, "BEAT THIS: I scored 0 on #VELTRANIX \n"},
                {57, "BEAT THIS: I scored 57 on #VELTRANIX \n"}};
    for (const auto& row : rows) {
        host->shares.clear();
        // A key never written reads as an empty value.
        Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", row.saved ? orb::Value(*row.saved)
                                                                          : orb::Value());
        KivMenuMain* menu = startMenu();
        press(menu->shareButton);
        const std::vector<std::string> want = {row.text + link};
        EXPECT_EQ(host->shares, want);
    }
    EXPECT_EQ(KivMenuMain::shareText(3, "L"), "BEAT THIS: I scored 3 on #VELTRANIX \nL");
    KivHost::set(nullptr);
}

// On the desktop the menu's share says "COPIED" just above its button for a moment, as the end
// panel's does.
TEST_F(MenuTest, ADesktopShareSaysCopied) {
    KivHost::set(std::make_unique<KivHostDesktop>([](const std::string&) { return true; }));
    KivMenuMain* menu = startMenu();
    press(menu->shareButton);
    auto* word = dynamic_cast<orb::Label*>(menu->getChildByTag(Kiv::UI::kToastTag));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->getString(), "COPIED");
    EXPECT_NEAR(word->getPositionX(), menu->shareButton->getPositionX(), 1.0f);
    EXPECT_GT(word->getPositionY(), menu->shareButton->getPositionY());
    orb::stepSeconds(Kiv::UI::kToastSec);
    EXPECT_EQ(menu->getChildByTag(Kiv::UI::kToastTag), nullptr);
    KivHost::set(nullptr);
}

// Building the menu submits the best score and puts up the banner; the two small service buttons
// open the leaderboard and the achievements.
TEST_F(MenuTest, ServicesOnCreationAndOnTheSmallButtons) {
    Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(88));
    KivMenuMain* menu = startMenu();
    const std::vector<std::string> built = {"GooglePlay.lb_submitScore(\"ldb1\", 88)",
                                            "Admob.cache(\"homeBanner\")",
                                            "Admob.show(\"homeBanner\")"};
    EXPECT_EQ(callNames(), built);
    services->calls.clear();
    press(menu->leaderboardButton);
    press(menu->achievementsButton);
    const std::vector<std::string> buttons = {"GooglePlay.lb_showLeaderboard(\"ldb1\")",
                                              "GooglePlay.ach_showAchievements()"};
    EXPECT_EQ(callNames(), buttons);
}

// A game left in slow motion leaves nothing behind: the menu runs at normal speed.
TEST_F(MenuTest, CreationResetsTheTimeScale) {
    orb::Director::getInstance()->getScheduler()->setTimeScale(0.65f);
    startMenu();
    EXPECT_FLOAT_EQ(orb::Director::getInstance()->getScheduler()->getTimeScale(), 1.0f);
}

TEST_F(MenuTest, PlayStartsAGameAfterThePressAnimation) {
    KivMenuMain* menu = startMenu();
    orb::Scene* menuScene = orb::Director::getInstance()->getRunningScene();
    const orb::Vec2 at = worldOf(menu->playButton);
    orb::touchBegan(at);
    orb::touchEnded(at);
    orb::stepSeconds(kButtonDelaySec - 0.03);
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), menuScene);
    orb::stepSeconds(0.1); // the action, then the step that applies the new scene
    KivGameScene* game = KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getUI()->gameOver, 0);
}

// Only the back key ends the application from the menu: on a desktop keyboard the arrows (or
// any other key) must not quit.
TEST_F(MenuTest, OnlyTheBackKeyEndsTheApplication) {
    const struct {
        orb::KeyCode key;
        bool ends;
    } rows[] = {{orb::KeyCode::LeftArrow, false},
                {orb::KeyCode::RightArrow, false},
                {orb::KeyCode::Space, false},
                {orb::KeyCode::Back, true}};
    for (const auto& row : rows) {
        orb::Director::getInstance()->reset();
        startMenu();
        orb::keyPressed(row.key);
        orb::keyReleased(row.key);
        EXPECT_EQ(orb::Director::getInstance()->isEnding(), row.ends) << int(row.key);
    }
}

// --- flights ----------------------------------------------------------------------------

// A seed whose first two draws choose the character (odd: a pony) and the height r.
long seedFor(bool pony, long r) {
    for (long seed = 1;; ++seed) {
        srand48(seed);
        const bool odd = (lrand48() & 1) != 0;
        if (odd == pony && lrand48() % 4 == r) return seed;
    }
}

// A flight climbs a quarter of the visible height from beyond the left edge to beyond the right
// over 5 s, mirrored, the cat turned along its path, one "fly" loop per 1.5 s; then it is gone
// and the next one starts 10 s after the first. With r = 3 it starts at three quarters of the
// height and ends at the top edge.
TEST_F(MenuTest, FlightsCrossTheScreenFromTheirDrawnHeight) {
    const struct {
        bool pony;
        long r;
    } rows[] = {{true, 3}, {false, 3}, {false, 0}, {true, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.pony ? "pony" : "cat") + " r " + std::to_string(row.r));
        orb::Director::getInstance()->reset();
        srand48(seedFor(row.pony, row.r));
        KivMenuMain* menu = startMenu();
        // Held here so that it can be looked at after the menu lets it go.
        const orb::RefPtr<orb::skeleton::ArmatureDisplay> flyer(
            dynamic_cast<orb::skeleton::ArmatureDisplay*>(menu->flying));
        ASSERT_NE(flyer, nullptr);
        EXPECT_EQ(flyer->getLocalZOrder(), KivMenuMain::kFlightZ);

        const float size = 36.0f * (row.pony ? 3.0f : 1.3f);
        const orb::Vec2 from(-2 * size, float(row.r) / 3 * 640 - 160);
        const orb::Vec2 to(360 + 2 * size, float(row.r) / 3 * 640);
        EXPECT_NEAR(flyer->getPosition().x, from.x, 0.01f);
        EXPECT_NEAR(flyer->getPosition().y, from.y, 0.01f);
        if (row.r == 3) {
            EXPECT_FLOAT_EQ(from.y, 0.75f * 640);
            EXPECT_FLOAT_EQ(to.y, 640);
        }
        // Sized by its body's width, mirrored to face right.
        const auto* body =
            flyer->getArmature()->getSlot(row.pony ? "body" : "cat_body")->getDisplay();
        EXPECT_NEAR(-flyer->getScaleX() * body->getContentSize().width, size, 1e-3f);
        EXPECT_FLOAT_EQ(flyer->getScaleY(), -flyer->getScaleX());
        const float wantRotation = row.pony
                                       ? 0.0f
                                       : 90.0f - float(std::atan2(to.y - from.y, to.x - from.x) *
                                                       180.0 / std::numbers::pi);
        EXPECT_NEAR(flyer->getRotation(), wantRotation, 1e-4f);
        const auto* state = flyer->getAnimation()->getState("fly");
        ASSERT_NE(state, nullptr);
        EXPECT_NEAR(state->getTotalTime() / state->getTimeScale(), KivMenuMain::kFlyLoopSec, 1e-4f);

        orb::stepSeconds(2.5);
        EXPECT_NEAR(flyer->getPosition().x, (from.x + to.x) / 2, 1.0f);
        orb::stepSeconds(2.5);
        EXPECT_EQ(menu->flying, nullptr) << "gone after 5 s";
        EXPECT_EQ(flyer->getParent(), nullptr);
        orb::stepSeconds(4.9);
        EXPECT_EQ(menu->flying, nullptr) << "at most one character in the air";
        orb::stepSeconds(0.2);
        EXPECT_NE(menu->flying, nullptr) << "the next flight, 10 s after the first";
    }
}

// --- from a game ------------------------------------------------------------------------

// The back key in a game shows and reloads the full-screen ad, then the menu takes over at once:
// its track replaces the game's, and the game ends with no end-of-game handling.
TEST_F(MenuTest, BackInAGameReachesTheMenuWithTheGameMusicStopped) {
    KivGameScene* layer = startGame();
    orb::stepFrames(1);
    const int gameMusic = KivGameSounds::getInstance()->musicId();
    ASSERT_NE(gameMusic, -1);
    EventSpy spy;
    layer->getGame()->attach(&spy);
    services->calls.clear();

    orb::keyPressed(orb::KeyCode::Back);
    const std::vector<std::string> want = {"Admob.show(\"gameover\")", "Admob.cache(\"gameover\")",
                                           "GooglePlay.lb_submitScore(\"ldb1\", 0)",
                                           "Admob.cache(\"homeBanner\")",
                                           "Admob.show(\"homeBanner\")"};
    EXPECT_EQ(callNames(), want);
    EXPECT_EQ(spy.count(GameEvent::GameEnd), 0);
    EXPECT_FALSE(orb::Director::getInstance()->isEnding());
    orb::stepFrames(1);
    ASSERT_NE(KivMenuMain::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(orb::getAudioEngine()->getState(gameMusic), orb::AudioState::Stopped);
    EXPECT_EQ(playsOf(kMenuTrack), 1);
    EXPECT_NE(KivGameSounds::getInstance()->musicId(), gameMusic);
}

} // namespace
} // namespace gametest
