// KivIntro: the logo, its ghosts and the loading step.
//
// The loading runs inside the main logo's sequence, right after its fade-in, so the logo is on
// screen while the frame waits for it. The ghosts' jitter repeats for ever; the scene change
// ends it (their own fade-out would end 0.06 s after the main logo's). Children are found by tag
// (the layer keeps no members).
#include "app/KivIntro.h"

#include "app/KivMenuMain.h"
#include "app/LayerScene.h"
#include "core/GameSetup.h"
#include "core/RunHooks.h"
#include "data/Design.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "platform/FileUtils.h"
#include "platform/KivServices.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "skeleton/SkeletonFactory.h"
#include "ui/Jitter.h"

namespace {

using Kiv::kW;
constexpr orb::Color4B kBackground{9, 0, 14, 255};
constexpr int kTagLogo = 1, kTagGhostA = 2, kTagGhostB = 3;

// Every character's atlas, in the preloading order (repeats included: a second load of the
// same atlas decodes nothing).
constexpr const char* kPreloadAtlases[] = {
    "boom_3/Boom_3_tex.json",     "boss_new/Boss_new_tex.json", "heart/Heart_tex.json",
    "heart/Heart_tex.json",       "ship_2/Ship_2_tex.json",     "rocket_3/Rocket_3_tex.json",
    "pony/Pony_tex.json",         "bee/Bee_tex.json",           "paw/Paw_tex.json",
    "rocket_2/Rocket_2_tex.json", "rocket_4/Rocket_4_tex.json", "portal/Portal_tex.json",
    "cat/Cat_tex.json",           "rocket_3/Rocket_3_tex.json",
};

orb::RefPtr<orb::Sprite> logoSprite(const orb::Vec2& at, float visibleWidth) {
    auto sprite = orb::Sprite::create(KivIntro::kLogoFile);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    if (orb::Texture* t = sprite->getTexture()) {
        t->setAliasTexParameters(); // the logo is pixel art: keep its edges hard
        sprite->setScale(float(double(visibleWidth) * 1.1 / double(t->getPixelsWide())));
    }
    sprite->setOpacity(0);
    return sprite;
}

} // namespace

orb::RefPtr<orb::Scene> KivIntro::createScene(std::shared_ptr<Kiv::GameSetup> setup) {
    return Kiv::sceneWithLayer<KivIntro>(std::move(setup));
}

orb::RefPtr<KivIntro> KivIntro::create(std::shared_ptr<Kiv::GameSetup> setup) {
    auto layer = orb::createWithInit<KivIntro>();
    if (layer) layer->setup_ = std::move(setup);
    return layer;
}

KivIntro* KivIntro::fromScene(orb::Scene* scene) {
    if (!scene) return nullptr;
    for (orb::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<KivIntro*>(child)) return layer;
    return nullptr;
}

void KivIntro::onEnter() {
    orb::Layer::onEnter();
    if (setup_ && setup_->hooks) setup_->hooks->sceneEntered(Kiv::RunScene::Intro, nullptr, {});
}

KivIntro::KivIntro() = default;
KivIntro::~KivIntro() = default;

orb::Sprite* KivIntro::getLogo() const {
    return static_cast<orb::Sprite*>(getChildByTag(kTagLogo));
}

orb::Sprite* KivIntro::getGhost(int which) const {
    return static_cast<orb::Sprite*>(getChildByTag(which == 0 ? kTagGhostA : kTagGhostB));
}

bool KivIntro::init() {
    if (!orb::Layer::init()) return false;
    orb::Director* d = orb::Director::getInstance();
    const orb::Vec2 centre = d->getVisibleOrigin() + orb::Vec2(d->getVisibleSize().width * 0.5f,
                                                               d->getVisibleSize().height * 0.5f);
    if (auto bg = orb::LayerColor::create(kBackground)) addChild(bg.get());

    // A missing logo leaves an empty intro that still loads and still hands over on time.
    const int tags[] = {kTagGhostA, kTagGhostB, kTagLogo};
    for (int tag : tags) {
        auto sprite = logoSprite(centre, d->getVisibleSize().width);
        if (!sprite) continue;
        if (tag != kTagLogo) sprite->setBlendFunc(orb::BlendFunc::ADDITIVE);
        addChild(sprite.get(), 0, tag);
    }

    auto sequence = orb::sequence({
        orb::eased(orb::fadeTo(kFadeInSec, 255), orb::Ease::ExponentialOut),
        orb::callFunc([] { initAll(); }),
        orb::callFunc([this] { startGhostEffect(); }),
        orb::delayTime(kHoldSec),
        orb::fadeTo(kFadeOutSec, 0),
        orb::callFunc([this] {
            if (auto menu = KivMenuMain::createScene(setup_))
                orb::Director::getInstance()->replaceScene(menu.get());
        }),
    });
    if (orb::Node* logo = getChildByTag(kTagLogo))
        logo->runAction(sequence.get());
    else
        runAction(sequence.get()); // the same timeline without a logo to fade
    return true;
}

void KivIntro::startGhostEffect() {
    const float d = kW * 0.1f * kGhostOffsetFactor;
    struct Jitter {
        int tag;
        orb::Vec2 moves[4];
    };
    const Jitter jitters[] = {
        {kTagGhostA, {{d, d}, {-d, -d}, {d, -d}, {-d, d}}},
        {kTagGhostB, {{d, -d}, {-d, d}, {d, d}, {-d, -d}}},
    };
    for (const Jitter& j : jitters) {
        orb::Node* ghost = getChildByTag(j.tag);
        if (!ghost) continue;
        const orb::Vec2 p = ghost->getPosition();
        ghost->runAction(
            orb::sequence({
                              orb::eased(orb::fadeTo(kFadeInSec * kGhostFadeInShare, kGhostOpacity),
                                         orb::Ease::ExponentialOut),
                              orb::delayTime(kHoldSec),
                              orb::fadeTo(kFadeOutSec, 0),
                          })
                .get());
        Kiv::UI::jitter(*ghost, p, j.moves, kGhostStepSec);
    }
}

void KivIntro::initAll() {
    orb::Director::getInstance()->setProjection(orb::Projection::_2D);
    auto* files = orb::FileUtils::getInstance();
    files->addSearchPath("images"); // appended after the default paths; never twice
    files->addSearchPath("db");
    Kiv::Textures::initAndPreload();
    KivGameSounds::getInstance();
    KivServices::getInstance()->init();
    // A throw-away factory: only the atlas images matter, and they stay in the texture cache
    // after it goes, so no scene decodes one mid-game.
    orb::skeleton::SkeletonFactory preloader;
    for (const char* atlas : kPreloadAtlases)
        preloader.loadTextureAtlasData(atlas, "", 0);
    KivServices::getInstance()->getAdmob().cache(KivServices::Admob::ID::GameOver);
}
