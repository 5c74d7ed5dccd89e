// KivGame: arena creation, input to motion state, the ship's fate, and the event hub.
//
// The arena is built in the design's order (background, ship, boss, bullets, explosions, scene
// effects, bonus units), so the random draws of creation come in that order too. Input arrives
// through node-tied listeners, so a paused layer (a replay press, the end of a game) hears
// nothing.
#include "core/KivGame.h"

#include "arena/KivBg.h"
#include "arena/KivBooms.h"
#include "arena/KivBullets.h"
#include "arena/KivSurprise.h"
#include "boss/KivBoss.h"
#include "core/KivGameSceneEffect.h"
#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"

#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "scene/Scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
using Kiv::kWd;
} // namespace

// --- creation ------------------------------------------------------------------------------

orb::RefPtr<KivGame> KivGame::create(Kiv::GameSetup& setup) {
    return orb::createWithInit<KivGame>(setup);
}

KivGame::KivGame() = default;
KivGame::~KivGame() = default;

bool KivGame::init(Kiv::GameSetup& setup) {
    if (!orb::Layer::init()) return false;
    Kiv::GD::Shared::getInstance()->getStatic().level = 0;
    orb::Director* director = orb::Director::getInstance();
    director->getScheduler()->setTimeScale(1.0f); // a game always starts at normal speed

    const orb::Vec2 origin = director->getVisibleOrigin();
    const orb::Size visible = director->getVisibleSize();
    orbitRadius_ = static_cast<float>(kWd * 0.5 * 0.9);
    orbitCenterX_ = origin.x + visible.width * 0.5f;
    // The arena sits one tenth of W above the middle of the screen.
    orbitCenterY_ = static_cast<float>(origin.y + visible.height * 0.5 + kWd * 0.1);

    auto bg = KivBg::create();
    if (!bg) return false;
    bg_ = bg.get();
    attach(bg_);
    addChild(bg_, kZBackground);

    auto hero = KivHero::create(getOrbitCenter(), orbitRadius_);
    if (!hero) return false;
    hero_ = hero.get();
    hero_->showHero();
    if (orb::Node* streak = hero_->initSmash()) addChild(streak, kZStreak);
    addChild(hero_, kZHero);
    updatedNodes_.push_back(hero_);

    // The boss seeds lrand48 as it is created, from the run's seeds.
    auto boss = KivBoss::create(hero_, setup);
    if (!boss) return false;
    boss_ = boss.get();
    boss_->setPosition(getOrbitCenter());
    boss_->attach(this);
    addChild(boss_, kZBoss);
    updatedNodes_.push_back(boss_);

    auto bullets = KivBullets::create(hero_, boss_);
    if (!bullets) return false;
    bullets_ = bullets.get();
    addChild(bullets_, kZBullets);

    auto booms = KivBooms::create();
    if (!booms) return false;
    booms_ = booms.get();
    addChild(booms_, kZBooms);

    auto effects = KivGameSceneEffect::create(this);
    if (!effects) return false;
    effects_ = effects.get();
    effects_->attach(this);
    attach(effects_);
    addChild(effects_);

    auto surprise = KivSurprise::create(hero_);
    if (!surprise) return false;
    surprise_ = surprise.get();
    surprise_->attach(this);
    attach(surprise_);
    addChild(surprise_, kZSurprise);

    boss_->run();

    scheduleUpdate();

    auto touch = orb::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<orb::Touch*>& t, orb::Event*) {
        onTouchesBeganOrMoved(t);
    };
    touch->onTouchesMoved = touch->onTouchesBegan;
    touch->onTouchesEnded = [this](const std::vector<orb::Touch*>& t, orb::Event*) {
        onTouchesEnded(t);
    };
    // A cancelled touch (the window lost focus with the finger down) is a lift too, or the
    // ship would keep flying with nobody holding the screen.
    touch->onTouchesCancelled = touch->onTouchesEnded;
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch.get(), this);

    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode k, orb::Event*) { onKeyPressed(k); };
    keys->onKeyReleased = [this](orb::KeyCode, orb::Event*) { steerAfterRelease(); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys.get(), this);
    return true;
}

// --- input ---------------------------------------------------------------------------------
//
// Several keys, fingers and pad directions may be down at once (a player rolling from one arrow
// to the other): the ship follows the most recent one still held and stops only when none is.
// What is held is the dispatcher's; the layer only knows which fingers are its own.

