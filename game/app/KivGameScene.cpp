// KivGameScene: creation and wiring, replay, the back key.
//
// Wiring order matters (the bus calls observers in list order): game layer → ..., this scene,
// HUD; HUD → this scene, game layer. A replay pauses every node of the old game; the delayed
// replacement therefore runs on the engine scene above this layer, which the walk leaves alone,
// under a tag so that the second replay call of the same notification replaces the first.
// The pause remembers which nodes it paused, so nodes the game itself holds paused (the bonus
// units after a kill) stay paused when it resumes.
#include "app/KivGameScene.h"

#include "app/KivDemo.h"
#include "app/KivMenuMain.h"
#include "app/LayerScene.h"
#include "boss/KivBoss.h"
#include "core/GameSetup.h"
#include "core/KivGame.h"
#include "core/KivHero.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"

#include "platform/KivServices.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "ui/KivGameUI.h"
#include "ui/KivPanel.h"
#include "ui/KivPauseUI.h"
#include "ui/KivSteerHint.h"
#include "ui/MISpriteSimple.h"

orb::RefPtr<orb::Scene> KivGameScene::createScene(std::shared_ptr<Kiv::GameSetup> setup) {
    return Kiv::sceneWithLayer<KivGameScene>(std::move(setup));
}

orb::RefPtr<KivGameScene> KivGameScene::create(std::shared_ptr<Kiv::GameSetup> setup) {
    return orb::createWithInit<KivGameScene>(std::move(setup));
}

KivGameScene* KivGameScene::fromScene(orb::Scene* scene) {
    if (!scene) return nullptr;
    for (orb::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<KivGameScene*>(child)) return layer;
    return nullptr;
}

KivGameScene::KivGameScene() = default;
KivGameScene::~KivGameScene() = default;

bool KivGameScene::init(std::shared_ptr<Kiv::GameSetup> setup) {
    if (!orb::Layer::init()) return false;
    setup_ = Kiv::orPlayerSetup(std::move(setup));

    auto ui = KivGameUI::create();
    if (!ui) return false;
    ui_ = ui.get();
    ui_->gameOver = 0; // the score may grow from now on
    ui_->attach(this);
    addChild(ui_, 1);

    auto game = KivGame::create(*setup_); // builds the whole arena and starts it
    if (!game) return false;
    game_ = game.get();
    game_->attach(this);
    game_->attach(ui_);
    addChild(game_, 0);
    ui_->attach(game_);
    ui_->endMenuShown = [this] {
        if (!setup_->hooks) return;
        const auto place = [](const orb::Node* button) -> std::optional<orb::Vec2> {
            if (!button) return std::nullopt;
            return button->getParent()->convertToWorldSpace(button->getPosition());
        };
        setup_->hooks->endPanelShown({.replay = place(ui_->endMenu.replay),
                                      .leaderboard = place(ui_->endMenu.leaderboard),
                                      .share = place(ui_->endMenu.share)});
    };
    ui_->shipAt = [game = game_] {
        const KivHero* hero = game->getHero();
        return hero && hero->getParent()
                   ? hero->getParent()->convertToWorldSpace(hero->getPosition())
                   : orb::Vec2();
    };

    if (KivSteerHint::wanted(Kiv::GD::Shared::getInstance()->getSettings().getSteeredSec())) {
        auto hint = KivSteerHint::create(KivSteerHint::lookForThisMachine(),
                                         game_->getOrbitCenter(), game_->getOrbitRadius());
        if (hint) {
            hint_ = hint.get();
            ui_->addChild(hint_);
        }
    }

    auto pause = KivPauseUI::create([this] { resumeGame(); }, [this] { thaw(); },
                                    [this] { gotoMenuMain(); });
    if (!pause) return false;
    pauseUI_ = pause.get();
    addChild(pauseUI_, 2);

    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode k, orb::Event*) {
        if (k == orb::KeyCode::Back) {
            gotoMenuMain();
        } else if (k == orb::KeyCode::P || k == orb::KeyCode::Pause) {
            // The same key pauses and resumes; during the countdown it pauses again.
            if (!frozen_ || pauseUI_->isCountingDown())
                pauseGame();
            else
                resumeGame();
        }
    };
    orb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys.get(), this);

    KivGameSounds::getInstance()->playMusic(KivGameSounds::Music::Game);
    auto& admob = KivServices::getInstance()->getAdmob();
    admob.cache(KivServices::Admob::ID::HomeBanner);
    admob.show(KivServices::Admob::ID::HomeBanner);
    return true;
}

void KivGameScene::dropSteerHint() {
    if (!hint_) return;
    hint_->removeFromParent();
    hint_ = nullptr;
}

