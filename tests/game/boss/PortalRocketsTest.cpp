// The portal rockets attack under a stand-in boss: where the portals open (from the first draw)
// and how they open and close, the teleport check in portal order with the exit disarmed until
// the ship has left it, no teleport for a hidden ship, rockets that keep homing on the ship
// after it jumped, the launches and top speeds from the draws in their order, the hit reach, the
// single end, and a new run right after an end that is not undone by the closing portals.
#include "arena/Pancake.h"
#include "boss/KivAbilityPortalRockets.h"
#include "game/boss/AbilityStage.h"

#include "render/MotionStreak.h"
#include "skeleton/ArmatureDisplay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gametest {
namespace {

constexpr float kW = 360.0f;
constexpr double kPi = std::numbers::pi;
using Ability = KivAbilityPortalRockets;
using Portals = KivAbilityPortalRockets::Portals;
using Rocket = KivAbilityPortalRockets::Rocket;

class PortalRocketsTest : public AbilityStage<KivAbilityPortalRockets> {
protected:
    const Rocket& rocket(int i) const { return ability->getRockets()[static_cast<size_t>(i)]; }
    const Portals::Portal& portal(int i) const {
        return ability->getPortals()->getPortals()[static_cast<size_t>(i)];
    }
    orb::Vec2 portalAt(int i) const { return portal(i).display->getPosition(); }
    int ringsPlaying() const {
        int n = 0;
        for (const Kiv::Other::Pancake* r : ability->getPortals()->getRings())
            n += r->isAnimating() ? 1 : 0;
        return n;
    }
    int portSounds() const { return playsOf("sounds/port.ogg"); }
    // Runs with a seed whose portal draw gives `portalDraw` (a mod 10), the ship parked at
    // `shipDeg` standing still.
    void runWithPortalsAt(long portalDraw, double shipDeg) {
        ASSERT_NE(seedFirst([&] { return lrand48() % 10 == portalDraw; }), 0);
        parkShipAtDeg(shipDeg);
        runAbility();
    }
    static double portalDeg(long portalDraw) { return double(portalDraw) / 9.0 * 360.0; }
    static float dist(orb::Vec2 a, orb::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(PortalRocketsTest, BuiltOnceHiddenWithThePortalsAfterTheRockets) {
    EXPECT_FLOAT_EQ(ability->getRocketRadius(), 0.037f * kW);
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Done);
        ASSERT_NE(r.armature, nullptr) << "the rocket skeleton is missing from the assets";
        EXPECT_FALSE(r.display->isVisible());
        ASSERT_NE(r.trail, nullptr);
        EXPECT_FALSE(r.trail->isVisible());
        EXPECT_EQ(r.trail->getLocalZOrder(), -1);
        EXPECT_FLOAT_EQ(r.trail->getMinSegment(), 0.012f * kW);
    }
    const auto& children = ability->getChildren();
    EXPECT_EQ(children.back(), ability->getPortals()) << "added after the rockets";
    const Portals* portals = ability->getPortals();
    EXPECT_FLOAT_EQ(portals->getPortalRadius(), 0.05f * kW);
    for (const Portals::Portal& p : portals->getPortals()) {
        ASSERT_NE(p.armature, nullptr) << "the portal skeleton is missing from the assets";
        EXPECT_EQ(p.state, Portals::Armed);
        EXPECT_FALSE(p.display->isVisible());
        const orb::Sprite* ring = p.armature->getArmature()->getSlot("c1")->getDisplay();
        EXPECT_NEAR(ring->getContentSize().width * portals->getPortalScale(), 0.1f * kW, 1e-3f)
            << "a portal's ring is two portal radii wide";
    }
    EXPECT_FALSE(ability->isHit()) << "never run: nothing can hit";
}

// The first draw of a run places portal 0 at (a mod 10) / 9 of a turn on the ship's orbit and
// portal 1 opposite; 0 and 9 both put them on the horizontal through the boss centre.
TEST_F(PortalRocketsTest, PortalsOpenOppositeOnTheOrbitAtTheDrawnAngle) {
    for (long a : {0L, 9L, 4L, 2L}) {
        SCOPED_TRACE("a mod 10 = " + std::to_string(a));
        runWithPortalsAt(a, portalDeg(a) + 90);
        const double phi = portalDeg(a) * kPi / 180.0;
        for (int i = 0; i < 2; ++i) {
            const double at = phi + kPi * i;
            EXPECT_NEAR(portalAt(i).x, kOrbitRadius * std::cos(at), 1e-2);
            EXPECT_NEAR(portalAt(i).y, kOrbitRadius * std::sin(at), 1e-2);
            EXPECT_TRUE(portal(i).display->isVisible());
            EXPECT_EQ(portal(i).state, Portals::Armed);
        }
        if (a == 0 || a == 9) {
            EXPECT_NEAR(portalAt(0).y, 0, 1e-2);
            EXPECT_NEAR(portalAt(0).x, kOrbitRadius, 1e-2);
        }
    }
}

// Scale 0 to full width over 0.4 s (bouncing, so not monotonous), spinning a turn a second
// while open; at the end they shrink for 0.4 s, then stop spinning and hide.
TEST_F(PortalRocketsTest, PortalsBounceOpenSpinAndShrinkAwayAfterTheEnd) {
    runWithPortalsAt(3, 300);
    const float full = ability->getPortals()->getPortalScale();
    EXPECT_EQ(portal(0).display->getScale(), 0.0f);
    std::vector<float> scales;
    for (int f = 0; f < 24; ++f) {
        step();
        scales.push_back(portal(0).display->getScale());
    }
    EXPECT_FALSE(std::is_sorted(scales.begin(), scales.end())) << "bounce-out dips back";
    EXPECT_NEAR(scales.back(), full, 1e-4f);
    const float r0 = portal(1).display->getRotation();
    step(30);
    EXPECT_NEAR(portal(1).display->getRotation() - r0, 180.0f, 0.5f);
    const orb::skeleton::AnimationState* loop =
        portal(0).armature->getAnimation()->getState("loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_FLOAT_EQ(loop->getTimeScale(), loop->getTotalTime()) << "one cycle a second";
    EXPECT_TRUE(portal(0).armature->getAnimation()->isPlaying());

    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    EXPECT_TRUE(portal(0).display->isVisible()) << "still shrinking";
    step(12);
    EXPECT_GT(portal(0).display->getScale(), 0.0f);
    EXPECT_LT(portal(0).display->getScale(), full);
    step(13);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(portal(i).display->isVisible());
        EXPECT_EQ(portal(i).display->getNumberOfRunningActions(), 0u) << "no spin left";
        EXPECT_FALSE(portal(i).armature->getAnimation()->isPlaying());
    }
}

// Portal 0 is checked before portal 1 in a frame. Entering either sends the ship to the other
// one's centre with a ring at each end and the "port" sound; the exit is disarmed at once, so
// the ship is not sent back in the same frame nor while it stands there.
TEST_F(PortalRocketsTest, EnteringAPortalSendsTheShipToTheOtherWhichStaysDisarmed) {
    for (int entry : {0, 1}) {
        SCOPED_TRACE("entering portal " + std::to_string(entry));
        runWithPortalsAt(5, portalDeg(5) + 90);
        const int exit = 1 - entry;
        const int soundsBefore = portSounds();
        const orb::Vec2 inside = portalAt(entry) + orb::Vec2(0, 0.02f * kW);
        parkShip(inside);
        step();
        EXPECT_LT(dist(shipInAbility(), portalAt(exit)), 1e-3f);
        EXPECT_EQ(portal(exit).state, Portals::JustArrived);
        EXPECT_EQ(portal(entry).state, Portals::Armed) << "the entry stays armed";
        EXPECT_EQ(portSounds(), soundsBefore + 1);
        ASSERT_EQ(ringsPlaying(), 2);
        std::vector<orb::Vec2> ringsAt;
        for (const Kiv::Other::Pancake* r : ability->getPortals()->getRings())
            if (r->isAnimating()) ringsAt.push_back(r->getPosition());
        EXPECT_LT(dist(ringsAt[0], inside), 1e-3f) << "where the ship was";
        EXPECT_LT(dist(ringsAt[1], portalAt(exit)), 1e-3f);
        step(60);
        EXPECT_LT(dist(shipInAbility(), portalAt(exit)), 1e-3f)
            << "a ship standing on the exit stays";
        EXPECT_EQ(portSounds(), soundsBefore + 1);
        EXPECT_EQ(ringsPlaying(), 0) << "the rings last 0.6 s";
        stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
        spy.events.clear();
    }
}

// The inner circle is strict: at half a portal radius the ship is outside. The exit re-arms only
// once the ship has left that circle, and is then a way back.
TEST_F(PortalRocketsTest, TheExitReArmsOnceTheShipHasLeftItsInnerCircle) {
    runWithPortalsAt(1, portalDeg(1) + 90);
    const float half = 0.025f * kW;
    parkShip(portalAt(0) + orb::Vec2(half, 0));
    step(2);
    EXPECT_EQ(portSounds(), 0) << "exactly half a radius away is outside";
    parkShip(portalAt(0) + orb::Vec2(0, -half * 0.98f));
    step();
    ASSERT_LT(dist(shipInAbility(), portalAt(1)), 1e-3f);
    parkShip(portalAt(1) + orb::Vec2(half * 0.98f, 0));
    step();
    EXPECT_EQ(portal(1).state, Portals::JustArrived) << "still inside";
    parkShip(portalAt(1) + orb::Vec2(half, 0));
    step();
    EXPECT_EQ(portal(1).state, Portals::Armed);
    EXPECT_LT(dist(shipInAbility(), portalAt(1) + orb::Vec2(half, 0)), 1e-3f);
    parkShip(portalAt(1));
    step();
    EXPECT_LT(dist(shipInAbility(), portalAt(0)), 1e-3f) << "back through the re-armed portal";
    EXPECT_EQ(portal(0).state, Portals::JustArrived);
    EXPECT_EQ(portal(1).state, Portals::Armed);
    EXPECT_EQ(portSounds(), 2);
}

// A flying ship goes through with its orbit motion carrying on from the exit, and its trail
// starts again there instead of bridging the boss.
TEST_F(PortalRocketsTest, AFlyingShipCarriesOnFromTheExitWithAFreshTrail) {
    runWithPortalsAt(0, -20);
    auto* streak = static_cast<orb::MotionStreak*>(hero->initSmash());
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    hero->setState(KivHero::State::Left); // counter-clockwise, towards portal 0 at 0 degrees
    int frames = 0;
    while (portSounds() == 0 && frames < 60) {
        play(1);
        ++frames;
    }
    ASSERT_EQ(portSounds(), 1);
    // Teleported in the ability's update, then one orbit step from the exit.
    const double deg = std::atan2(shipInAbility().y, shipInAbility().x) * 180.0 / kPi;
    EXPECT_NEAR(deg, -180.0 + 100.0 / 60.0, 1e-2);
    for (size_t i = 0; i < streak->getPointCount(); ++i)
        EXPECT_LT(dist(streak->getPoint(i), hero->getPosition()), 0.02f * kW)
            << "no trail point left on the far side";
    play(30);
    EXPECT_EQ(portSounds(), 1) << "flew on out of the exit";
    EXPECT_EQ(portal(1).state, Portals::Armed);
}

// Mend: a destroyed ship is hidden where it was hit; it is not teleported (no rings, no sound).
// Shown again, it goes through.
TEST_F(PortalRocketsTest, AHiddenShipIsNotTeleported) {
    runWithPortalsAt(7, portalDeg(7) + 90);
    parkShip(portalAt(1));
    hero->hideHero();
    step(30);
    EXPECT_LT(dist(shipInAbility(), portalAt(1)), 1e-3f);
    EXPECT_EQ(portSounds(), 0);
    EXPECT_EQ(ringsPlaying(), 0);
    EXPECT_EQ(portal(0).state, Portals::Armed);
    EXPECT_EQ(portal(1).state, Portals::Armed);
    hero->showHero();
    stepUntil([&] { return portSounds() == 1; }, 120);
    EXPECT_LT(dist(shipInAbility(), portalAt(0)), 1e-3f);
}

// After the jump the rockets turn towards where the ship is now, no faster than 7.2 x dt per
// frame, and the first of them reaches the ship on the far side.
TEST_F(PortalRocketsTest, RocketsKeepHomingOnTheShipAfterItJumped) {
    runWithPortalsAt(0, 90); // portals at 0 and 180 degrees, the ship standing at the top
    stepUntil([&] { return rocket(0).state == Kiv::RocketVolley::Flying; });
    step(20);
    ASSERT_GT(rocket(0).dir.y, 0.99f) << "heading for the ship at the top";
    parkShip(portalAt(0));
    step();
    ASSERT_LT(dist(shipInAbility(), portalAt(1)), 1e-3f);
    // Adding 0.12 of a unit vector to the heading turns it by at most asin(0.12), when the ship
    // lies a little behind the rocket's side, as it does after this jump.
    const double maxTurn = std::asin(7.2 / 60.0);
    double firstTurn = 0;
    bool sawFullTurn = false;
    for (int f = 0; f < 400 && firstHitFrame < 0; ++f) {
        const orb::Vec2 d = rocket(0).dir;
        const orb::Vec2 p = rocket(0).display->getPosition();
        play(1);
        if (rocket(0).state != Kiv::RocketVolley::Flying) break;
        const orb::Vec2 n = rocket(0).dir;
        const double turn = std::acos(std::clamp(double(d.x * n.x + d.y * n.y), -1.0, 1.0));
        EXPECT_LE(turn, maxTurn + 1e-6) << "frame " << f;
        if (f == 0) {
            firstTurn = turn;
            // Towards the ship: the turn goes the way of the ship seen from the rocket.
            const orb::Vec2 toShip = shipInAbility() - p;
            EXPECT_GT(double(d.x * toShip.y - d.y * toShip.x) * double(d.x * n.y - d.y * n.x), 0);
        }
        sawFullTurn = sawFullTurn || turn > maxTurn * 0.9;
    }
    EXPECT_GT(firstTurn, maxTurn * 0.9) << "a ship behind it makes the rocket turn its fastest";
    EXPECT_TRUE(sawFullTurn);
    ASSERT_GT(firstHitFrame, 0) << "the rocket found the ship after its jump";
    EXPECT_LT(dist(shipInAbility(), portalAt(1)), 1e-3f);
    EXPECT_EQ(rocket(0).state, Kiv::RocketVolley::Done);
}

// Our replay of the draws: the portals' angle, one per rocket for its launch delay, then one
// per launch for its top speed.
TEST_F(PortalRocketsTest, LaunchTimesAndTopSpeedsFollowTheDrawsInTheirOrder) {
    parkShipAtDeg(250);
    srand48(31);
    const long portalDraw = lrand48() % 10;
    long delayDraw[2], speedDraw[2];
    for (long& k : delayDraw)
        k = lrand48() % 5;
    for (long& k : speedDraw)
        k = lrand48() % 5;
    srand48(31);
    runAbility();
    EXPECT_NEAR(std::atan2(portalAt(0).y, portalAt(0).x),
                std::remainder(portalDeg(portalDraw) * kPi / 180.0, 2 * kPi), 1e-4);
    int frame = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rocket(i).state, Kiv::RocketVolley::Waiting);
        frame += stepUntil([&] { return rocket(i).state == Kiv::RocketVolley::Flying; });
        EXPECT_NEAR(frame / 60.0, i * 1.1 + delayDraw[i] * 0.25 * 0.088, 1.01 / 60.0) << i;
    }
    step();
    const float start = rocket(1).speed;
    step(251);
    for (int i = 0; i < 2; ++i) {
        const float v = 1.13f * kW * (1.0f + 0.08f * 0.25f * static_cast<float>(speedDraw[i]));
        EXPECT_NEAR(rocket(i).speed, v, 1e-3f * v) << "rocket " << i;
    }
    EXPECT_NEAR(start / rocket(1).speed, 0.3f, 0.01f) << "from 30 % of the top speed";
}

