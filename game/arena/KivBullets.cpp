// KivBullets: the pool, the firing loop and one bullet's flight.
//
// The design makes a fresh ring for every arrival and lets it remove itself; here each pool entry
// owns one ring instead. An entry is free again only after its flight (0.6 s) and its ring lasts
// 0.4 s, so the ring has always finished before the entry flies again: the look is the same and
// steady firing allocates nothing. A made ring would be the newest child and draw above every
// shot, so the pooled rings sit one z-order above the shots. The firing loop and each entry's
// flight are built once too.
#include "arena/KivBullets.h"

#include "arena/Pancake.h"
#include "boss/KivBoss.h"
#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "render/BlendFunc.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Action.h"

#include <cmath>
#include <numbers>

namespace {
using Kiv::kWd;
constexpr float kBulletSize = static_cast<float>(kWd * 0.1 * 0.1);

// A straight, constant-speed move between the entry's current ends (a move action whose ends can
// change between runs).
class Flight final : public orb::IntervalAction {
public:
    explicit Flight(const KivBullets::Entry* entry)
        : orb::IntervalAction(KivBullets::kFlightSec), entry_(entry) {}
    void update(float t) override {
        getTarget()->setPosition(entry_->from + (entry_->to - entry_->from) * t);
    }

private:
    const KivBullets::Entry* entry_; // in the pool that owns this action
};
} // namespace

orb::RefPtr<KivBullets> KivBullets::create(KivHero* hero, KivBoss* boss) {
    return orb::createWithInit<KivBullets>(hero, boss);
}

KivBullets::KivBullets() = default;
KivBullets::~KivBullets() = default;

bool KivBullets::init(KivHero* hero, KivBoss* boss) {
    if (!orb::Node::init()) return false;
    hero_ = hero;
    boss_ = boss;
    orb::Texture* texture = Kiv::Textures::get(Kiv::Textures::ID::Bullet);
    if (!texture) ORB_LOGW_ONCE("BULLETS", "bullet.png unavailable; the shots fly unseen");
    for (Entry& entry : pool_) {
        auto sprite = texture ? orb::Sprite::createWithTexture(texture) : orb::Sprite::create();
        if (!sprite) return false;
        const float width = sprite->getContentSize().width;
        if (width > 0) sprite->setScale(kBulletSize / width);
        sprite->setVisible(false);
        sprite->setBlendFunc(orb::BlendFunc::ADDITIVE);
        addChild(sprite.get(), kZShots);
        entry.sprite = sprite.get();

        auto flash = Kiv::Other::Pancake::create(
            static_cast<float>(kWd * 0.1 * 0.2), static_cast<float>(kWd * 0.1 * 0.1),
            static_cast<float>(kWd * 0.1 * 0.9), orb::Color4F{1, 1, 1, 0.3f}, kFlashSec, 40, false,
            true);
        if (!flash) return false;
        addChild(flash.get(), kZFlashes);
        entry.flash = flash.get();
        entry.busy = false;
        const int index = static_cast<int>(&entry - pool_.data());
        entry.flight = orb::sequence(
            {orb::makeRef<Flight>(&entry), orb::callFunc([this, index] { arrive(index); })});
    }
    firing_ = orb::repeatForever(
        orb::sequence({orb::callFunc([this] { fireOne(); }), orb::delayTime(kIntervalSec)}));
    return true;
}

void KivBullets::run() {
    if (getNumberOfRunningActions() > 0) return; // firing is already on
    runAction(firing_.get());
}

void KivBullets::stop() { stopAllActions(); }

bool KivBullets::isFiring() const { return getNumberOfRunningActions() > 0; }

void KivBullets::fireOne() {
    int index = 0;
    while (index < kPoolSize && pool_[index].busy)
        ++index;
    if (index == kPoolSize || !hero_ || !boss_) return;
    Entry& entry = pool_[index];
    entry.busy = true;

    const orb::Vec2 ship = hero_->getPosition();
    const orb::Vec2 boss = boss_->getPosition();
    const orb::Vec2 d = boss - ship;
    const float angle = std::atan2(d.y, d.x);
    const orb::Vec2 start = ship + d.normalized() * (hero_->getCollisionRadius() * kMuzzleFactor);
    const orb::Vec2 end = boss + (start - boss).normalized() * boss_->getMinRadiusBoss();

    entry.sprite->setVisible(true);
    entry.sprite->setRotation(-(angle * 180.0f / std::numbers::pi_v<float>)+90.0f);
    entry.sprite->setPosition(start);
    entry.from = start;
    entry.to = end;
    entry.sprite->runAction(entry.flight.get());
}

void KivBullets::arrive(int index) {
    Entry& entry = pool_[index];
    entry.busy = false;
    entry.sprite->setVisible(false);
    entry.flash->setPosition(entry.sprite->getPosition());
    entry.flash->run();
}
