// Start-up: the content scale, the background and foreground, and the launch past the intro.
#include "app/KivApplication.h"
#include "data/KivGameSounds.h"
#include "game/GameFixture.h"

#include "render/Texture.h"

namespace gametest {
namespace {

// --- start-up ----------------------------------------------------------------------------

TEST(StartUp, ContentScaleFollowsTheFrameHeight) {
    const struct {
        float h, scale;
    } rows[] = {{1920, 2.4f}, {769, 2.4f}, {768, 1.2f}, {321, 1.2f}, {320, 0.5f}, {100, 0.5f}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(KivApplication::contentScaleForFrameHeight(r.h), r.scale) << r.h;
}

class LifecycleTest : public GameTest {};

// The music is paused only while the app is in the background; the frame loop stops with it.
TEST_F(LifecycleTest, BackgroundPausesTheLoopAndTheMusicUntilForeground) {
    KivApplication app;
    startGame();
    orb::stepFrames(1);
    const int music = KivGameSounds::getInstance()->musicId();
    ASSERT_NE(music, -1);
    app.didEnterBackground();
    EXPECT_FALSE(orb::Director::getInstance()->isAnimating());
    EXPECT_EQ(orb::getAudioEngine()->getState(music), orb::AudioState::Paused);
    EXPECT_FALSE(orb::Director::getInstance()->stepFrame(float(orb::kFixedStep)));
    app.willEnterForeground();
    EXPECT_TRUE(orb::Director::getInstance()->isAnimating());
    EXPECT_EQ(orb::getAudioEngine()->getState(music), orb::AudioState::Playing);
}

// A launch straight into a game runs the intro's loading first: every character's atlas image
// is in the texture cache before the first game scene, and the full-screen ad is cached after
// the plug-ins start and before the game scene asks for its banner.
TEST_F(LifecycleTest, LaunchPreloadsTheAtlasImagesThenStartsAGame) {
    const char* images[] = {
        "boom_3/Boom_3_tex.png",     "boss_new/Boss_new_tex.png", "heart/Heart_tex.png",
        "ship_2/Ship_2_tex.png",     "rocket_3/Rocket_3_tex.png", "pony/Pony_tex.png",
        "bee/Bee_tex.png",           "paw/Paw_tex.png",           "rocket_2/Rocket_2_tex.png",
        "rocket_4/Rocket_4_tex.png", "portal/Portal_tex.png",     "cat/Cat_tex.png"};
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    for (const char* image : images)
        cache->removeTextureForKey(image);
    KivApplication app(KivApplication::FirstScene::Game);
    ASSERT_TRUE(app.launch());
    for (const char* image : images)
        EXPECT_NE(cache->getTextureForKey(image), nullptr) << image;
    std::vector<std::string> admob;
    for (const auto& c : services->callsTo("Admob"))
        admob.push_back(c.method + (c.args.empty() ? "" : " " + c.args[0].asString()));
    const std::vector<std::string> want = {"init", "cache gameover", "cache homeBanner",
                                           "show homeBanner"};
    EXPECT_EQ(admob, want);
    EXPECT_NE(KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
}

} // namespace
} // namespace gametest
