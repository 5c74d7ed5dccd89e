// The touch query every attack answers for a player: asked where the ship is, it says Now on
// exactly the frames the hit test hits; asked anywhere else, as often as a player likes, it
// changes nothing of the performance. One performance of each of the ten attacks under a stand-in
// boss, the ship flying to and fro round the orbit.
#include "boss/KivAbilityAim.h"
#include "boss/KivAbilityBoomerang.h"
#include "boss/KivAbilityCat.h"
#include "boss/KivAbilityLasers.h"
#include "boss/KivAbilityPony.h"
#include "boss/KivAbilityPopcorn.h"
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivAbilitySpiral.h"
#include "boss/KivAbilitySuperExplosionWithShield.h"
#include "game/boss/AbilityStage.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Touch = KivAbility::Touch;

// What one performance did: the frames the poll hit, every event with its frame, and how often
// the query at the ship said each answer.
struct Performance {
    std::vector<int> hitFrames;
    std::vector<std::string> events;
    int now = 0, warned = 0, disagreements = 0;
};

template <class Ability> class TouchQueryTest : public AbilityStage<Ability> {
protected:
    // One seeded performance (at most 20 s); with `askAround`, the query is also asked at 48
    // points round the orbit and the rings inside and outside it every frame.
    Performance perform(bool askAround) {
        srand48(11);
        this->hero->setState(KivHero::State::Stop);
        this->parkShipAtDeg(90.0);
        this->runAbility();
        Performance p;
        for (int f = 1; f <= 1200; ++f) {
            // To and fro: 1.2 s left, 0.5 s still, 0.9 s right, and again.
            const int phase = f % 156;
            this->hero->setState(phase < 72    ? KivHero::State::Left
                                 : phase < 102 ? KivHero::State::Stop
                                               : KivHero::State::Right);
            this->step();
            this->hero->updatePosition(this->kDt);
            if (askAround) {
                for (int i = 0; i < 48; ++i) {
                    const double a = i * std::numbers::pi / 24.0;
                    const float r = this->kOrbitRadius * (0.6f + 0.2f * float(i % 4));
                    (void)this->ability->touchAt(this->bossAt +
                                                 orb::Vec2(static_cast<float>(r * std::cos(a)),
                                                           static_cast<float>(r * std::sin(a))));
                }
            }
            const Touch t = this->ability->touchAt(this->hero->getPosition());
            const bool hit = this->ability->isHit();
            p.now += t == Touch::Now;
            p.warned += t == Touch::Warned;
            if ((t == Touch::Now) != hit) ++p.disagreements;
            if (hit) p.hitFrames.push_back(f);
            if (!this->eventsOf(GameEvent::AbilityEnd).empty()) break;
        }
        for (const TimedEvent& e : this->timed.events)
            p.events.push_back(std::to_string(e.frame) + " " + gameEventName(e.event));
        return p;
    }
};

using Attacks =
    ::testing::Types<KivAbilityAim, KivAbilityRockets, KivAbilitySuperExplosionWithShield,
                     KivAbilityCat, KivAbilityPony, KivAbilityBoomerang, KivAbilityPopcorn,
                     KivAbilitySpiral, KivAbilityPortalRockets, KivAbilityLasers>;
TYPED_TEST_SUITE(TouchQueryTest, Attacks);

TYPED_TEST(TouchQueryTest, SaysNowExactlyWhenTheHitTestHitsAndChangesNothing) {
    const Performance looked = this->perform(true);
    this->spy.events.clear();
    const Performance plain = this->perform(false);
    EXPECT_EQ(looked.disagreements, 0);
    EXPECT_EQ(looked.now, static_cast<int>(looked.hitFrames.size()));
    EXPECT_FALSE(looked.hitFrames.empty()) << "the flight never met the attack: a weak check";
    EXPECT_EQ(looked.hitFrames, plain.hitFrames) << "asking round the orbit changed the play";
    EXPECT_EQ(looked.events, plain.events);
    // Only the marks and the shield's blinking beam show a blow before it comes.
    constexpr bool warns = std::is_same_v<TypeParam, KivAbilityAim> ||
                           std::is_same_v<TypeParam, KivAbilitySuperExplosionWithShield>;
    EXPECT_EQ(looked.warned > 0, warns) << looked.warned << " warned frames";
}

} // namespace
} // namespace gametest
