// KivBooms: building the pool and playing one explosion.
//
// Random draws, in this order: one per set while building (ring 1's crimson), then per played
// explosion the explosion time T, the armature's rotation and the ring scale; the sound "boom"
// draws once more for its file. A dropped request draws nothing. Children are added armature,
// sparks, ring 1, ring 2, ring 3 per set, so among equal z-orders each set's rings cover its own
// armature and every emitter (z 2) covers all rings and armatures.
#include "arena/KivBooms.h"

#include "arena/Pancake.h"
#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Settings.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/SkeletonFactory.h"

#include <cstdlib>

namespace {
using Kiv::kW;
constexpr orb::Color3B kYellow{255, 255, 0};

// The display of slot "exp_1", whose width sets the armature's scale.
orb::Sprite* exp1Display(orb::skeleton::ArmatureDisplay* armature) {
    orb::skeleton::Slot* slot = armature->getArmature()->getSlot("exp_1");
    return slot ? slot->getDisplay() : nullptr;
}

void tintSlot(orb::skeleton::ArmatureDisplay* armature, const char* name) {
    if (orb::skeleton::Slot* slot = armature->getArmature()->getSlot(name)) {
        if (orb::Sprite* sprite = slot->getDisplay()) sprite->setColor(kYellow);
    }
}

// A colour channel of the payload: an int, low 8 bits kept.
float channel(const json98::Json& boom, const char* key) {
    return static_cast<float>(boom[key].int_value() & 0xFF) / 255.0f;
}
} // namespace

orb::RefPtr<KivBooms> KivBooms::create() { return orb::createWithInit<KivBooms>(); }

