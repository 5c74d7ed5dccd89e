// The dodging player on hand-made screens: what it is shown is drawn here from a little world of
// its own (the ship on the orbit, flying as the player's inputs say, and the threats a case
// describes), one look every third step, as the game's touch query and its attacks' read-only
// accessors would report it.
// It reacts to nothing it could not yet have seen, never changes input faster than 0.1 s, and
// gets out of the way of a plainly avoidable threat.
#include "app/DodgePlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kiv::Run::DodgePlayer;
using Input = DodgePlayer::Input;

constexpr double kPi = std::numbers::pi;
const orb::Vec2 kCentre{180.0f, 356.0f};
constexpr float kRadius = 162.0f;
constexpr float kReach = 25.0f; // a rocket's reach and the ship's, in points

orb::Vec2 onCircle(double deg, double r) {
    const double t = deg * kPi / 180.0;
    return orb::Vec2(static_cast<float>(kCentre.x + r * std::cos(t)),
                     static_cast<float>(kCentre.y + r * std::sin(t)));
}

// One threat: where it is at a step (nullopt: not there), and whether it only warns.
struct Threat {
    std::function<std::optional<orb::Vec2>(int frame)> at;
    bool warns = false;
};

struct Played {
    std::vector<Input> inputs; // per step
    bool touched = false;      // a threat touched the ship
};

// Plays `frames` steps from the ship at 90 degrees; threats as given.
Played play(double reactionSec, const std::vector<Threat>& threats, int frames) {
    DodgePlayer player(reactionSec);
    Played out;
    double ship = 90.0;
    for (int f = 0; f < frames; ++f) {
        if (f % DodgePlayer::kLookFrames == 0) {
            DodgePlayer::View v;
            v.valid = true;
            v.frame = static_cast<uint64_t>(f);
            v.shipDeg = std::fmod(ship + 360.0, 360.0);
            v.center = kCentre;
            v.radius = kRadius;
            for (int ring = 0; ring < DodgePlayer::kRings; ++ring) {
                for (int a = 0; a < DodgePlayer::kAngles; ++a) {
                    const orb::Vec2 p =
                        onCircle(a * 360.0 / DodgePlayer::kAngles,
                                 kRadius * DodgePlayer::kRingShares[static_cast<size_t>(ring)]);
                    uint8_t cell = 0;
                    for (const Threat& t : threats) {
                        const std::optional<orb::Vec2> q = t.at(f);
                        if (q && q->distance(p) < kReach)
                            cell = std::max<uint8_t>(cell, t.warns ? 1 : 2);
                    }
                    v.cells[static_cast<size_t>(ring * DodgePlayer::kAngles + a)] = cell;
                }
            }
            // What moves is also followed one by one, as the attacks' accessors show it; a
            // screen with marks is read from the grid alone.
            bool marks = false;
            for (const Threat& t : threats)
                marks = marks || t.warns;
            v.bodiesSeen = !marks;
            v.shipReach = 0;
            for (size_t i = 0; i < threats.size() && v.bodiesSeen; ++i) {
                const std::optional<orb::Vec2> q = threats[i].at(f);
                if (!q) continue;
                DodgePlayer::Body& b = v.bodies[static_cast<size_t>(v.bodyCount++)];
                b.pos = *q;
                b.reach = kReach;
                b.id = static_cast<int16_t>(i);
            }
            player.see(v);
        }
        const Input u = player.decide(static_cast<uint64_t>(f));
        out.inputs.push_back(u);
        ship += u == Input::Left ? 100.0 / 60 : u == Input::Right ? -100.0 / 60 : 0.0;
        for (const Threat& t : threats) {
            const std::optional<orb::Vec2> q = t.at(f);
            if (!t.warns && q && q->distance(onCircle(ship, kRadius)) < kReach) out.touched = true;
        }
    }
    return out;
}

// Where the ship of an unthreatened run is at step f (it plays the same way every time).
double quietShipDeg(double reactionSec, int f) {
    const Played quiet = play(reactionSec, {}, f);
    double ship = 90.0;
    for (Input u : quiet.inputs)
        ship += u == Input::Left ? 100.0 / 60 : u == Input::Right ? -100.0 / 60 : 0.0;
    return ship;
}

constexpr int kAppears = 120; // the step a case's threat comes into view

