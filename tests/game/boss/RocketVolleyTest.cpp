// The rocket family (Rockets, Spiral, PortalRockets) shares its volley: untouched, every rocket
// explodes where its flight ended (a boom of 0.5 with sound and its shake, then a shake of 0.16
// for 0.4 s), in launch order, with trail and body hidden, and the attack ends exactly once, in
// the window its last launch and flight give.
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivAbilitySpiral.h"
#include "game/boss/AbilityStage.h"

#include "render/MotionStreak.h"

namespace gametest {
namespace {

constexpr float kW = 360.0f;

// Per attack: when its attack ends after run() (last launch, up to four delay steps, plus the
// flight).
template <class A> struct Family;
template <> struct Family<KivAbilityRockets> {
    static constexpr double kEndFromSec = 8.9, kEndToSec = 9.0;
};
template <> struct Family<KivAbilitySpiral> {
    static constexpr double kEndFromSec = 14.8, kEndToSec = 14.9;
};
template <> struct Family<KivAbilityPortalRockets> {
    static constexpr double kEndFromSec = 7.1, kEndToSec = 7.2;
};

template <class A> class RocketVolleyTest : public AbilityStage<A> {};

using RocketAttacks =
    ::testing::Types<KivAbilityRockets, KivAbilitySpiral, KivAbilityPortalRockets>;
TYPED_TEST_SUITE(RocketVolleyTest, RocketAttacks);

TYPED_TEST(RocketVolleyTest, UntouchedRocketsExplodeWhereTheyFlewAndTheAttackEndsOnce) {
    using F = Family<TypeParam>;
    // Well outside the orbit, where no portal opens; the hit test is never polled here.
    this->parkShip(orb::Vec2(0.2f * kW, -0.7f * kW));
    srand48(11);
    this->runAbility();
    const int frames =
        this->stepUntil([&] { return this->spy.count(GameEvent::AbilityEnd) == 1; }, 1200);
    EXPECT_GE(frames, static_cast<int>(F::kEndFromSec * 60));
    EXPECT_LE(frames, static_cast<int>(F::kEndToSec * 60) + 2);

    const auto& rockets = this->ability->getRockets();
    ASSERT_EQ(this->spy.events.size(), rockets.size() * 3u + 1u);
    for (size_t i = 0; i < rockets.size(); ++i) {
        const LoggedEvent& boom = this->spy.events[3 * i];
        ASSERT_EQ(boom.event, GameEvent::Boom) << "rocket " << i;
        EXPECT_FLOAT_EQ(boom.payload["size"].float_value(), 0.5f);
        EXPECT_TRUE(boom.payload["soundOn"].bool_value());
        // A finished rocket stays where it exploded (ability coordinates).
        const orb::Vec2 flewTo = rockets[i].display->getPosition();
        EXPECT_GT(flewTo.length(), 0.3f * kW) << "rocket " << i << " flew";
        EXPECT_NEAR(boom.payload["x"].float_value(), this->bossAt.x + flewTo.x, 1e-2f);
        EXPECT_NEAR(boom.payload["y"].float_value(), this->bossAt.y + flewTo.y, 1e-2f);
        const LoggedEvent& boomShake = this->spy.events[3 * i + 1];
        const LoggedEvent& shake = this->spy.events[3 * i + 2];
        ASSERT_EQ(boomShake.event, GameEvent::Shake);
        EXPECT_FLOAT_EQ(boomShake.payload["force"].float_value(), 0.5f);
        ASSERT_EQ(shake.event, GameEvent::Shake);
        EXPECT_FLOAT_EQ(shake.payload["force"].float_value(), 0.16f);
        EXPECT_FLOAT_EQ(shake.payload["dt"].float_value(), 0.4f);
    }
    EXPECT_EQ(this->spy.events.back().event, GameEvent::AbilityEnd);
    for (const auto& r : rockets) {
        EXPECT_EQ(r.state, Kiv::RocketVolley::Done);
        EXPECT_FALSE(r.display->isVisible());
        EXPECT_FALSE(r.trail->isVisible());
    }
    this->step(900);
    EXPECT_EQ(this->spy.count(GameEvent::AbilityEnd), 1);
    EXPECT_FALSE(this->ability->isHit());
}

} // namespace
} // namespace gametest
