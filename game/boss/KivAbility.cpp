// KivAbility: the shared operations of the attacks, and the placeholder attack.
#include "boss/KivAbility.h"

#include "json98/Json.h"

#include "scene/Action.h"

namespace {
constexpr int kPlaceholderEndTag = 0x4b41; // the placeholder's pending end
} // namespace

// Climbs two levels, from this ability to the abilities node to the boss; a missing parent at
// either level gives the zero vector.
orb::Vec2 KivAbility::getPositionBoss() const {
    const orb::Node* abilities = getParent();
    const orb::Node* boss = abilities ? abilities->getParent() : nullptr;
    return boss ? boss->getPosition() : orb::Vec2();
}

void KivAbility::shakeGame(float force, float dt) {
    json98::Json payload;
    payload["force"] = static_cast<double>(force);
    payload["dt"] = static_cast<double>(dt);
    notify(GameEvent::Shake, std::move(payload));
}

void KivAbility::makeBoom(orb::Vec2 offset, float size, bool soundOn) {
    const orb::Vec2 boss = getPositionBoss();
    json98::Json payload;
    // The offset is added as it is, with no node scale or rotation applied: a boss at (100, 200)
    // and an offset of (10, -20) give (110, 180).
    payload["x"] = static_cast<double>(boss.x + offset.x);
    payload["y"] = static_cast<double>(boss.y + offset.y);
    payload["size"] = static_cast<double>(size);
    payload["soundOn"] = soundOn;
    payload["psDetailOn"] = false;
    notify(GameEvent::Boom, std::move(payload));
    shakeGame(size, 0.4f);
}

void KivAbility::endAbility() { notify(GameEvent::AbilityEnd, json98::Json(0)); }

bool KivAbilityPlaceholder::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    return true;
}

void KivAbilityPlaceholder::run() {
    // A run() repeated within the delay drops the earlier pending end, so one AbilityEnd follows
    // the latest run instead of two. Stopping by tag leaves other actions on this node running.
    stopAllActionsByTag(kPlaceholderEndTag);
    auto end =
        orb::sequence({orb::delayTime(kEndDelaySec), orb::callFunc([this] { endAbility(); })});
    end->setTag(kPlaceholderEndTag);
    runAction(end.get());
}