TEST(DodgePlayerTest, ReactsToNothingItCouldNotYetHaveSeen) {
    // A threat comes into view some way from where the unthreatened ship then is and slides
    // along the orbit towards it, slower than the ship flies; a mark appears right under it.
    const struct {
        const char* name;
        double reactionSec;
        double aheadDeg;  // where it appears, from where the quiet ship then is
        double degPerSec; // its slide towards the ship
        bool warns;
    } rows[] = {
        {"a threat ahead, 0.1 s", 0.1, 45.0, 60.0, false},
        {"a threat ahead, 0.2 s", 0.2, 45.0, 60.0, false},
        {"a threat ahead, 0.3 s", 0.3, 45.0, 60.0, false},
        {"a threat behind, 0.2 s", 0.2, -45.0, 60.0, false},
        {"a mark under the ship, 0.2 s", 0.2, 0.0, 0.0, true},
        {"a threat further ahead, 0.3 s", 0.3, 70.0, 80.0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const double ship = quietShipDeg(row.reactionSec, kAppears);
        const double at = ship + row.aheadDeg;
        const double slide = (row.aheadDeg > 0 ? -row.degPerSec : row.degPerSec) / 60.0;
        const Threat t{[at, slide](int f) -> std::optional<orb::Vec2> {
                           if (f < kAppears) return std::nullopt;
                           return onCircle(at + slide * (f - kAppears), kRadius);
                       },
                       row.warns};
        const Played quiet = play(row.reactionSec, {}, 300);
        const Played threatened = play(row.reactionSec, {t}, 300);
        const int blind = kAppears + static_cast<int>(std::lround(row.reactionSec * 60));
        int firstDifference = -1;
        for (int f = 0; f < 300 && firstDifference < 0; ++f)
            if (quiet.inputs[static_cast<size_t>(f)] != threatened.inputs[static_cast<size_t>(f)])
                firstDifference = f;
        ASSERT_GE(firstDifference, 0) << "it never reacted";
        EXPECT_GE(firstDifference, blind) << "it reacted before it could have seen the threat";
        EXPECT_FALSE(threatened.touched) << "it reacted too late";
    }
}

TEST(DodgePlayerTest, NeverChangesItsInputFasterThanATenthOfASecond) {
    // Threats flickering on and off at pseudo-random places every look, the ship included.
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::array<double, 3>> places(2000 / DodgePlayer::kLookFrames + 1);
    for (auto& p : places)
        for (double& d : p)
            d = (next() % 3600) / 10.0;
    std::vector<Threat> threats;
    for (size_t i = 0; i < 3; ++i) {
        threats.push_back({[&places, i](int f) -> std::optional<orb::Vec2> {
                               const auto& p =
                                   places[static_cast<size_t>(f / DodgePlayer::kLookFrames)];
                               if (static_cast<int>(p[i]) % 3 == 0) return std::nullopt;
                               return onCircle(p[i], kRadius);
                           },
                           false});
    }
    const Played p = play(0.2, threats, 2000);
    int changes = 0, last = -1000;
    for (size_t f = 1; f < p.inputs.size(); ++f) {
        if (p.inputs[f] == p.inputs[f - 1]) continue;
        ++changes;
        EXPECT_GE(static_cast<int>(f) - last, DodgePlayer::kMinHoldFrames) << "at step " << f;
        last = static_cast<int>(f);
    }
    EXPECT_GT(changes, 30) << "the flicker should keep it busy";
}

TEST(DodgePlayerTest, GetsOutOfTheWayOfAPlainlyAvoidableThreat) {
    // One rocket-sized threat at 300 points per second, seen from afar, crossing the orbit where
    // the quiet ship would be: out of the centre, in from outside, or across the screen.
    const struct {
        const char* name;
        orb::Vec2 from; // start, from that meeting point
    } rows[] = {
        {"out of the centre", {0, 0}},
        {"in from outside", {0, 0}},
        {"across, from the left", {-320.0f, 0}},
        {"across, from the right", {320.0f, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        constexpr int kCross = 150; // the step it would meet the quiet ship
        const double meet = quietShipDeg(0.2, kCross);
        const orb::Vec2 target = onCircle(meet, kRadius);
        const orb::Vec2 start = row.name == std::string("out of the centre") ? kCentre
                                : row.name == std::string("in from outside")
                                    ? onCircle(meet, 2.2 * kRadius)
                                    : target + row.from;
        const orb::Vec2 dir = (target - start) * (1.0f / (target - start).length());
        const float speed = 300.0f / 60.0f;
        const float toTarget = (target - start).length() / speed; // steps
        const Threat t{[=](int f) -> std::optional<orb::Vec2> {
                           const float s = static_cast<float>(f) - (kCross - toTarget);
                           if (s < 0 || s > 3.0f * toTarget) return std::nullopt;
                           return start + dir * (speed * s);
                       },
                       false};
        EXPECT_FALSE(play(0.2, {t}, 300).touched);
    }
}

} // namespace