TEST_F(PortalRocketsTest, ReachIsTheTwoRadiiInclusive) {
    runWithPortalsAt(0, 90);
    stepUntil([&] { return rocket(0).state == Kiv::RocketVolley::Flying; });
    const float reach = (0.037f + 0.03f) * kW;
    const orb::Vec2 ship = shipInAbility();
    rocket(0).display->setPosition(ship + orb::Vec2(reach * 1.001f, 0));
    EXPECT_FALSE(ability->isHit());
    rocket(0).display->setPosition(ship + orb::Vec2(0, -reach * 0.999f));
    EXPECT_TRUE(ability->isHit());
    EXPECT_FALSE(rocket(0).display->isVisible());
    EXPECT_FALSE(ability->isHit()) << "put out";
    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    EXPECT_EQ(spy.count(GameEvent::Boom), 1) << "only the other rocket explodes";
}

// Once the attack has ended the closing portals send the ship nowhere (the untouched finishes
// and the single end: RocketVolleyTest).
TEST_F(PortalRocketsTest, ClosedPortalsSendNowhere) {
    runWithPortalsAt(2, portalDeg(2) + 60);
    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    parkShip(portalAt(0));
    step(600);
    EXPECT_LT(dist(shipInAbility(), portalAt(0)), 1e-3f) << "closed portals send nowhere";
    EXPECT_EQ(portSounds(), 0);
}

