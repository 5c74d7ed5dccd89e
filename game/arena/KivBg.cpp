// KivBg: building the backdrop, the pre-warm, and the reactions to level-up, slow motion and the
// end of a game.
//
// The gradient is placed 15 % of the visible size outside the visible area on every side. The
// design puts it at -0.15 × the visible size without adding the visible origin, which matches
// only while that origin is zero: on a cropped portrait frame (a 3:4 window) a strip at the top
// or the right stayed uncovered. Adding the origin keeps the overhang on every frame shape.
// The space skeleton is loaded and kept (nothing is built from it); without it the backdrop is
// unchanged (one log line). Emitters use their own generators, never lrand48.
#include "arena/KivBg.h"

#include "data/Design.h"
#include "data/GD.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "render/LayerColor.h"
#include "render/ParticleSystem.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>

namespace {
using Kiv::kWd;
constexpr float kU = static_cast<float>(kWd * 0.1 * 0.1); // one hundredth of the design width
constexpr orb::Color3B kLevelUpTop{2, 192, 166};
constexpr orb::Color3B kGlowBottom{153, 20, 76}; // the HUD's slow-motion line colour
} // namespace

orb::RefPtr<KivBg> KivBg::create() { return orb::createWithInit<KivBg>(); }

KivBg::KivBg() : factory_(std::make_unique<orb::skeleton::SkeletonFactory>()) {}

KivBg::~KivBg() {
    if (privateScheduler_) privateScheduler_->detach();
}

bool KivBg::init() {
    if (!orb::Node::init()) return false;
    if (!factory_->loadDragonBonesData("space/Space_ske.json", "") ||
        !factory_->loadTextureAtlasData("space/Space_tex.json", "", 0))
        ORB_LOGW_ONCE("BG", "space skeleton unavailable; the backdrop does not use it");

    orb::Director* director = orb::Director::getInstance();
    mainScheduler_ = director->getScheduler();
    privateScheduler_ = orb::Scheduler::create();
    privateScheduler_->attachTo(mainScheduler_.get(), 0);

    const orb::Vec2 o = director->getVisibleOrigin();
    const orb::Size v = director->getVisibleSize();

    auto gradient = orb::LayerGradient::create(orb::Color4B(baseTopColor, 255),
                                               orb::Color4B(baseBottomColor, 255));
    if (!gradient) return false;
    gradient_ = gradient.get();
    addChild(gradient_);

    // A line one tenth of the design width above the top edge, across the visible width.
    const orb::Vec2 e(o.x + 0.5f * v.width, static_cast<float>(o.y + v.height + kWd * 0.1));
    const orb::Vec2 across(0.5f * v.width, 0);
    orb::Texture* star = Kiv::Textures::get(Kiv::Textures::ID::PsStar);
    orb::Texture* line = Kiv::Textures::get(Kiv::Textures::ID::PsLine);
    if (!star || !line) ORB_LOGW_ONCE("BG", "star images unavailable; the starfield draws squares");

    for (size_t i = 0; i < kStarLayers.size(); ++i) {
        const StarLayer& layer = kStarLayers[i];
        orb::EmitterDef def;
        def.mode = orb::EmitterMode::Gravity;
        def.durationSec = orb::EmitterDef::kDurationInfinity;
        def.emissionRate = 0.35f;
        def.lifeSec = 240.0f / layer.speedFactor;
        def.lifeVarSec = 0;
        def.startSize = 3 * kU * layer.sizeFactor;
        def.startSizeVar = def.startSize * 0.25f;
        def.endSize = orb::EmitterDef::kSizeEqualToStart;
        def.startColor = orb::Color4F{1, 1, 1, layer.alpha};
        def.startColorVar = orb::Color4F{0, 0, 0, 0.4f};
        def.endColor = def.startColor;
        def.angleDeg = -90;
        def.posVar = across;
        def.speed = 10 * layer.speedFactor;
        def.speedVar = 0;
        auto ps = orb::ParticleSystem::create(def, kStarCapacity);
        ps->setScheduler(privateScheduler_.get());
        ps->setBlendAdditive(true);
        ps->setTexture(star);
        ps->setPosition(e);
        // Ten minutes of falling, so the screen is already full of stars at the first frame.
        for (int s = 0; s < kPrewarmSteps; ++s)
            ps->update(1.0f);
        stars_[i] = ps.get();
        addChild(ps.get());
    }

    orb::EmitterDef def;
    def.mode = orb::EmitterMode::Gravity;
    def.durationSec = orb::EmitterDef::kDurationInfinity;
    def.emissionRate = 10;
    def.lifeSec = 20;
    def.startSize = 0.7f * kU;
    def.startSizeVar = def.startSize * 0.4f;
    def.endSize = orb::EmitterDef::kSizeEqualToStart;
    def.startColor = orb::Color4F{1, 1, 1, 0.1f};
    def.startColorVar = orb::Color4F{0, 0, 0, 0.4f};
    def.endColor = def.startColor;
    def.angleDeg = -90;
    def.posVar = across;
    def.speed = 40;
    def.speedVar = 30;
    auto streaks = orb::ParticleSystem::create(def, kStreakCapacity);
    streaks->setScheduler(privateScheduler_.get());
    streaks->setBlendAdditive(false);
    streaks->setTexture(line);
    streaks->setPosition(e);
    streaks->setScaleY(40); // every particle becomes a long vertical line
    streaks->stopSystem();
    streaks_ = streaks.get();
    addChild(streaks_);
    layout();
    return true;
}

