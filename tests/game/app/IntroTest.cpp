// The intro: the logo's timeline (fade in, loading, hold, fade out, the menu), the ghosts'
// jitter and fade, the loading step (everything in the caches, the plug-ins started, nothing
// loaded twice) and the back key being ignored.
#include "app/KivApplication.h"
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "data/Textures.h"
#include "game/GameFixture.h"
#include "game/ServiceCalls.h"

#include "render/Sprite.h"
#include "render/Texture.h"

#include <cmath>

namespace gametest {
namespace {

// Every character's atlas image, as the intro leaves it in the texture cache.
const char* const kAtlasImages[] = {
    "boom_3/Boom_3_tex.png",     "boss_new/Boss_new_tex.png", "heart/Heart_tex.png",
    "ship_2/Ship_2_tex.png",     "rocket_3/Rocket_3_tex.png", "pony/Pony_tex.png",
    "bee/Bee_tex.png",           "paw/Paw_tex.png",           "rocket_2/Rocket_2_tex.png",
    "rocket_4/Rocket_4_tex.png", "portal/Portal_tex.png",     "cat/Cat_tex.png"};

class IntroTest : public GameTest {
protected:
    KivIntro* startIntro() {
        auto scene = KivIntro::createScene(setup);
        EXPECT_TRUE(scene);
        runOnly(scene.get());
        return KivIntro::fromScene(scene.get());
    }
    std::vector<std::string> callNames() const {
        std::vector<std::string> out;
        for (const auto& c : services->calls)
            out.push_back(describeServiceCall(c));
        return out;
    }
};

TEST_F(IntroTest, LogosStartHiddenAtTheVisibleCentreWiderThanTheScreen) {
    KivIntro* intro = startIntro();
    ASSERT_NE(intro, nullptr);
    orb::Sprite* logos[] = {intro->getLogo(), intro->getGhost(0), intro->getGhost(1)};
    for (orb::Sprite* logo : logos) {
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->getOpacity(), 0);
        EXPECT_EQ(logo->getPosition(), orb::Vec2(180, 320));
        EXPECT_NEAR(logo->getScale() * float(logo->getTexture()->getPixelsWide()), 396.0f, 1e-3f);
        EXPECT_EQ(logo->getTexture()->getTexParameters().magFilter, orb::texparam::kNearest);
    }
    EXPECT_EQ(intro->getLogo()->getBlendFunc(), orb::BlendFunc::NORMAL);
    EXPECT_EQ(intro->getGhost(0)->getBlendFunc(), orb::BlendFunc::ADDITIVE);
    EXPECT_EQ(intro->getGhost(1)->getBlendFunc(), orb::BlendFunc::ADDITIVE);
}

// 0.2 s fade-in, the loading, 2.3 s hold, 0.7 s fade-out, then the menu. The ghosts jitter
// around the centre, 0.06 s per corner, until the scene goes, and their own fade-out would end
// 0.06 s after the logo's: when the logo is gone they still show a little.
TEST_F(IntroTest, TimelineRunsToTheMenuWithTheGhostsStillJittering) {
    KivIntro* intro = startIntro();
    orb::Scene* introScene = orb::Director::getInstance()->getRunningScene();
    int steps = 0;
    auto step = [&steps](int n) {
        orb::stepFrames(n);
        steps += n;
    };
    step(12); // 0.2 s
    EXPECT_EQ(intro->getLogo()->getOpacity(), 255);
    EXPECT_TRUE(services->calls.empty()) << "loading waits for the fade-in";
    step(1);
    EXPECT_FALSE(services->calls.empty()) << "loaded right after the fade-in";

    // The ghosts' first step of game time: their fade-in has begun.
    while (intro->getGhost(0)->getOpacity() == 0 && steps < 30)
        step(1);
    ASSERT_LT(steps, 30);
    // 18 steps are five moves of 0.06 s: each sample lands on the next corner of the lap.
    const float d = 360 * 0.1f * 0.07f;
    const orb::Vec2 p(180, 320);
    const orb::Vec2 cornersA[] = {{d, d}, {-d, -d}, {d, -d}, {-d, d}};
    const orb::Vec2 cornersB[] = {{d, -d}, {-d, d}, {d, d}, {-d, -d}};
    step(17);
    for (int corner = 0; corner < 4; ++corner) {
        const orb::Vec2 a = intro->getGhost(0)->getPosition() - p;
        const orb::Vec2 b = intro->getGhost(1)->getPosition() - p;
        EXPECT_NEAR(a.x, cornersA[corner].x, 0.05f) << corner;
        EXPECT_NEAR(a.y, cornersA[corner].y, 0.05f) << corner;
        EXPECT_NEAR(b.x, cornersB[corner].x, 0.05f) << corner;
        EXPECT_NEAR(b.y, cornersB[corner].y, 0.05f) << corner;
        EXPECT_EQ(intro->getGhost(corner % 2)->getOpacity(), KivIntro::kGhostOpacity);
        step(18);
    }

    // The last step of the intro: 3.2 s of logo and the step the loading ran in.
    step(193 - steps);
    ASSERT_EQ(orb::Director::getInstance()->getRunningScene(), introScene);
    EXPECT_EQ(intro->getLogo()->getOpacity(), 0);
    // 0.06 s of the ghosts' 0.7 s fade from 150 remain: about 13.
    for (int ghost : {0, 1}) {
        EXPECT_NEAR(intro->getGhost(ghost)->getOpacity(), 150.0 * 0.06 / 0.7, 1.5) << ghost;
        const orb::Vec2 off = intro->getGhost(ghost)->getPosition() - p;
        EXPECT_GT(std::abs(off.x) + std::abs(off.y), 0.0f) << "still jittering";
        EXPECT_GT(intro->getGhost(ghost)->getNumberOfRunningActions(), 0u);
    }
    step(1);
    EXPECT_NE(orb::Director::getInstance()->getRunningScene(), introScene);
    EXPECT_NE(KivMenuMain::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
}

TEST_F(IntroTest, TheBackKeyIsIgnored) {
    startIntro();
    orb::stepFrames(30);
    orb::keyPressed(orb::KeyCode::Back);
    orb::stepFrames(1);
    EXPECT_FALSE(orb::Director::getInstance()->isEnding());
    EXPECT_NE(KivIntro::fromScene(orb::Director::getInstance()->getRunningScene()), nullptr);
}

// The loading step leaves every registry texture and every atlas image in the cache, starts the
// plug-ins in their order and then caches the full-screen ad; run again, it decodes nothing and
// adds nothing (the list itself loads two atlases twice).
TEST_F(IntroTest, LoadingFillsTheCachesOnceAndStartsTheServices) {
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    for (const char* image : kAtlasImages)
        cache->removeTextureForKey(image);
    KivIntro::initAll();
    for (const char* image : kAtlasImages)
        EXPECT_NE(cache->getTextureForKey(image), nullptr) << image;
    EXPECT_NE(Kiv::Textures::get(Kiv::Textures::ID::LogoNameGame), nullptr);
    EXPECT_EQ(orb::Director::getInstance()->getProjection(), orb::Projection::_2D);
    const std::vector<std::string> want = joined(kServicesInitCalls, {"Admob.cache(\"gameover\")"});
    EXPECT_EQ(callNames(), want);

    const size_t textures = cache->getTextureCount();
    const uint64_t decodes = cache->getDecodeCount();
    KivIntro::initAll();
    EXPECT_EQ(cache->getTextureCount(), textures);
    EXPECT_EQ(cache->getDecodeCount(), decodes);
}

// A launch starts at the intro, which loads nothing before its logo shows; a launch past it
// (tests, benchmarks, replays) loads first, then runs its scene.
TEST_F(IntroTest, LaunchStartsAtTheIntroOrLoadsBeforeSkippingIt) {
    const struct {
        KivApplication::FirstScene first;
        bool loadedAtLaunch;
    } rows[] = {{KivApplication::FirstScene::Intro, false},
                {KivApplication::FirstScene::Menu, true},
                {KivApplication::FirstScene::Game, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.first));
        orb::Director::getInstance()->reset();
        services->calls.clear();
        KivApplication app(row.first);
        ASSERT_TRUE(app.launch());
        orb::Scene* running = orb::Director::getInstance()->getRunningScene();
        EXPECT_EQ(KivIntro::fromScene(running) != nullptr,
                  row.first == KivApplication::FirstScene::Intro);
        EXPECT_EQ(KivMenuMain::fromScene(running) != nullptr,
                  row.first == KivApplication::FirstScene::Menu);
        EXPECT_EQ(KivGameScene::fromScene(running) != nullptr,
                  row.first == KivApplication::FirstScene::Game);
        const bool initCalled = !services->calls.empty() &&
                                describeServiceCall(services->calls.front()) == "Admob.init()";
        EXPECT_EQ(initCalled, row.loadedAtLaunch);
    }
}

} // namespace
} // namespace gametest