// The boss starts the next run 0.4 s after an end, as the portals finish closing; a run at any
// point of the close (or of an unfinished run) opens them anew and for good.
TEST_F(PortalRocketsTest, ANewRunOpensThePortalsWhateverTheCloseOrTheLastRunLeft) {
    for (int pause : {0, 12, 24}) {
        SCOPED_TRACE("run " + std::to_string(pause) + " frames after the end");
        runWithPortalsAt(6, portalDeg(6) + 90);
        stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
        step(pause);
        spy.events.clear();
        runAbility();
        step(60);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(portal(i).display->isVisible());
            EXPECT_NEAR(portal(i).display->getScale(), ability->getPortals()->getPortalScale(),
                        1e-4f);
        }
        stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
        EXPECT_EQ(spy.count(GameEvent::Boom), 2);
    }
    runWithPortalsAt(6, portalDeg(6) + 90);
    stepUntil([&] { return rocket(1).state == Kiv::RocketVolley::Flying; });
    spy.events.clear();
    runAbility();
    for (const Rocket& r : ability->getRockets()) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Waiting);
        EXPECT_FALSE(r.display->isVisible());
    }
    stepUntil([&] { return spy.count(GameEvent::AbilityEnd) == 1; });
    EXPECT_EQ(spy.count(GameEvent::Boom), 2) << "the first run's finishes were cancelled";
    step(600);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 1);
}

} // namespace
} // namespace gametest