void KivGameScene::onNotify(GameEvent event, json98::Json) {
    // The hint hears the ship's events through this scene (no payload of theirs matters), so the
    // game's observer list stays as designed.
    if (hint_ && (event == GameEvent::HeroMoving || event == GameEvent::HeroStopped ||
                  event == GameEvent::HeroKilled || event == GameEvent::GameEnd))
        hint_->onNotify(event, json98::Json(0));
    switch (event) {
    case GameEvent::GameEnd: KivGameSounds::getInstance()->stopMusic(); break;
    case GameEvent::GameReplay: replaceGame(); break;
    default: break;
    }
}

void KivGameScene::onEnter() {
    orb::Layer::onEnter();
    if (auto* scene = dynamic_cast<orb::Scene*>(getParent()))
        scene->restsWhen = [this] { return isResting(); };
    if (setup_->hooks) {
        const bool demo = KivDemo::fromScene(dynamic_cast<orb::Scene*>(getParent())) != nullptr;
        setup_->hooks->sceneEntered(demo ? Kiv::RunScene::Demo : Kiv::RunScene::Game, this,
                                    std::nullopt);
    }
    // Not tied to a node: a focus loss must reach the scene however its children are paused.
    focusListener_ = orb::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        orb::EventDispatcher::kFocusEvent, [this](orb::EventCustom* e) {
            if (!*static_cast<bool*>(e->getUserData())) pauseGame();
        });
}

void KivGameScene::onExit() {
    if (auto* scene = dynamic_cast<orb::Scene*>(getParent())) scene->restsWhen = nullptr;
    if (setup_->hooks) setup_->hooks->gameLeft(this);
    if (focusListener_) {
        orb::Director::getInstance()->getEventDispatcher()->removeEventListener(focusListener_);
        focusListener_ = nullptr;
    }
    orb::Layer::onExit();
}

bool KivGameScene::pauseGame() {
    if (leaving_ || !ui_ || ui_->gameOver != 0) return false;
    if (!frozen_) freeze();
    pauseUI_->showPaused();
    return true;
}

bool KivGameScene::isResting() const {
    if (!frozen_ || leaving_ || !pauseUI_ || !pauseUI_->isShown() || pauseUI_->isCountingDown() ||
        !pauseUI_->isStill())
        return false;
    // A panel over the paused game (the settings) moves while it opens or a row answers.
    const orb::Node* scene = getParent();
    if (!scene) return true;
    for (orb::Node* child : scene->getChildren()) {
        if (!dynamic_cast<KivPanel*>(child)) continue;
        bool moving = false;
        child->walk([&moving](orb::Node* n) { moving = moving || n->getNumberOfRunningActions(); });
        if (moving) return false;
    }
    return true;
}

void KivGameScene::listen(KivObserver* observer) const { game_->attach(observer); }

int KivGameScene::score() const { return static_cast<int>(ui_->score.total); }

const KivHero* KivGameScene::ship() const { return game_->getHero(); }

int KivGameScene::bossStage() const {
    const KivBoss* boss = game_->getBoss();
    return boss ? boss->getStage() : -1;
}

bool KivGameScene::advancesNextStep() const { return !frozen_ || pauseUI_->endsNextStep(); }

bool KivGameScene::resumeGame() {
    if (!frozen_ || pauseUI_->isCountingDown()) return false;
    pauseUI_->startCountdown();
    return true;
}

void KivGameScene::freeze() {
    frozen_ = true;
    frozenNodes_.clear();
    for (orb::Node* root : {static_cast<orb::Node*>(game_), static_cast<orb::Node*>(ui_)}) {
        root->walk([this](orb::Node* n) {
            if (n->isPaused()) return; // the game's own pause stays the game's
            n->pause();
            frozenNodes_.emplace_back(n);
        });
    }
    KivGameSounds::getInstance()->frozeMusic(true);
}

void KivGameScene::thaw() {
    if (!frozen_) return;
    frozen_ = false;
    for (const orb::RefPtr<orb::Node>& n : frozenNodes_)
        n->resume();
    frozenNodes_.clear();
    KivGameSounds::getInstance()->frozeMusic(false);
    // An arrow, finger or pad direction held through the countdown steers from its first step;
    // one let go during the pause stops the ship.
    game_->steerByHeldInput();
}

void KivGameScene::replaceGame() {
    leaving_ = true;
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
    auto replace = orb::sequence({orb::delayTime(kReplaceDelaySec), orb::callFunc([setup = setup_] {
                                      if (auto next = createScene(setup))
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
    if (auto menu = KivMenuMain::createScene(setup_))
        orb::Director::getInstance()->replaceScene(menu.get());
}
