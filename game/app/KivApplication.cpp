// KivApplication: view set-up, the first scene, background / foreground, the start hook.
//
// Until the intro exists, launch does the intro's preparation itself (search paths "images"
// then "db", the texture registry, the sound singleton, the services facade, every animation
// atlas image) so that the game scene finds everything it needs; the intro takes that over
// when it lands. The game's settings file is read here, once per launch.
#include "app/KivApplication.h"

#include "app/KivGameScene.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/KivServices.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "skeleton/SkeletonFactory.h"

#include <algorithm>
#include <memory>

namespace {
constexpr float kDesignW = 360, kDesignH = 640;
constexpr float kSmallW = 480, kSmallH = 320;
constexpr float kMediumW = 1024, kMediumH = 768;
constexpr float kLargeW = 2048, kLargeH = 1536;

// Every character's atlas, in the preloading order (repeats included: a second load of the
// same atlas decodes nothing).
constexpr const char* kPreloadAtlases[] = {
    "boom_3/Boom_3_tex.json",     "boss_new/Boss_new_tex.json", "heart/Heart_tex.json",
    "heart/Heart_tex.json",       "ship_2/Ship_2_tex.json",     "rocket_3/Rocket_3_tex.json",
    "pony/Pony_tex.json",         "bee/Bee_tex.json",           "paw/Paw_tex.json",
    "rocket_2/Rocket_2_tex.json", "rocket_4/Rocket_4_tex.json", "portal/Portal_tex.json",
    "cat/Cat_tex.json",           "rocket_3/Rocket_3_tex.json",
};
} // namespace

KivApplication::KivApplication() = default;
KivApplication::~KivApplication() = default;

float KivApplication::contentScaleForFrameHeight(float h) {
    if (h > kMediumH) return std::min(kLargeH / kDesignH, kLargeW / kDesignW);
    if (h > kSmallH) return std::min(kMediumH / kDesignH, kMediumW / kDesignW);
    return std::min(kSmallH / kDesignH, kSmallW / kDesignW);
}

void KivApplication::initGLContextAttrs() {
    orb::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    setGLContextAttrs(attrs);
}

bool KivApplication::launch() {
    orb::Director* director = orb::Director::getInstance();
    director->setAnimationInterval(orb::kFixedStep);
    director->setDesignResolutionSize(kDesignW, kDesignH, orb::ResolutionPolicy::NoBorder);
    director->setContentScaleFactor(contentScaleForFrameHeight(director->getFrameSize().height));

    // The intro's preparation, until the intro exists.
    director->setProjection(orb::Projection::_2D);
    auto* files = orb::FileUtils::getInstance();
    files->addSearchPath("images"); // appended after the default paths; never twice
    files->addSearchPath("db");
    Kiv::GD::Shared::getInstance()->getConst().settings = Kiv::GD::GameSettings::load();
    Kiv::Textures::initAndPreload();
    KivGameSounds::getInstance();
    KivServices::getInstance()->init();
    {
        // A throw-away factory: only the atlas images matter, and they stay in the texture
        // cache after it goes, so no scene decodes one mid-game.
        orb::skeleton::SkeletonFactory preloader;
        for (const char* atlas : kPreloadAtlases)
            preloader.loadTextureAtlasData(atlas, "", 0);
        KivServices::getInstance()->getAdmob().cache(KivServices::Admob::ID::GameOver);
    }

    auto scene = KivGameScene::createScene();
    if (!scene) return false;
    director->runWithScene(scene.get());
    return true;
}

void KivApplication::didEnterBackground() {
    orb::Director::getInstance()->stopAnimation();
    KivGameSounds::getInstance()->frozeMusic(true);
}

void KivApplication::willEnterForeground() {
    orb::Director::getInstance()->startAnimation();
    KivGameSounds::getInstance()->frozeMusic(false);
}

KivApplication* KivApplication::startHook() {
    static std::unique_ptr<KivApplication> app;
    ORB_LOGD("main", "start hook: creating the application");
    app.reset(); // a previous application goes before the next one exists
    app = std::make_unique<KivApplication>();
    return app.get();
}
