// KivApplication: view set-up, the first scene, background / foreground, the start hook.
//
// The intro loads everything while its logo shows; a launch that starts past it (tests,
// benchmarks, replays start in a game) runs the same loading step first, so every scene finds
// what it needs. The game's settings file is read here, once per launch.
#include "app/KivApplication.h"

#include "app/KivGameScene.h"
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "core/GameSetup.h"
#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Settings.h"

#include "base/Log.h"
#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "ui/KivPanelRecords.h"

#include <algorithm>
#include <memory>

namespace {
using Kiv::kH;
using Kiv::kW;
constexpr float kSmallW = 480, kSmallH = 320;
constexpr float kMediumW = 1024, kMediumH = 768;
constexpr float kLargeW = 2048, kLargeH = 1536;
} // namespace

KivApplication::KivApplication(FirstScene first, std::shared_ptr<Kiv::GameSetup> setup)
    : first_(first), setup_(std::move(setup)) {}
KivApplication::~KivApplication() {
    // A launch whose loop never ran (or never stopped) leaves no save waiting for a frame. The
    // records are left alone: at exit their plug-in may be gone before this object.
    Kiv::GD::Shared::getInstance()->deferSaves(false);
}

float KivApplication::contentScaleForFrameHeight(float h) {
    if (h > kMediumH) return std::min(kLargeH / kH, kLargeW / kW);
    if (h > kSmallH) return std::min(kMediumH / kH, kMediumW / kW);
    return std::min(kSmallH / kH, kSmallW / kW);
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
    director->setDesignResolutionSize(kW, kH, orb::ResolutionPolicy::NoBorder);
    director->setContentScaleFactor(contentScaleForFrameHeight(director->getFrameSize().height));

    Kiv::GD::Shared::getInstance()->getConst().settings = Kiv::GD::GameSettings::load();
    // The player's fullscreen setting follows the window from now on (the run opened it so).
    Kiv::GD::Shared::getInstance()->getSettings().onFullscreen = [](bool on) {
        if (orb::Application* app = orb::Application::getInstance()) app->setFullscreen(on);
    };

    // On a desktop the leaderboard and achievements buttons show this machine's records.
    if (auto* desktop = dynamic_cast<KivServicesDesktop*>(&KivServices::plugin()))
        KivPanelRecords::attachTo(*desktop);
    // From here every save waits for the end of its frame (didPresentFrame).
    deferSaves(true);

    orb::RefPtr<orb::Scene> scene;
    switch (first_) {
    case FirstScene::Intro: scene = KivIntro::createScene(setup_); break;
    case FirstScene::Menu:
        KivIntro::initAll();
        scene = KivMenuMain::createScene(setup_);
        break;
    case FirstScene::Game:
        KivIntro::initAll();
        scene = KivGameScene::createScene(setup_);
        break;
    }
    if (!scene) return false;
    director->runWithScene(scene.get());
    return true;
}

void KivApplication::didEnterBackground() {
    orb::Director::getInstance()->stopAnimation();
    KivGameSounds::getInstance()->frozeMusic(true);
    // A process in the background may be ended without a word.
    flushSaves();
}

void KivApplication::didPresentFrame() { flushSaves(); }

void KivApplication::willStop() { deferSaves(false); }

void KivApplication::deferSaves(bool on) {
    Kiv::GD::Shared::getInstance()->deferSaves(on);
    if (auto* desktop = dynamic_cast<KivServicesDesktop*>(&KivServices::plugin()))
        desktop->deferSaves(on);
}

void KivApplication::flushSaves() {
    Kiv::GD::Shared::getInstance()->flushSaves();
    if (auto* desktop = dynamic_cast<KivServicesDesktop*>(&KivServices::plugin()))
        desktop->flushSaves();
}

void KivApplication::willEnterForeground() {
    orb::Director::getInstance()->startAnimation();
    // A game paused by the focus loss keeps its music paused until it goes on.
    const KivGameScene* game =
        KivGameScene::fromScene(orb::Director::getInstance()->getRunningScene());
    if (!game || !game->isPaused()) KivGameSounds::getInstance()->frozeMusic(false);
}

void KivApplication::didChangeFullscreen(bool on) {
    Kiv::Settings& settings = Kiv::GD::Shared::getInstance()->getSettings();
    if (settings.isFullscreen() != on) settings.setFullscreen(on);
}

KivApplication* KivApplication::startHook(FirstScene first, std::shared_ptr<Kiv::GameSetup> setup) {
    static std::unique_ptr<KivApplication> app;
    ORB_LOGD("main", "start hook: creating the application");
    app.reset(); // a previous application goes before the next one exists
    app = std::make_unique<KivApplication>(first, std::move(setup));
    return app.get();
}
