// KivAbilityPortalRockets: the two-rocket run, the portals' opening and closing, and the
// teleport check.
//
// Random draws, in order: at the start of a run one for the portals' angle, then one per rocket
// for its launch delay; then at each launch one for its top speed. Within one frame portal 0 is
// checked before portal 1, and a teleport disarms the portal it delivers to before that portal
// is checked, so the ship is never sent straight back. The ship's trail is restarted at the exit
// so no ribbon is drawn across the boss.
#include "boss/KivAbilityPortalRockets.h"

#include "arena/Pancake.h"
#include "core/KivHero.h"
#include "data/Design.h"
#include "data/KivGameSounds.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/MotionStreak.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/ArmatureDisplay.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kW;
constexpr float kDefaultOrbitW = 0.45f; // the game's orbit, when no ship is given
constexpr double kPiD = std::numbers::pi;
// The tag lets a closing portal stop its spin alone; the close sequence runs on the same display
// and must not cancel itself.
constexpr int kSpinTag = 0x5053; // a portal's endless spin
} // namespace

// --- the portals -------------------------------------------------------------------------------

orb::RefPtr<KivAbilityPortalRockets::Portals> KivAbilityPortalRockets::Portals::create(KivHero* h) {
    return orb::createWithInit<Portals>(h);
}

KivAbilityPortalRockets::Portals::Portals()
    : factory(std::make_unique<orb::skeleton::SkeletonFactory>()) {}
KivAbilityPortalRockets::Portals::~Portals() = default;

bool KivAbilityPortalRockets::Portals::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    portalRadius = kPortalRadiusW * kW;
    const bool haveArt =
        Kiv::Skeleton::loadArt(*factory, "portal/Portal_ske.json", "portal/Portal_tex.json");
    for (Portal& p : portals) {
        p.state = Armed;
        const Kiv::Skeleton::Display built = Kiv::Skeleton::buildOrStandIn(
            *factory, haveArt, "PORTALS", "portal skeleton", "portals are plain nodes");
        orb::Node* display = built.node.get();
        portalScale = 1.0f;
        if (built.armature) {
            // The scale makes the "c1" slot span the portal's diameter, 2 x 0.05 = 0.1 W, whatever
            // size the art was drawn at. A zero width keeps scale 1 instead of dividing by zero.
            const float width = Kiv::Skeleton::slotSpriteSize(*built.armature, "c1").width;
            if (width > 0) portalScale = 2.0f * portalRadius / width;
        } else {
            display->setContentSize(orb::Size(2.0f * portalRadius, 2.0f * portalRadius));
        }
        display->setVisible(false);
        display->setScale(portalScale);
        addChild(display);
        p.display = display;
        p.armature = built.armature;
    }
    // The actions are built once the scale is known, and both portals share the one `portalScale`.
    // The close callback keeps a pointer into the `portals` array, which is a member of this node,
    // so the records stay put for the node's lifetime.
    for (Portal& p : portals) {
        Portal* portal = &p;
        p.spin = orb::repeatForever(orb::rotateBy(1.0, kSpinDegPerSec));
        p.spin->setTag(kSpinTag);
        orb::IntervalPtr grow = orb::scaleTo(kOpenSec, portalScale);
        p.openScale = grow.get();
        p.open = orb::eased(grow, orb::Ease::BounceOut);
        // The spin and "loop" end only after the shrink, so the portal keeps turning while it
        // closes. Hiding comes last.
        p.close = orb::sequence(
            {orb::eased(orb::scaleTo(kCloseSec, 0), orb::Ease::SineOut), orb::callFunc([portal] {
                 portal->display->stopAllActionsByTag(kSpinTag);
                 if (portal->armature) portal->armature->getAnimation()->stop("loop");
                 portal->display->setVisible(false);
             })});
    }
    for (Kiv::Other::Pancake*& ring : rings) {
        auto made = Kiv::Other::Pancake::create(kRingLineW * kW, kRingStartW * kW, kRingEndW * kW,
                                                orb::Color4F{1, 1, 1, 1}, kRingSec, kRingSegments,
                                                false, true);
        if (!made) return false;
        addChild(made.get());
        ring = made.get();
    }
    return true;
}

orb::Vec2 KivAbilityPortalRockets::Portals::getPositionBoss() const {
    // The walk up is this node, the ability, the abilities node, then the boss. A missing link
    // anywhere gives (0, 0), so changing the nesting would shift both the hit check and the ship's
    // exit point.
    const orb::Node* ability = getParent();
    const orb::Node* abilities = ability ? ability->getParent() : nullptr;
    const orb::Node* boss = abilities ? abilities->getParent() : nullptr;
    return boss ? boss->getPosition() : orb::Vec2();
}