void KivBg::layout() {
    const orb::Director* director = orb::Director::getInstance();
    const orb::Vec2 o = director->getVisibleOrigin();
    const orb::Size v = director->getVisibleSize();
    gradient_->setContentSize(orb::Size(1.3f * v.width, 1.3f * v.height));
    gradient_->setPosition(o.x - 0.15f * v.width, o.y - 0.15f * v.height);
    // A line one tenth of the design width above the top edge, across the visible width.
    const orb::Vec2 e(o.x + 0.5f * v.width, static_cast<float>(o.y + v.height + kWd * 0.1));
    for (orb::ParticleSystem* ps : {stars_[0], stars_[1], stars_[2], streaks_}) {
        if (!ps) continue;
        orb::EmitterDef def = ps->getDef();
        def.posVar = orb::Vec2(0.5f * v.width, 0);
        ps->setDef(def);
        ps->setPosition(e);
    }
}

void KivBg::onEnter() {
    orb::Node::onEnter();
    viewWatch_.start([this] { layout(); });
}

void KivBg::onExit() {
    viewWatch_.stop();
    orb::Node::onExit();
}

void KivBg::onNotify(GameEvent event, json98::Json payload) {
    switch (event) {
    case GameEvent::LevelUp: levelUp(); break;
    case GameEvent::SlowMotionStarted: slowMotion(payload["dt"].float_value()); break;
    case GameEvent::GameEnd:
        // Colours and the private time scale stay where they are; the stars keep falling.
        stopAllActions();
        gradient_->stopAllActions();
        break;
    default: break;
    }
}

void KivBg::setWarp(float scale) { privateScheduler_->setTimeScale(scale); }

void KivBg::setGlow(float v) {
    // With reduced flashing the glow goes only part of the way to magenta.
    const orb::Color3B glowColor =
        Kiv::GD::Shared::getInstance()->getSettings().flashColor(baseBottomColor, kGlowBottom);
    const auto mix = [v](int glow, int base) {
        return static_cast<uint8_t>(static_cast<int>(glow * v + base * (1 - v)));
    };
    gradient_->setEndColor(orb::Color3B(mix(glowColor.r, baseBottomColor.r),
                                        mix(glowColor.g, baseBottomColor.g),
                                        mix(glowColor.b, baseBottomColor.b)));
}

void KivBg::levelUp() {
    const Kiv::Settings& settings = Kiv::GD::Shared::getInstance()->getSettings();
    gradient_->stopAllActions();
    // Reduced flashing: a dimmer tint without the bounce's flicker.
    gradient_->runAction(orb::sequence(
        {settings.isReducedFlashing()
             ? orb::eased(orb::tintTo(0.84, settings.flashColor(baseTopColor, kLevelUpTop)),
                          orb::Ease::SineOut)
             : orb::eased(orb::tintTo(0.84, kLevelUpTop), orb::Ease::BounceOut),
         orb::tintTo(1.96, baseTopColor)}));
    streaks_->resetSystem();
    // An earlier level-up's warp and streak stop keep running: the design does not cancel them.
    runAction(orb::sequence(
        {orb::eased(orb::valueTween(kWarpRampSec, 1, kWarpScale, [this](float s) { setWarp(s); }),
                    orb::Ease::SineIn),
         orb::delayTime(kWarpHoldSec),
         orb::eased(orb::valueTween(kWarpRampSec, kWarpScale, 1, [this](float s) { setWarp(s); }),
                    orb::Ease::SineOut)}));
    runAction(orb::sequence(
        {orb::delayTime(kStreaksSec), orb::callFunc([this] { streaks_->stopSystem(); })}));
}

void KivBg::slowMotion(float durationSec) {
    const double t = durationSec;
    auto glow = orb::sequence({orb::valueTween(0.2 * t, 0, 1, [this](float v) { setGlow(v); }),
                               orb::delayTime(0.6 * t),
                               orb::valueTween(0.2 * t, 1, 0, [this](float v) { setGlow(v); })});
    glow->setTag(kTagSlowGlow);
    stopActionByTag(kTagSlowGlow);
    runAction(glow.get());
}
