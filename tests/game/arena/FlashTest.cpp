// The game's flashes on real GL (offscreen), with reduced flashing off and on: an explosion, the
// ship's explosion and the super explosion's blinking warning beam. A flash's own light is the
// frame minus the same frame with the flash's nodes hidden, taken every frame of its life. With
// the setting on, no flash shows more than 30 % of the light it has with the setting off, nor
// covers more than a quarter of the screen. The screen is the design's 360 x 640, drawn at 100
// pixels high into the fixture's frame; the brightest frames are written as PNGs.
#include "arena/KivBooms.h"
#include "arena/Pancake.h"
#include "boss/KivAbilitySuperExplosionWithShield.h"
#include "data/GD.h"
#include "data/Settings.h"
#include "data/Textures.h"
#include "support/Assets.h"
#include "support/GLFixture.h"
#include "support/TestDir.h"

#include "render/Image.h"
#include "render/Sprite.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"
#include "skeleton/ArmatureDisplay.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr float kScreenW = 360, kScreenH = 640;
constexpr float kToPixels = 100.0f / kScreenH;

double luminance(const orbtest::Rgba& p) { return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b; }

// What one flash did over its life.
struct Measure {
    double peak = 0;     // its brightest light on a pixel, 0..255
    double coverage = 0; // the largest share of the screen it lit visibly in one frame
    int brightestFrame = 0;
};

class FlashPixels : public orbtest::GLFixture {
protected:
    void SetUp() override {
        orb::Director::getInstance()->reset();
        orbtest::useGeneratedAssets(orbtest::freshTestDir("flash-render").string() + "/");
        GLFixture::SetUp();
        Kiv::GD::Shared::getInstance()->getSettings().load();
        Kiv::Textures::initAndPreload();
    }
    void TearDown() override {
        Kiv::GD::Shared::getInstance()->getSettings().setReducedFlashing(false);
        orb::Director::getInstance()->reset();
    }

    // A fresh scene with the design's screen scaled into the frame; flashes go under `screen`.
    void newScene() {
        scene = orb::Scene::create();
        orb::Director* d = orb::Director::getInstance();
        if (d->getRunningScene()) d->reset(); // one scene at a time, as the game runs them
        d->runWithScene(scene.get());
        auto s = orb::Node::create();
        s->setScale(kToPixels);
        scene->addChild(s.get());
        screen = s.get();
        orb::stepFrames(1);
    }

    // Steps `frames` frames; at each, the light of the nodes `flash` gives is measured.
    Measure watch(int frames, const std::function<std::vector<orb::Node*>()>& flash,
                  const std::string& shot) {
        Measure m;
        const double screenPixels = kScreenW * kScreenH * kToPixels * kToPixels;
        std::vector<uint8_t> lit, brightest;
        for (int f = 0; f < frames; ++f) {
            orb::stepFrames(1);
            draw(scene.get());
            lit = pixels_;
            const std::vector<orb::Node*> nodes = flash();
            std::vector<bool> shown;
            for (orb::Node* n : nodes) {
                shown.push_back(n->isVisible());
                n->setVisible(false);
            }
            draw(scene.get());
            for (size_t i = 0; i < nodes.size(); ++i)
                nodes[i]->setVisible(shown[i]);
            double framePeak = 0;
            int visible = 0;
            for (size_t i = 0; i + 3 < lit.size(); i += 4) {
                const double light = luminance({lit[i], lit[i + 1], lit[i + 2], 255}) -
                                     luminance({pixels_[i], pixels_[i + 1], pixels_[i + 2], 255});
                framePeak = std::max(framePeak, light);
                visible += light > 12 ? 1 : 0;
            }
            m.coverage = std::max(m.coverage, double(visible) / screenPixels);
            if (framePeak > m.peak) {
                m.peak = framePeak;
                m.brightestFrame = f;
                brightest = lit;
            }
        }
        if (!brightest.empty()) {
            EXPECT_TRUE(orb::savePNG(orbtest::tmpDir() + "/" + shot, fbW_, fbH_, brightest.data()));
        }
        return m;
    }

    orb::RefPtr<orb::Scene> scene;
    orb::Node* screen = nullptr;
};

TEST_F(FlashPixels, ReducedFlashingDimsEveryFlashToAThirdAndAQuarterOfTheScreen) {
    json98::Json shipBoom; // as the game layer sends it for the destroyed ship
    shipBoom["x"] = json98::Json(180.0);
    shipBoom["y"] = json98::Json(250.0);
    shipBoom["size"] = json98::Json(1.1);
    shipBoom["psDetailOn"] = json98::Json(true);
    shipBoom["psDetailColor.r"] = json98::Json(230);
    shipBoom["psDetailColor.g"] = json98::Json(255);
    shipBoom["psDetailColor.b"] = json98::Json(255);
    json98::Json boom; // an attack's ending
    boom["x"] = json98::Json(180.0);
    boom["y"] = json98::Json(380.0);
    boom["size"] = json98::Json(1.0);

    struct Flash {
        const char* name;
        int frames;
        // Starts the flash in the fresh scene and says which nodes are its light.
        std::function<std::function<std::vector<orb::Node*>()>(orb::Node* screen)> start;
    };
    const auto explosion = [](json98::Json payload) {
        return [payload](orb::Node* screen) {
            auto booms = KivBooms::create();
            screen->addChild(booms.get());
            booms->runExplosion(payload);
            const KivBooms::ExplosionSet& set = booms->getPool()[0];
            std::vector<orb::Node*> nodes = {set.ring2, set.ring3};
            if (set.armature) nodes.push_back(set.armature);
            return std::function<std::vector<orb::Node*>()>([nodes] { return nodes; });
        };
    };
    const Flash flashes[] = {
        {"explosion", 40, explosion(boom)},
        {"ship_explosion", 40, explosion(shipBoom)},
        {"beam_warning", int(KivAbilitySuperExplosionWithShield::kWarningSec * 60) - 1,
         [](orb::Node* screen) {
             // The game layer's shape: layer, boss, the abilities node, the ability.
             auto layer = orb::Node::create();
             auto boss = orb::Node::create();
             auto abilities = orb::Node::create();
             boss->setPosition(180, 380);
             screen->addChild(layer.get());
             layer->addChild(boss.get());
             boss->addChild(abilities.get());
             auto ability = KivAbilitySuperExplosionWithShield::createAbility(nullptr);
             abilities->addChild(ability.get());
             ability->run();
             orb::Node* beam = ability->getShieldBeam();
             return std::function<std::vector<orb::Node*>()>(
                 [beam] { return std::vector<orb::Node*>{beam}; });
         }},
    };
    for (const Flash& f : flashes) {
        SCOPED_TRACE(f.name);
        Measure off, on;
        for (bool reduced : {false, true}) {
            Kiv::GD::Shared::getInstance()->getSettings().setReducedFlashing(reduced);
            srand48(5);
            newScene();
            const auto nodes = f.start(screen);
            (reduced ? on : off) =
                watch(f.frames, nodes,
                      std::string("flash_") + f.name + (reduced ? "_reduced" : "") + ".png");
        }
        EXPECT_GT(off.peak, 150) << "a real flash to begin with";
        EXPECT_LE(on.peak, 0.3 * off.peak + 6) << "off " << off.peak << " on " << on.peak;
        EXPECT_GT(on.peak, 0.15 * off.peak) << "dimmed, still seen";
        EXPECT_LE(on.coverage, 0.25);
    }
}

} // namespace