void KivAbilityPortalRockets::Portals::showPortals() {
    const long a = lrand48();
    // The draw gives ten values from 0 to a full turn in steps of 40 degrees; 0 and 9 mean the
    // same direction. A draw ending in 3 gives 3 / 9 x 360 = 120 degrees, with portal 1 half a
    // turn on, at 300.
    const double phi = double(a % 10) / 9.0 * 2.0 * kPiD;
    // The orbit is read afresh at every show, so the portals lie on the radius the ship has at
    // that moment.
    const double r = hero ? double(hero->getOrbitRadius()) : double(kDefaultOrbitW * kW);
    for (size_t i = 0; i < portals.size(); ++i) {
        Portal& p = portals[i];
        const double angle = phi + kPiD * double(i);
        p.state = Armed;
        p.display->stopAllActions(); // a close still shrinking, the last run's spin
        p.display->setScale(0);
        p.display->setVisible(true);
        p.display->setPosition(orb::Vec2(static_cast<float>(r * std::cos(angle)),
                                         static_cast<float>(r * std::sin(angle))));
        p.display->runAction(p.spin.get());
        orb::setScaleTarget(p.openScale, portalScale, portalScale);
        p.display->runAction(p.open.get());
        if (p.armature) {
            orb::skeleton::AnimationState* loop = Kiv::Skeleton::fadeIn(*p.armature, "loop");
            // The time scale is the clip's length over the wanted cycle: a 2 s "loop" plays at
            // double speed and takes 1 s.
            if (loop) loop->setTimeScale(loop->getTotalTime() / kLoopSec);
        }
    }
}

void KivAbilityPortalRockets::Portals::hidePortals() {
    for (Portal& p : portals)
        p.display->runAction(p.close.get());
}

bool KivAbilityPortalRockets::Portals::inPortal(const Portal& portal) const {
    if (!hero) return false;
    // Portal positions are offsets from the boss while the ship's is in the boss's own parent, so
    // the boss position is added before the two are compared.
    const orb::Vec2 d = portal.display->getPosition() + getPositionBoss() - hero->getPosition();
    const float reach = portalRadius * 0.5f;
    return d.x * d.x + d.y * d.y < reach * reach;
}

KivAbilityPortalRockets::Portals::Portal&
KivAbilityPortalRockets::Portals::getOtherPortal(const Portal& portal) {
    // Portals are told apart by their display pointers, so the records' own addresses do not
    // matter.
    return portal.display == portals[0].display ? portals[1] : portals[0];
}

void KivAbilityPortalRockets::Portals::checkPortlas() {
    for (Portal& p : portals) {
        // `inPortal` is false without a ship, which is what makes the use of `hero` below valid.
        // The portal entered stays armed; only the exit changes state.
        if (p.state == Armed && inPortal(p)) {
            // A destroyed ship stays where it was hidden: no jump, no rings, no sound.
            if (hero->isVisible()) teleport(getOtherPortal(p));
        } else if (p.state == JustArrived && !inPortal(p)) {
            p.state = Armed;
        }
    }
}

void KivAbilityPortalRockets::Portals::teleport(Portal& to) {
    const orb::Vec2 boss = getPositionBoss();
    // The entry point is taken before the ship moves, and relative to the boss, because the rings
    // are children of this node.
    const orb::Vec2 from = hero->getPosition() - boss;
    const orb::Vec2 q = to.display->getPosition();
    to.state = JustArrived;
    hero->setPosition(q + boss);
    if (auto* streak = dynamic_cast<orb::MotionStreak*>(hero->getStreak())) {
        // The reset comes before the move, so the old points are gone when the trail jumps to the
        // exit.
        streak->reset();
        streak->setPosition(hero->getPosition());
    }
    playRing(from);
    playRing(q);
    KivGameSounds::getInstance()->play("port");
}

void KivAbilityPortalRockets::Portals::playRing(orb::Vec2 at) {
    Kiv::Other::Pancake* ring = nullptr;
    for (Kiv::Other::Pancake* r : rings) {
        // A ring still playing is passed over, so overlapping teleports don't cut each other's
        // rings short. Each teleport takes two of the six.
        if (!r->isAnimating()) {
            ring = r;
            break;
        }
    }
    if (!ring) {
        // With the pool busy, an extra ring is made that differs only in the flag for removing
        // itself. It is not stored in `rings`, and if it cannot be made the teleport simply goes
        // without it.
        auto extra = Kiv::Other::Pancake::create(kRingLineW * kW, kRingStartW * kW, kRingEndW * kW,
                                                 orb::Color4F{1, 1, 1, 1}, kRingSec, kRingSegments,
                                                 true, true);
        if (!extra) return;
        addChild(extra.get());
        ring = extra.get();
    }
    ring->setPosition(at);
    ring->run();
}

// --- the attack --------------------------------------------------------------------------------

bool KivAbilityPortalRockets::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    volley.build(*this, kVolley);
    auto made = Portals::create(hero);
    if (!made) return false;
    addChild(made.get());
    portals = made.get();
    return true;
}

void KivAbilityPortalRockets::run() {
    volley.reset(*this);
    // The portals' angle is drawn here, before `schedule` draws the launch delays; swapping the
    // two calls would change which draw each one gets.
    portals->showPortals();
    volley.schedule(*this, kVolley, [this](std::size_t i) {
        Kiv::RocketVolley::launchHoming(*this, volley[i], kVolley, kHoming);
    });
    scheduleUpdate();
}

void KivAbilityPortalRockets::update(float dt) {
    // The check precedes steering, so after a jump the rockets turn towards the ship's new place
    // in the same frame.
    portals->checkPortlas();
    if (volley.allDone()) {
        // Stopping the update first means the attack ends once, and portals that are shrinking
        // away no longer teleport the ship.
        unscheduleUpdate();
        portals->hidePortals();
        endAbility();
        return;
    }
    volley.steer(*this, kHoming, dt);
}
