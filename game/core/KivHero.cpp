// KivHero: orbit motion, blink-in / hide, motion state, and the ship's look.
//
// The look (skeleton data, animation factory, armature display) sits behind Detail::ShipLook so
// that the rest of the ship does not care whether the ship's art is available: without it the
// ship is a plain node of the collision diameter and says so in one log line. Positions are
// computed in double precision and stored as float, and the radius is re-applied every step, so the
// ship never drifts off the circle.
#include "core/KivHero.h"

#include "data/Design.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/MotionStreak.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <numbers>

namespace {
using Kiv::kWd;
constexpr double kPiD = std::numbers::pi;

float globalTimeScale() {
    const float s = orb::Director::getInstance()->getScheduler()->getTimeScale();
    // A zero scale would freeze every action anyway; guard the division rather than divide by 0.
    return s > 0 ? s : 1.0f;
}
} // namespace

namespace Kiv::Detail {

// The ship's skeleton: its own factory, the loaded data and the armature display. Falls back to
// an empty node of the body's size when the skeleton cannot be built (missing art), so the game
// still runs; that is said once per process.
class ShipLook {
public:
    // Builds the display with a body `bodyHeight` tall; never returns null.
    orb::RefPtr<orb::Node> build(float bodyHeight) {
        const bool haveArt =
            Kiv::Skeleton::loadArt(factory_, "ship_2/Ship_2_ske.json", "ship_2/Ship_2_tex.json");
        const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
            factory_, haveArt, "HERO", "ship skeleton", "the ship is a plain node");
        display_ = built.armature;
        if (!display_) {
            built.node->setContentSize(orb::Size(bodyHeight, bodyHeight));
            built.node->setAnchorPoint(orb::Vec2(0.5f, 0.5f));
            return built.node;
        }
        // The whole display is scaled so that the body is as tall as the collision diameter.
        const float h = Kiv::Skeleton::slotSpriteSize(*display_, "body_1").height;
        if (h > 0) display_->setScale(bodyHeight / h);
        return display_;
    }

    // Fades in "loop" so that one pass lasts |passSec| (negative plays backwards).
    void playLoop(float passSec) {
        if (!display_) return;
        orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*display_, "loop");
        if (state) state->setTimeScale(state->getTotalTime() / passSec);
    }

    orb::skeleton::ArmatureDisplay* display() const { return display_.get(); }

private:
    orb::skeleton::SkeletonFactory factory_;
    orb::RefPtr<orb::skeleton::ArmatureDisplay> display_;
};

} // namespace Kiv::Detail

orb::RefPtr<KivHero> KivHero::create(const orb::Vec2& center, float radius) {
    return orb::createWithInit<KivHero>(center, radius);
}

KivHero::KivHero() = default;
KivHero::~KivHero() = default;

bool KivHero::init(const orb::Vec2& center, float radius) {
    if (!orb::Node::init()) return false;
    center_ = center;
    radius_ = radius;
    collisionRadius_ = static_cast<float>(kWd * 0.1 * 0.3);
    speedDPS_ = kBaseSpeedDPS / globalTimeScale();
    state_ = State::Stop;
    streak_ = nullptr;
    active_ = false;

    look_ = std::make_unique<Kiv::Detail::ShipLook>();
    auto display = look_->build(2.0f * collisionRadius_);
    display_ = display.get();
    addChild(display_);

    setPosition(center_.x, center_.y + radius_);
    setRotation(-180.0f);
    return true;
}

void KivHero::update(float dt) {
    if (isVisible()) {
        updatePosition(dt);
    } else if (hidden_ && streak_) {
        // Nothing moves the streak any more: ageing it lets the trail of a destroyed ship fade
        // out within its fade time rather than stay frozen under the explosion and the end panel.
        streak_->update(static_cast<float>(double(dt) / globalTimeScale()));
    }
}

void KivHero::updatePosition(float dt) {
    const double t = double(dt) / globalTimeScale();
    if (state_ == State::Stop) return;
    const orb::Vec2 p = getPosition();
    const double theta = std::atan2(double(p.y) - center_.y, double(p.x) - center_.x);
    const double s = state_ == State::Right ? -1.0 : 1.0;
    const double theta2 = theta + double(speedDPS_) * kPiD / 180.0 * s * t;
    const double nx = double(center_.x) + double(radius_) * std::cos(theta2);
    const double ny = double(center_.y) + double(radius_) * std::sin(theta2);
    setPosition(static_cast<float>(nx), static_cast<float>(ny));
    setRotation(static_cast<float>(-(theta * 180.0 / kPiD) - 90.0));
    if (streak_) {
        streak_->update(static_cast<float>(t));
        streak_->setPosition(getPosition());
    }
}

void KivHero::setState(State state) {
    state_ = state;
    switch (state) {
    case State::Stop: look_->playLoop(kPassStopSec); break;
    case State::Right: look_->playLoop(-kPassMovingSec); break;
    case State::Left: look_->playLoop(kPassMovingSec); break;
    }
}

void KivHero::showHero() {
    hidden_ = false;
    setVisible(true);
    setOpacity(255);
    resume();
    stopAllActions(); // cancels a hide still waiting, so the state survives a quick revive
    runAction(orb::sequence(
        {orb::blink(kBlinkSec, kBlinkTimes), orb::callFunc([this] { active_ = true; })}));
}

void KivHero::setVisible(bool visible) {
    orb::Node::setVisible(visible);
    if (streak_ && !hidden_) streak_->setVisible(visible);
}

void KivHero::hideHero() {
    active_ = false;
    hidden_ = true;
    setVisible(false);
    runAction(orb::sequence({orb::delayTime(kHideDelaySec), orb::callFunc([this] {
                                 pause();
                                 state_ = State::Stop; // directly: the animation is left alone
                             })}));
}

orb::Node* KivHero::initSmash() {
    if (streak_) return streak_.get();
    orb::StreakDef def;
    def.fadeSec = kStreakFadeSec;
    def.minSegment = static_cast<float>(kWd * 0.1 * 0.03);
    def.strokeWidth = 2.0f * collisionRadius_;
    def.color = orb::Color3B(255, 255, 255);
    def.fastMode = false;
    def.blend = orb::BlendFunc::ADDITIVE;
    // Kept in the layer's space: a screen shake moves the layer, and the trail with it.
    def.space = orb::StreakSpace::Parent;
    auto streak = orb::MotionStreak::create(def, Kiv::Textures::get(Kiv::Textures::ID::Ms1));
    if (!streak) return nullptr;
    streak->setPosition(getPosition());
    if (!hidden_) streak->setVisible(isVisible());
    streak_ = streak;
    return streak_.get();
}

double KivHero::getOrbitAngleDeg() const {
    const orb::Vec2 p = getPosition();
    double deg = std::atan2(double(p.y) - center_.y, double(p.x) - center_.x) * 180.0 / kPiD;
    if (deg < 0) deg += 360.0;
    if (deg >= 360.0) deg -= 360.0;
    return deg;
}