KivBooms::KivBooms() : factory_(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivBooms::~KivBooms() = default;

bool KivBooms::init() {
    if (!orb::Node::init()) return false;
    hasSkeleton_ = factory_->loadDragonBonesData("boom_3/Boom_3_ske.json", "") != nullptr &&
                   factory_->loadTextureAtlasData("boom_3/Boom_3_tex.json", "", 0) != nullptr;
    if (!hasSkeleton_)
        ORB_LOGW_ONCE("BOOMS", "boom skeleton unavailable; explosions play without their flash");
    for (size_t i = 0; i < pool_.size(); ++i)
        buildSet(pool_[i], i);
    return true;
}

void KivBooms::fitArmature(orb::skeleton::ArmatureDisplay* armature, float width) {
    orb::Sprite* exp1 = exp1Display(armature);
    const float contentWidth = exp1 ? exp1->getContentSize().width : 0.0f;
    if (contentWidth > 0) armature->setScale(width / contentWidth);
}

void KivBooms::buildSet(ExplosionSet& set, size_t index) {
    if (hasSkeleton_) {
        if (auto armature = factory_->buildArmatureDisplay("Armature", "", "")) {
            Kiv::Skeleton::smoothSlotTextures(*armature);
            set.armature = armature.get();
            armature->setVisible(false);
            addChild(armature.get(), kZRings);
            tintSlot(set.armature, "exp_1");
            tintSlot(set.armature, "exp_2");
            fitArmature(set.armature, 0.25f * kW);
        }
    }

    auto sparks = orb::ParticleSystem::create();
    // Set while the life is still 0: the rate is unbounded, so all 18 leave in the first frame,
    // and the shortest life (0.16 s) outlasts the 0.14 s emission, so none leaves again.
    sparks->setTotalParticles(18);
    sparks->setEmitterMode(orb::EmitterMode::Radius);
    sparks->setStartColor(orb::Color4F{1, 1, 0, 1});
    sparks->setStartColorVar(orb::Color4F{0.2f, 0, 0, 0.2f});
    sparks->setEndColor(orb::Color4F{1, 1, 0, 1});
    sparks->setEndColorVar(orb::Color4F{0, 0, 0, 0});
    sparks->setLife(0.5f);
    sparks->setLifeVar(0.34f);
    sparks->setBlendAdditive(false);
    sparks->setDuration(0.14f);
    sparks->setStartSizeVar(0);
    sparks->setEndSize(0);
    sparks->setEndSizeVar(0);
    sparks->setStartRadius(0);
    sparks->setStartRadiusVar(0);
    sparks->setEndRadius(0.2f * kW);
    sparks->setEndRadiusVar(0.2f * kW * 0.28f);
    sparks->setRotatePerSecond(0);
    sparks->setAngle(0);
    sparks->setAngleVar(360);
    sparks->setTexture(Kiv::Textures::get(Kiv::Textures::ID::Circle));
    sparks->setAutoRemoveOnFinish(false);
    sparks->stopSystem();
    set.sparks = sparks.get();
    addChild(sparks.get(), kZParticles);

    const long r = lrand48() % 10;
    const int blue = static_cast<int>(60.0 + 30.0 * double(r) / 9.0);
    auto ring1 = Kiv::Other::Pancake::create(
        0.05f * kW, 0.005f * kW, 0.2f * kW, orb::Color4F{1, 0, 0, 1},
        orb::Color4F{1, 0, static_cast<float>(blue) / 255.0f, 1}, 0.6f, 40, false, true);
    auto ring2 = Kiv::Other::Pancake::create(0.1f * kW, 0.034f * kW, 0.002f * kW,
                                             orb::Color4F{1, 1, 0, 1}, 1.0f, 40, false, true);
    auto ring3 = Kiv::Other::Pancake::create(0.1f * kW, 0.02f * kW, 0.002f * kW,
                                             orb::Color4F{1, 1, 0.5f, 1}, 1.0f, 40, false, false);
    // Constant, valid rings: create cannot refuse them. The two yellow discs are flashes: their
    // opacity follows the reduced-flashing setting, so it must reach their drawing.
    ring2->setCascadeOpacityEnabled(true);
    ring3->setCascadeOpacityEnabled(true);
    set.ring1 = ring1.get();
    set.ring2 = ring2.get();
    set.ring3 = ring3.get();
    addChild(ring1.get(), kZRings);
    addChild(ring2.get(), kZRings);
    addChild(ring3.get(), kZRings);

    // Durations and the flash's opacity are each explosion's; these are placeholders.
    orb::IntervalPtr flashIn = orb::fadeTo(0.1, 255);
    orb::IntervalPtr flashHold = orb::delayTime(0);
    orb::IntervalPtr flashOut = orb::fadeTo(0, 0);
    set.flashIn = flashIn.get();
    set.flashHold = flashHold.get();
    set.flashOut = flashOut.get();
    set.flash = orb::sequence({flashIn, flashHold, flashOut, orb::hide()});
    orb::IntervalPtr releaseWait = orb::delayTime(0);
    set.releaseWait = releaseWait.get();
    set.release =
        orb::sequence({releaseWait, orb::callFunc([this, index] { pool_[index].free = true; })});
    set.free = true;
}

orb::ParticleSystem* KivBooms::takeDebris() {
    for (const orb::RefPtr<orb::ParticleSystem>& d : debris_) {
        if (d->getParent()) continue;
        // The seed a new emitter would take now, so replayed bursts fly as new ones would.
        d->reseedInCreationOrder();
        return d.get();
    }
    auto debris = orb::ParticleSystem::create();
    if (!debris) return nullptr;
    debris->setTotalParticles(8); // while the life is 0: all leave in the first frame
    debris->setEmitterMode(orb::EmitterMode::Radius);
    debris->setStartColorVar(orb::Color4F{0, 0, 0, 0.3f});
    debris->setEndColorVar(orb::Color4F{0, 0, 0, 0});
    debris->setLife(4.0f);
    debris->setLifeVar(0.6f);
    debris->setBlendAdditive(false);
    debris->setDuration(0.14f);
    debris->setStartSpin(0);
    debris->setEndSpin(360);
    debris->setEndSpinVar(1080);
    debris->setStartSize(0.03f * kW);
    debris->setStartSizeVar(0.03f * kW * 0.4f);
    debris->setEndSize(orb::EmitterDef::kSizeEqualToStart);
    debris->setStartRadius(0);
    debris->setStartRadiusVar(0);
    debris->setEndRadius(20 * 0.1f * kW);
    debris->setEndRadiusVar(20 * 0.1f * kW * 0.4f);
    debris->setAngleVar(360);
    debris->setTexture(Kiv::Textures::get(Kiv::Textures::ID::PsTriangle32));
    debris->setAutoRemoveOnFinish(true); // out of the tree once stopped with no particle left
    debris_.push_back(debris);
    return debris.get();
}

void KivBooms::runExplosion(const json98::Json& boom) {
    const orb::Vec2 p(boom["x"].float_value(), boom["y"].float_value());
    const float size = boom["size"].float_value();
    const bool soundOn = boom["soundOn"].bool_value();
    const bool detailOn = boom["psDetailOn"].bool_value();

    size_t index = 0;
    while (index < pool_.size() && !pool_[index].free)
        ++index;
    if (index == pool_.size()) return;
    ExplosionSet& set = pool_[index];

    const float t = 0.56f + 0.1f * (0.56f * static_cast<float>(lrand48() % 10) / 9.0f);
    const float t2 = 0.4f * t;

    const float rotation = static_cast<float>(lrand48() % 20) / 19.0f * 4.0f;
    // The skeletal flash (two images) and the two yellow discs light up the screen over each
    // other; the red ring does not.
    const uint8_t flash = Kiv::GD::Shared::getInstance()->getSettings().flashOpacity(4);
    if (orb::skeleton::ArmatureDisplay* armature = set.armature) {
        armature->setPosition(p);
        armature->setVisible(true);
        if (orb::skeleton::AnimationState* state = armature->getAnimation()->play("start", 1)) {
            state->setPlayTimes(1);
            state->setTimeScale(state->getTotalTime() / t2);
        }
        // The fade in starts from where the last explosion left it (fully lit before the first).
        if (armature->getOpacity() > flash) armature->setOpacity(flash);
        orb::setFadeTarget(set.flashIn, flash);
        orb::setDuration(set.flashHold, 0.8 * t2);
        orb::setDuration(set.flashOut, 0.2 * t2);
        armature->runAction(set.flash.get());
        armature->setRotation(rotation);
        tintSlot(armature, "exp_1");
        fitArmature(armature, 0.22f * kW * size);
    }

    set.free = false;
    orb::setDuration(set.releaseWait, t);
    runAction(set.release.get());

    set.sparks->setStartSize(0.03f * kW * size);
    set.sparks->setPosition(p);
    set.sparks->resetSystem();

    const float q = 1.33f * size;
    const float k = q + 0.15f * q * static_cast<float>(lrand48() % 10) / 9.0f;
    for (Kiv::Other::Pancake* ring : {set.ring1, set.ring2, set.ring3}) {
        ring->setPosition(p);
        ring->setScale(k);
    }
    set.ring2->setOpacity(flash);
    set.ring3->setOpacity(flash);
    set.ring1->duration = t;
    set.ring2->duration = 0.6f * t;
    set.ring3->duration = t2;
    set.ring1->run();
    set.ring2->run();
    set.ring3->run();

    if (detailOn) {
        if (orb::ParticleSystem* debris = takeDebris()) {
            const orb::Color4F color{channel(boom, "psDetailColor.r"),
                                     channel(boom, "psDetailColor.g"),
                                     channel(boom, "psDetailColor.b"), 1};
            debris->setStartColor(color);
            debris->setEndColor(color);
            debris->setPosition(p);
            debris->resetSystem();
            addChild(debris, kZParticles, kTagDebris);
        }
    }

    if (soundOn) KivGameSounds::getInstance()->play("boom");
}

int KivBooms::getDebrisCount() const {
    int n = 0;
    for (const orb::Node* child : getChildren())
        n += child->getTag() == kTagDebris ? 1 : 0;
    return n;
}
