// KivGameSceneEffect: the shake's four weighted steps plus the final return, and the slow-motion
// sequence, each built once and replayed.
//
// Shake draws: the sign first, then a and b for step 0, then a and b for step 2. The returns
// (steps 1 and 3) reverse the previous direction, and the last step moves to the absolute
// (0, 0), so whatever the draws, the target ends where the game layer belongs.
#include "core/KivGameSceneEffect.h"

#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"

#include "scene/Action.h"
#include "scene/Scheduler.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
using Kiv::kWd;
constexpr float kShakeWeights[] = {0.3f, 0.3f, 0.2f, 0.1f, 0.1f}; // sum to 1
} // namespace

orb::RefPtr<KivGameSceneEffect> KivGameSceneEffect::create(orb::Node* target) {
    return orb::createWithInit<KivGameSceneEffect>(target);
}

bool KivGameSceneEffect::init(orb::Node* target) {
    if (!orb::Node::init()) return false;
    target_ = target;
    std::vector<orb::ActionPtr> steps;
    for (size_t i = 0; i < shakeSteps_.size(); ++i) {
        orb::IntervalPtr step = i + 1 < shakeSteps_.size() ? orb::moveBy(0, orb::Vec2(0, 0))
                                                           : orb::moveTo(0, orb::Vec2(0, 0));
        shakeSteps_[i] = step.get();
        steps.push_back(step);
    }
    shake_ = orb::sequence(std::move(steps));
    shake_->setTag(kTagShake);
    auto apply = [this](float scale) { setTimeScale(scale); };
    slow_ = orb::sequence({orb::valueTween(kSlowRampSec, 1.0f, kSlowTimeScale, apply),
                           orb::delayTime(kSlowHoldSec),
                           orb::valueTween(kSlowRampSec, kSlowTimeScale, 1.0f, apply),
                           orb::callFunc([] { KivGameSounds::getInstance()->play("slow_end"); })});
    slow_->setTag(kTagSlowMotion);
    return true;
}

void KivGameSceneEffect::onNotify(GameEvent event, json98::Json payload) {
    switch (event) {
    case GameEvent::Shake: shakeGame(payload); break;
    case GameEvent::SlowMotionCollected: slowMotion(payload); break;
    // The end panel puts the time scale back; no "slow_end" here.
    case GameEvent::GameEnd: stopAllActions(); break;
    default: break;
    }
}

void KivGameSceneEffect::shakeGame(const json98::Json& payload) {
    if (!target_) return;
    const float force = payload["force"].float_value();
    const float d = payload["dt"].float_value();
    // The player's shake setting scales the distance only: the draws stay the same, so a game
    // plays alike whatever the setting.
    const double scale = double(Kiv::GD::Shared::getInstance()->getSettings().getShakeScale());
    const float amplitude = static_cast<float>(kWd * 0.1 * 1.5 * double(force) * scale);
    const float sign = lrand48() % 2 == 1 ? 1.0f : -1.0f;

    orb::Vec2 u;
    for (int i = 0; i < 4; ++i) {
        const float w = kShakeWeights[i];
        if (i % 2 == 0) {
            const float a = static_cast<float>(lrand48() % 10) / 9.0f;
            const float b = static_cast<float>(lrand48() % 10) / 9.0f;
            const float len = std::sqrt(a * a + b * b);
            u = len > 0 ? orb::Vec2(a / len, b / len) : orb::Vec2(0, 0);
        } else {
            u = orb::Vec2(-u.x, -u.y);
        }
        const float m = amplitude * sign * w;
        orb::setDuration(shakeSteps_[size_t(i)], double(d) * w);
        orb::setMoveTarget(shakeSteps_[size_t(i)], orb::Vec2(u.x * m, u.y * m));
    }
    orb::setDuration(shakeSteps_[4], double(d) * kShakeWeights[4]);

    target_->stopAllActionsByTag(kTagShake);
    target_->runAction(shake_.get());
}

void KivGameSceneEffect::slowMotion(const json98::Json&) {
    stopAllActionsByTag(kTagSlowMotion);
    runAction(slow_.get());

    json98::Json started;
    started["dt"] = json98::Json(double(kSlowHoldSec));
    notify(GameEvent::SlowMotionStarted, std::move(started));
    KivGameSounds::getInstance()->play("slow_start");
}

void KivGameSceneEffect::setTimeScale(float scale) {
    orb::Node* node = target_ ? target_ : this;
    node->getScheduler()->setTimeScale(scale);
}
