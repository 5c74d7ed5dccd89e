// KivDemo: the guards, the label, the input that ends it and the player that steers it.
//
// The player is the dodging one at its default reaction, steering through the game layer's
// motion states (the same ones a touch or an arrow sets), so no touch of its own ever reaches the
// dispatcher: every touch and key there is a person's, and ends the demo.
#include "app/KivDemo.h"

#include "app/DodgePlayer.h"
#include "app/KivGameScene.h"
#include "app/KivMenuMain.h"
#include "core/GameSetup.h"
#include "core/KivGame.h"
#include "core/KivHero.h"
#include "data/GD.h"

#include "platform/KivServices.h"
#include "platform/KivServicesPlugin.h"
#include "render/Label.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "ui/KivGameUI.h"

#include <vector>

namespace {
constexpr const char* kDemoName = "veltranix.demo";
constexpr const char* kFont = "fonts/TitilliumWeb-Black.ttf";

// Drops every call: a demo asks nothing of the platform and tells it nothing.
class SilentServices : public KivServicesPlugin {
public:
    orb::Value call(const KivServiceCall&) override { return orb::Value(); }
};
} // namespace

// Holds the saved data in memory and silences the services from its making to its end.
class KivDemo::Guard {
public:
    Guard() {
        Kiv::GD::Shared::getInstance()->getSaved().holdWrites();
        previous_ = KivServices::setPlugin(std::make_unique<SilentServices>());
    }
    ~Guard() {
        KivServices::setPlugin(std::move(previous_));
        Kiv::GD::Shared::getInstance()->getSaved().releaseWrites();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    std::unique_ptr<KivServicesPlugin> previous_;
};

orb::RefPtr<orb::Scene> KivDemo::createScene(std::shared_ptr<Kiv::GameSetup> setup) {
    // The guards come first: the game scene already talks to the services as it is built.
    auto guard = std::make_unique<Guard>();
    orb::RefPtr<orb::Scene> scene = KivGameScene::createScene(setup);
    KivGameScene* layer = KivGameScene::fromScene(scene.get());
    auto demo = orb::createWithInit<KivDemo>();
    if (!scene || !layer || !demo) return nullptr;
    demo->guard_ = std::move(guard);
    demo->setup_ = std::move(setup);
    demo->setName(kDemoName);
    demo->game_ = layer->getGame();
    layer->dropSteerHint();
    // After the HUD among the game's observers: its end panel exists when the demo hears the end.
    if (demo->game_) demo->game_->attach(demo.get());
    layer->addChild(demo.get(), 1000);
    return scene;
}

KivDemo* KivDemo::fromScene(orb::Scene* scene) {
    KivGameScene* layer = KivGameScene::fromScene(scene);
    return layer ? dynamic_cast<KivDemo*>(layer->getChildByName(kDemoName)) : nullptr;
}

KivDemo::KivDemo() = default;
KivDemo::~KivDemo() = default;

bool KivDemo::init() {
    if (!orb::Node::init()) return false;
    player_ = std::make_unique<Kiv::Run::DodgePlayer>();
    orb::Director* d = orb::Director::getInstance();
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    // No font, no label: the demo plays on all the same.
    if (auto label = orb::Label::createWithTTF("DEMO", kFont, 40.0f)) {
        label->setPosition(orb::Vec2(o.x + v.width * 0.5f, o.y + v.height * 0.2f));
        label->runAction(orb::repeatForever(orb::blink(kLabelBlinkSec, 1)).get());
        addChild(label.get());
    }
    return true;
}

void KivDemo::onEnter() {
    orb::Node::onEnter();
    orb::EventDispatcher* ed = orb::Director::getInstance()->getEventDispatcher();
    auto touches = orb::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](orb::Touch*, orb::Event* e) {
        onInput(e);
        return true;
    };
    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode, orb::Event* e) { onInput(e); };
    keys->onKeyReleased = [](orb::KeyCode, orb::Event* e) { e->stopPropagation(); };
    ed->addEventListenerWithFixedPriority(touches.get(), kInputPriority);
    ed->addEventListenerWithFixedPriority(keys.get(), kInputPriority);
    touches_ = touches.get();
    keys_ = keys.get();
    // Before the game layer's own update: the demo's input comes first, as a person's does.
    scheduleUpdateWithPriority(-100);
}

void KivDemo::onExit() {
    orb::EventDispatcher* ed = orb::Director::getInstance()->getEventDispatcher();
    if (touches_) ed->removeEventListener(touches_);
    if (keys_) ed->removeEventListener(keys_);
    touches_ = keys_ = nullptr;
    unscheduleUpdate();
    if (game_) std::erase(game_->observers, static_cast<KivObserver*>(this));
    game_ = nullptr;
    guard_.reset(); // the menu that follows saves and sends as usual
    orb::Node::onExit();
}

void KivDemo::onInput(orb::Event* event) {
    event->stopPropagation();
    end();
}

void KivDemo::end() {
    if (ending_) return;
    ending_ = true;
    // Nothing of the demo game moves, saves or sends again before the menu replaces it; only
    // then are the guards lifted, so the menu reads the player's own best score and its calls
    // reach the services.
    if (orb::Node* layer = getParent()) {
        layer->walk([](orb::Node* n) {
            n->stopAllActions();
            n->pause();
        });
    }
    // Still among the game's observers: this may run inside the game's walk over them, which
    // must not change under it; `ending_` stops the demo hearing more, and it leaves the list
    // as its scene goes.
    guard_.reset();
    if (auto menu = KivMenuMain::createScene(setup_))
        orb::Director::getInstance()->replaceScene(menu.get());
}

void KivDemo::onNotify(GameEvent event, json98::Json) {
    if (event != GameEvent::GameEnd || ending_) return;
    KivGameScene* layer = dynamic_cast<KivGameScene*>(getParent());
    if (KivGameUI* ui = layer ? layer->getUI() : nullptr) ui->setVisible(false);
    end();
}

void KivDemo::update(float) {
    if (!game_ || ending_) return;
    const uint64_t frame = frame_++;
    player_->look(frame, game_);
    const KivHero* hero = game_->getHero();
    if (!hero || player_->shipGone()) {
        player_->reset();
        return;
    }
    const Kiv::Run::DodgePlayer::Input want = player_->decide(frame);
    const KivHero::State state = want == Kiv::Run::DodgePlayer::Input::Left ? KivHero::State::Left
                                 : want == Kiv::Run::DodgePlayer::Input::Right
                                     ? KivHero::State::Right
                                     : KivHero::State::Stop;
    if (hero->getState() != state && hero->isVisible()) game_->setHeroState(state);
}