KivHero::State KivGame::heldSteering() const {
    orb::Director* director = orb::Director::getInstance();
    director->getEventDispatcher()->getHeldInputs(held_);
    // The split is the middle of what is on screen: with the no-border policy on a screen
    // narrower than 9:16 the visible area starts right of x = 0, so half the visible width
    // alone would put part of the left half on the right.
    const double middle =
        double(director->getVisibleOrigin().x) + double(director->getVisibleSize().width) * 0.5;
    KivHero::State way = KivHero::State::Stop;
    uint64_t latest = 0;
    // Oldest first, and strictly later wins: of fingers landing together the event's first.
    for (const orb::EventDispatcher::HeldInput& h : held_) {
        KivHero::State w = KivHero::State::Stop;
        if (h.touch) {
            if (std::find(steeringTouches_.begin(), steeringTouches_.end(), h.touchId) ==
                steeringTouches_.end())
                continue;
            w = double(h.location.x) < middle ? KivHero::State::Left : KivHero::State::Right;
        } else if (h.key == orb::KeyCode::LeftArrow) {
            w = KivHero::State::Left;
        } else if (h.key == orb::KeyCode::RightArrow) {
            w = KivHero::State::Right;
        } else {
            continue;
        }
        if (way == KivHero::State::Stop || h.press > latest) {
            way = w;
            latest = h.press;
        }
    }
    return way;
}

void KivGame::onTouchesBeganOrMoved(const std::vector<orb::Touch*>& touches) {
    if (touches.empty()) return;
    for (const orb::Touch* t : touches)
        if (std::find(steeringTouches_.begin(), steeringTouches_.end(), t->getId()) ==
            steeringTouches_.end())
            steeringTouches_.push_back(t->getId());
    // Announced on every landing and slide, as before several fingers counted.
    setHeroState(heldSteering());
}

void KivGame::onTouchesEnded(const std::vector<orb::Touch*>& touches) {
    for (const orb::Touch* t : touches)
        std::erase(steeringTouches_, t->getId());
    steerAfterRelease();
}

void KivGame::onKeyPressed(orb::KeyCode key) {
    if (key == orb::KeyCode::RightArrow || key == orb::KeyCode::LeftArrow)
        setHeroState(heldSteering());
}

void KivGame::steerAfterRelease() {
    const KivHero::State way = heldSteering();
    if (way == KivHero::State::Stop || way != hero_->getState()) setHeroState(way);
}

void KivGame::steerByHeldInput() {
    held_.clear();
    orb::Director::getInstance()->getEventDispatcher()->getHeldInputs(held_);
    steeringTouches_.clear();
    for (const orb::EventDispatcher::HeldInput& h : held_)
        if (h.touch) steeringTouches_.push_back(h.touchId);
    const KivHero::State way = heldSteering();
    if (way != hero_->getState()) setHeroState(way);
}

// --- the ship ------------------------------------------------------------------------------

void KivGame::setHeroState(KivHero::State state) {
    if (state == KivHero::State::Stop) {
        notify(GameEvent::HeroStopped, json98::Json(0));
        stopBullets();
    } else {
        notify(GameEvent::HeroMoving, json98::Json(0));
        if (hero_->isActive()) startBullets();
    }
    hero_->setState(state);
}

json98::Json KivGame::shipBoomPayload(bool soundOn) const {
    json98::Json boom;
    boom["x"] = json98::Json(double(hero_->getPositionX()));
    boom["y"] = json98::Json(double(hero_->getPositionY()));
    boom["size"] = json98::Json(1.1);
    boom["soundOn"] = json98::Json(soundOn);
    boom["psDetailOn"] = json98::Json(true);
    boom["psDetailColor.r"] = json98::Json(230);
    boom["psDetailColor.g"] = json98::Json(255);
    boom["psDetailColor.b"] = json98::Json(255);
    return boom;
}

void KivGame::heroKilled() {
    pauseSurprise();
    hero_->hideHero();
    stopBullets();
    runExplosion(shipBoomPayload(false));
    KivGameSounds::getInstance()->play("boom_ship");
}

void KivGame::heroRevived() {
    resumeSurprise();
    hero_->showHero();
    startBullets(); // even standing still: the next state change stops them again
}

void KivGame::endGame() {
    pauseSurprise();
    hero_->pause();
    stopBoss();
    runExplosion(shipBoomPayload(true));
    hero_->hideHero();
    stopBullets();
}

// --- the hub -------------------------------------------------------------------------------

void KivGame::onNotify(GameEvent event, json98::Json payload) {
    switch (event) {
    case GameEvent::HeroHit:
        heroKilled();
        notify(GameEvent::HeroKilled, json98::Json(0));
        break;
    case GameEvent::GameEnd: endGame(); break;
    case GameEvent::HeroRevive: heroRevived(); break;
    case GameEvent::ScoreChanged: stageBoss(payload["score"].int_value()); break;
    case GameEvent::Boom: runExplosion(payload); break;
    default: break;
    }
    // The payload is not needed any more: hand it on instead of copying it once more.
    notify(event, std::move(payload));
}

void KivGame::update(float dt) {
    for (orb::Node* node : updatedNodes_)
        node->update(dt);
}

// --- the arena parts -------------------------------------------------------------------------

void KivGame::runExplosion(const json98::Json& boom) { booms_->runExplosion(boom); }

void KivGame::startBullets() { bullets_->run(); }

void KivGame::stopBullets() { bullets_->stop(); }

void KivGame::pauseSurprise() { surprise_->pause(); }

void KivGame::resumeSurprise() { surprise_->resume(); }

void KivGame::stageBoss(int score) { boss_->stageBoss(score); }

void KivGame::stopBoss() { boss_->stop(); }
