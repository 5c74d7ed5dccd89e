// The ring, an explosion and the background on real GL (offscreen): the ring's border lands on
// its radius around the ring's origin, an explosion lights its centre and leaves nothing behind
// once over, and the background covers the whole frame with stars and turns teal on a level-up.
// Each test writes its frame as a PNG into the render scratch folder.
#include "arena/KivBg.h"
#include "arena/KivBooms.h"
#include "arena/Pancake.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/GLFixture.h"
#include "support/TestDir.h"

#include "render/Image.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

#include <cmath>

namespace {

using orbtest::Rgba;

int lum(const Rgba& p) { return (p.r + p.g + p.b) / 3; }

class ArenaPixels : public orbtest::GLFixture {
protected:
    void SetUp() override {
        orb::Director::getInstance()->reset();
        orbtest::useGeneratedAssets(orbtest::freshTestDir("arena-render").string() + "/");
        GLFixture::SetUp();
        scene = orb::Scene::create();
        orb::Director::getInstance()->runWithScene(scene.get());
        orb::stepFrames(1);
    }
    void TearDown() override { orb::Director::getInstance()->reset(); }
    void shoot(const char* name) {
        ASSERT_TRUE(orb::saveFramebufferPNG(*renderer(), orbtest::tmpDir() + "/" + name));
    }

    orb::RefPtr<orb::Scene> scene;
};

TEST_F(ArenaPixels, RingBorderSitsOnItsRadiusAroundItsOrigin) {
    auto ring = Kiv::Other::Pancake::create(8.0f, 4.0f, 40.0f, orb::Color4F{1, 0, 0, 1}, 1.0f, 40,
                                            false, false);
    ASSERT_TRUE(ring);
    ring->setPosition(50, 50);
    scene->addChild(ring.get());
    ring->run();
    orb::stepFrames(50);
    ASSERT_TRUE(ring->isAnimating());
    const float r = ring->getDrawn().radius, w = ring->getDrawn().width;
    ASSERT_GT(r, 15.0f);
    ASSERT_LT(w + 3, r) << "a ring, not a disc, at this point";
    draw(scene.get());
    shoot("pancake_ring.png");

    for (int k = 0; k < 8; ++k) {
        const float a = 2 * orb::kPi * float(k) / 8;
        const auto onRing = [&](float radius) {
            return at(int(std::lround(50 + radius * std::cos(a))),
                      int(std::lround(50 + radius * std::sin(a))));
        };
        EXPECT_GT(onRing(r).r, 200) << "border at angle " << k << "/8";
        EXPECT_LT(onRing(r).g, 30);
        EXPECT_LT(lum(onRing(r + w + 3)), 10) << "outside the border";
        EXPECT_LT(lum(onRing(r - w - 3)), 10) << "inside the border";
    }
    EXPECT_LT(lum(at(50, 50)), 10) << "the centre stays clear";
}

TEST_F(ArenaPixels, ExplosionLightsItsCentreThenLeavesNothing) {
    auto booms = KivBooms::create();
    ASSERT_TRUE(booms);
    scene->addChild(booms.get());
    json98::Json boom;
    boom["x"] = json98::Json(50.0);
    boom["y"] = json98::Json(50.0);
    boom["size"] = json98::Json(0.3); // a 100-pixel frame: the flash is 0.22 W × 0.3 ≈ 24 wide
    booms->runExplosion(boom);

    orb::stepFrames(6); // the yellow discs and the flash cover the centre
    draw(scene.get());
    shoot("explosion_early.png");
    const Rgba centre = at(50, 50);
    EXPECT_GT(centre.r, 150);
    EXPECT_GT(centre.g, 120) << "yellow, not the red ring";
    EXPECT_LT(lum(at(3, 97)), 10) << "corners stay dark";

    orb::stepFrames(12); // the red ring grows out
    draw(scene.get());
    shoot("explosion_ring.png");

    orb::stepSeconds(1.2); // rings hidden, flash hidden, sparks (life up to 0.84 s) gone
    draw(scene.get());
    int lit = 0;
    for (int y = 0; y < fbH_; y += 2)
        for (int x = 0; x < fbW_; x += 2)
            lit += lum(at(x, y)) > 10 ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(ArenaPixels, BackgroundCoversTheFrameWithStarsAndTurnsTealOnALevelUp) {
    Kiv::Textures::initAndPreload();
    auto bg = KivBg::create();
    ASSERT_TRUE(bg);
    scene->addChild(bg.get());
    orb::stepFrames(1);
    const orb::Color4F magenta{1, 0, 1, 1};
    const auto countWhere = [this](const auto& pred) {
        int n = 0;
        for (int y = 0; y < fbH_; ++y)
            for (int x = 0; x < fbW_; ++x)
                n += pred(at(x, y)) ? 1 : 0;
        return n;
    };
    const auto uncovered = [](const Rgba& p) { return p.r > 200 && p.g < 40 && p.b > 200; };
    const auto starLit = [](const Rgba& p) { return lum(p) > 90; };
    // The gradient's own colour on row y: its darkest pixel (stars only add light).
    const auto rowGround = [this](int y) {
        Rgba best = at(0, y);
        for (int x = 1; x < fbW_; ++x)
            if (lum(at(x, y)) < lum(best)) best = at(x, y);
        return best;
    };

    draw(scene.get(), magenta);
    shoot("bg_idle.png");
    EXPECT_EQ(countWhere(uncovered), 0) << "the gradient lies behind every pixel";
    EXPECT_GT(countWhere(starLit), 20) << "stars at the first frame";
    EXPECT_LT(lum(rowGround(95)), 40) << "deep blue at rest";

    bg->onNotify(GameEvent::LevelUp, json98::Json(0));
    orb::stepFrames(52); // the tint at its height, the warp held at 50x
    draw(scene.get(), magenta);
    shoot("bg_warp.png");
    EXPECT_EQ(countWhere(uncovered), 0);
    const Rgba top = rowGround(95), bottom = rowGround(2);
    EXPECT_GT(top.g, 120) << "teal at the top";
    EXPECT_GT(top.g, top.r + 80);
    EXPECT_LT(lum(bottom), lum(top)) << "the gradient still darkens downwards";
}

} // namespace
