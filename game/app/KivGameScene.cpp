// KivGameScene: creation and wiring, replay, the back key.
//
// Wiring order matters (the bus calls observers in list order): game layer → ..., this scene,
// HUD; HUD → this scene, game layer. A replay pauses every node of the old game; the delayed
// replacement therefore runs on the engine scene above this layer, which the walk leaves alone,
// under a tag so that the second replay call of the same notification replaces the first.
#include "app/KivGameScene.h"

#include "app/KivMenuMain.h"
#include "core/KivGame.h"
#include "data/KivGameSounds.h"

#include "platform/KivServices.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "ui/KivGameUI.h"

orb::RefPtr<orb::Scene> KivGameScene::createScene() {
    auto scene = orb::Scene::create();
    auto layer = create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get());
    return scene;
}

orb::RefPtr<KivGameScene> KivGameScene::create() { return orb::createWithInit<KivGameScene>(); }

KivGameScene* KivGameScene::fromScene(orb::Scene* scene) {
    if (!scene) return nullptr;
    for (orb::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<KivGameScene*>(child)) return layer;
    return nullptr;
}

KivGameScene::KivGameScene() = default;
KivGameScene::~KivGameScene() = default;

bool KivGameScene::init() {
    if (!orb::Layer::init()) return false;

    auto ui = KivGameUI::create();
    if (!ui) return false;
    ui_ = ui.get();
    ui_->gameOver = 0; // the score may grow from now on
    ui_->attach(this);
    addChild(ui_, 1);

    auto game = KivGame::create(); // builds the whole arena and starts it
    if (!game) return false;
    game_ = game.get();
    game_->attach(this);
    game_->attach(ui_);
    addChild(game_, 0);
    ui_->attach(game_);

    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode k, orb::Event*) {
        if (k == orb::KeyCode::Back) gotoMenuMain();
    };
    orb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys.get(), this);

    KivGameSounds::getInstance()->playMusic(KivGameSounds::Music::Game);
    auto& admob = KivServices::getInstance()->getAdmob();
    admob.cache(KivServices::Admob::ID::HomeBanner);
    admob.show(KivServices::Admob::ID::HomeBanner);
    return true;
}

void KivGameScene::onNotify(GameEvent event, json98::Json) {
    switch (event) {
    case GameEvent::GameEnd: KivGameSounds::getInstance()->stopMusic(); break;
    case GameEvent::GameReplay: replaceGame(); break;
    default: break;
    }
}

void KivGameScene::replaceGame() {
    // Nothing more happens in the old game and its buttons stop reacting.
    walk([](orb::Node* n) {
        n->stopAllActions();
        n->pause();
    });
    auto& admob = KivServices::getInstance()->getAdmob();
    admob.show(KivServices::Admob::ID::GameOver);
    admob.cache(KivServices::Admob::ID::GameOver);

    orb::Node* host = getParent();
    if (!host) return; // a layer outside a scene has nothing to replace
    // The second call within one notification replaces the first pending replacement, so
    // exactly one new scene is built.
    host->stopAllActionsByTag(kReplaceTag);
    auto replace = orb::sequence({orb::delayTime(kReplaceDelaySec), orb::callFunc([] {
                                      if (auto next = createScene())
                                          orb::Director::getInstance()->replaceScene(next.get());
                                  })});
    replace->setTag(kReplaceTag);
    host->runAction(replace.get());
}

void KivGameScene::gotoMenuMain() {
    auto& admob = KivServices::getInstance()->getAdmob();
    admob.show(KivServices::Admob::ID::GameOver);
    admob.cache(KivServices::Admob::ID::GameOver);
    // The music plays on until the menu starts its own track.
    if (auto menu = KivMenuMain::createScene())
        orb::Director::getInstance()->replaceScene(menu.get());
}
