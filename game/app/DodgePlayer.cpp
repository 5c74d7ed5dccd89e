// DodgePlayer: looking (the touch query on a polar grid), remembering, predicting and choosing.
//
// Prediction: touched cells that touch each other are one shape; a shape seen in the latest look
// is matched with the nearest shape of the look before, and its cells are moved on along that
// motion to each planned moment, where those that land on the orbit make it dangerous. When most
// of the orbit is dangerous (the shield's explosion) the player reads the free gap instead and
// follows its turning. Warned cells (a mark, a blinking beam) stay dangerous for the whole plan.
// Choosing: a handful of plans (hold one input, maybe switch to another later) are scored by the
// danger they meet, sooner counting more, then by standing still, by changing, and by the bonus
// units they pass. No randomness: the same looks give the same choices.
#include "app/DodgePlayer.h"

#include "arena/KivSurprise.h"
#include "boss/KivAbility.h"
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivBoss.h"
#include "core/KivGame.h"
#include "core/KivHero.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace Kiv::Run {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBinDeg = 360.0 / DodgePlayer::kAngles;
constexpr double kStepDeg = KivHero::kBaseSpeedDPS / 60.0; // the ship per fixed step
constexpr double kMatchPx = 90.0; // the farthest a shape moves between two looks
constexpr int kCells = DodgePlayer::kRings * DodgePlayer::kAngles;
constexpr float kStreamPx = 160.0f / 60.0f; // a stream's flow per step (a laser dot's speed)
// A chasing rocket within this of the ship's centre touches it (its reach and the ship's, and a
// little room).
constexpr float kChaserReachPx = 0.04f * 360.0f + 0.03f * 360.0f + 6.0f;

int wrapBin(int a) {
    return ((a % DodgePlayer::kAngles) + DodgePlayer::kAngles) % DodgePlayer::kAngles;
}

int binOf(double deg) { return wrapBin(static_cast<int>(std::floor(deg / kBinDeg + 0.5))); }

double wrapDeg(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

orb::Vec2 cellPoint(const DodgePlayer::View& v, int ring, int a) {
    const double r = double(v.radius) * DodgePlayer::kRingShares[static_cast<size_t>(ring)];
    const double t = a * kBinDeg * kPi / 180.0;
    return orb::Vec2(static_cast<float>(v.center.x + r * std::cos(t)),
                     static_cast<float>(v.center.y + r * std::sin(t)));
}

double degDelta(DodgePlayer::Input u) {
    switch (u) {
    case DodgePlayer::Input::Left: return kStepDeg;
    case DodgePlayer::Input::Right: return -kStepDeg;
    case DodgePlayer::Input::Stop: return 0;
    }
    return 0;
}

} // namespace

DodgePlayer::DodgePlayer(double reactionSec)
    : reactionFrames_(
          static_cast<int>(std::lround(std::clamp(reactionSec, 0.0, kMaxReactionSec) * 60.0))) {}

void DodgePlayer::reset() {
    for (View& v : views_)
        v.valid = false;
    inputs_.fill(Input::Stop);
    current_ = Input::Stop;
    changedOnce_ = false;
}

void DodgePlayer::see(const View& view) {
    if (view.frame % kLookFrames != 0) return;
    views_[(view.frame / kLookFrames) % kMemory] = view;
}

void DodgePlayer::look(uint64_t frame, const KivGame* game) {
    if (frame % kLookFrames != 0) return;
    View& v = views_[(frame / kLookFrames) % kMemory];
    v.valid = false;
    v.frame = frame;
    v.bonusCount = 0;
    const KivHero* hero = game ? game->getHero() : nullptr;
    hiddenLooks_ = hero && hero->isVisible() ? 0 : hiddenLooks_ + 1;
    // A ship blinking in is still there between its bright frames.
    if (!hero || hiddenLooks_ > kGoneLooks) return;
    v.valid = true;
    v.shipDeg = hero->getOrbitAngleDeg();
    v.center = hero->getOrbitCenter();
    v.radius = hero->getOrbitRadius();
    const KivBoss* boss = game->getBoss();
    const KivAbility* attack = boss ? boss->getCurrentAbility() : nullptr;
    // Which attack it is shows on screen; a player knows how its rockets steer.
    v.homingTurn = 0;
    if (boss && boss->getCurrentAbilityId() == Kiv::Abilities::Id::Rockets)
        v.homingTurn = KivAbilityRockets::kTurnRate;
    else if (boss && boss->getCurrentAbilityId() == Kiv::Abilities::Id::PortalRockets)
        v.homingTurn = KivAbilityPortalRockets::kTurnRate;
    for (int ring = 0; ring < kRings; ++ring) {
        for (int a = 0; a < kAngles; ++a) {
            const KivAbility::Touch t =
                attack ? attack->touchAt(cellPoint(v, ring, a)) : KivAbility::Touch::None;
            v.cells[static_cast<size_t>(ring * kAngles + a)] = static_cast<uint8_t>(t);
        }
    }
    if (const KivSurprise* surprise = game->getSurprise()) {
        for (auto type : {KivSurprise::TypeUnit::Star, KivSurprise::TypeUnit::SlowMotion}) {
            for (const KivSurprise::Unit* unit : surprise->getContainer(type).units) {
                if (unit->free || v.bonusCount >= static_cast<int>(v.bonusDeg.size())) continue;
                const orb::Vec2 p = unit->getPosition() + surprise->getPosition() - v.center;
                v.bonusDeg[static_cast<size_t>(v.bonusCount++)] =
                    static_cast<float>(wrapDeg(std::atan2(p.y, p.x) * 180.0 / kPi));
            }
        }
    }
}

const DodgePlayer::View* DodgePlayer::viewAt(uint64_t frame) const {
    const View& v = views_[(frame / kLookFrames) % kMemory];
    return v.valid && v.frame == frame ? &v : nullptr;
}

int DodgePlayer::findBlobs(const View& v, std::array<Blob, kMaxBlobs>& out,
                           std::array<int16_t, kRings * kAngles>& label) const {
    // Flood fill over touched cells: neighbours along a ring and across to the next ring.
    label.fill(-1);
    std::array<int16_t, kCells> stack{};
    int blobs = 0;
    for (int start = 0; start < kCells && blobs < kMaxBlobs; ++start) {
        if (v.cells[static_cast<size_t>(start)] != 2 || label[static_cast<size_t>(start)] >= 0)
            continue;
        Blob& b = out[static_cast<size_t>(blobs)];
        b.count = 0;
        b.rings = 0;
        double sx = 0, sy = 0;
        int top = 0;
        stack[static_cast<size_t>(top++)] = static_cast<int16_t>(start);
        label[static_cast<size_t>(start)] = static_cast<int16_t>(blobs);
        while (top > 0) {
            const int c = stack[static_cast<size_t>(--top)];
            const int ring = c / kAngles, a = c % kAngles;
            const orb::Vec2 p = cellPoint(v, ring, a);
            sx += p.x;
            sy += p.y;
            ++b.count;
            b.rings = static_cast<uint16_t>(b.rings | (1u << ring));
            const int near[4][2] = {{ring, a - 1}, {ring, a + 1}, {ring - 1, a}, {ring + 1, a}};
            for (const auto& n : near) {
                if (n[0] < 0 || n[0] >= kRings) continue;
                const int cell = n[0] * kAngles + wrapBin(n[1]);
                if (v.cells[static_cast<size_t>(cell)] != 2 ||
                    label[static_cast<size_t>(cell)] >= 0)
                    continue;
                label[static_cast<size_t>(cell)] = static_cast<int16_t>(blobs);
                stack[static_cast<size_t>(top++)] = static_cast<int16_t>(cell);
            }
        }
        b.centre = orb::Vec2(static_cast<float>(sx / b.count), static_cast<float>(sy / b.count));
        ++blobs;
    }
    return blobs;
}

void DodgePlayer::predict(const View& a, const View* b, int lead) {
    for (auto& row : danger_)
        row.fill(0);
    chaserCount_ = 0;
    homingTurn_ = a.homingTurn;
    center_ = a.center;
    radius_ = a.radius;
    auto mark = [this](int k, int bin, int spread) {
        auto& row = danger_[static_cast<size_t>(k)];
        for (int d = -spread - 2; d <= spread + 2; ++d) {
            uint8_t& cell = row[static_cast<size_t>(wrapBin(bin + d))];
            const uint8_t level = std::abs(d) <= spread ? 2 : 1;
            cell = std::max(cell, level);
        }
    };
    const uint8_t* orbit = &a.cells[static_cast<size_t>(kOrbitRing * kAngles)];

    // Most of the orbit dangerous: only a gap is safe (the shield). Follow the gap's turning.
    int covered = 0;
    for (int i = 0; i < kAngles; ++i)
        covered += orbit[i] != 0;
    if (covered > kAngles / 2) {
        auto gapCentre = [](const uint8_t* ring, double& centre, int& width) {
            // The longest run of free cells around the ring.
            int best = 0, bestStart = 0;
            for (int s = 0; s < kAngles; ++s) {
                if (ring[s] != 0 || ring[wrapBin(s - 1)] == 0) continue;
                int n = 0;
                while (n < kAngles && ring[wrapBin(s + n)] == 0)
                    ++n;
                if (n > best) best = n, bestStart = s;
            }
            width = best;
            centre = (bestStart + (best - 1) * 0.5) * kBinDeg;
            return best > 0;
        };
        double g = 0, gb = 0;
        int w = 0, wb = 0;
        if (!gapCentre(orbit, g, w)) {
            for (int k = 0; k <= kHorizon; ++k)
                for (int i = 0; i < kAngles; ++i)
                    danger_[static_cast<size_t>(k)][static_cast<size_t>(i)] = 2;
            return;
        }
        double turnPerFrame = 0;
        if (b && gapCentre(&b->cells[static_cast<size_t>(kOrbitRing * kAngles)], gb, wb)) {
            double d = g - gb;
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            if (std::fabs(d) < 30) turnPerFrame = d / double(a.frame - b->frame);
        }
        for (int k = 0; k <= kHorizon; ++k) {
            const double c = g + turnPerFrame * (lead + k * kLookFrames);
            const double half = std::max(0.5, (w - 1) * 0.5 - 1.0) * kBinDeg;
            for (int i = 0; i < kAngles; ++i) {
                double d = std::fabs(wrapDeg(i * kBinDeg - c));
                d = std::min(d, 360.0 - d);
                danger_[static_cast<size_t>(k)][static_cast<size_t>(i)] =
                    d > half ? 2 : (d > half - kBinDeg ? 1 : 0);
            }
        }
        return;
    }

    // Warned cells: still to come, so dangerous throughout.
    for (int i = 0; i < kAngles; ++i)
        if (orbit[i] == 1)
            for (int k = 0; k <= kHorizon; ++k)
                mark(k, i, 1);

    std::array<Blob, kMaxBlobs> seen, before;
    std::array<int16_t, kCells> label, labelBefore;
    const int n = findBlobs(a, seen, label);
    const int nb = b ? findBlobs(*b, before, labelBefore) : 0;
    const double frames = b ? double(a.frame - b->frame) : 1.0;
    std::array<orb::Vec2, kMaxBlobs> vel{}; // per frame
    for (int i = 0; i < n; ++i) {
        const Blob& blob = seen[static_cast<size_t>(i)];
        float bestD = static_cast<float>(kMatchPx);
        for (int j = 0; j < nb; ++j) {
            const float d = blob.centre.distance(before[static_cast<size_t>(j)].centre);
            if (d < bestD) {
                bestD = d;
                vel[static_cast<size_t>(i)] =
                    (blob.centre - before[static_cast<size_t>(j)].centre) *
                    static_cast<float>(1.0 / frames);
            }
        }
    }
    if (a.homingTurn > 0) {
        for (int i = 0; i < n && chaserCount_ < kMaxChasers; ++i) {
            const orb::Vec2 v = vel[static_cast<size_t>(i)];
            if (v.length() <= 0.5f) continue;
            Chaser& c = chasers_[static_cast<size_t>(chaserCount_++)];
            // Moved on to now in decide(), chasing where the ship was meanwhile. Rockets speed
            // up as they fly: a player expects them a little faster than seen.
            c.pos = seen[static_cast<size_t>(i)].centre;
            c.vel = v * 1.15f;
        }
    }
    // Every touched cell, carried along with its shape. A shape across three rings or more that
    // hardly moves is a stream (the lasers' beams): what it is made of flies outwards.
    for (int c = 0; c < kCells; ++c) {
        if (a.cells[static_cast<size_t>(c)] != 2) continue;
        const int owner = label[static_cast<size_t>(c)]; // -1 past kMaxBlobs: taken as still
        const int ring = c / kAngles, ang = c % kAngles;
        const orb::Vec2 p = cellPoint(a, ring, ang);
        orb::Vec2 v = owner >= 0 ? vel[static_cast<size_t>(owner)] : orb::Vec2();
        if (owner >= 0 && a.homingTurn > 0 && v.length() > 0.5f) {
            // A chasing rocket: followed in each plan instead (see planCost), from where it is
            // now by its last seen motion.
            if (ring == kOrbitRing)
                for (int k = 0; k <= kHorizon; ++k)
                    mark(k, ang, 0);
            continue;
        }
        if (owner >= 0 && std::popcount(seen[static_cast<size_t>(owner)].rings) >= 3 &&
            v.length() < kStreamPx) {
            const orb::Vec2 out = p - a.center;
            const float len = out.length();
            if (len > 0) v = out * (kStreamPx / len);
        }
        // Where it is stays dangerous too: a guess of its motion may be wrong.
        if (ring == kOrbitRing)
            for (int k = 0; k <= kHorizon; ++k)
                mark(k, ang, 0);
        {
            for (int k = 0; k <= kHorizon; ++k) {
                const float t = static_cast<float>(lead + k * kLookFrames);
                const orb::Vec2 q = p + v * t - a.center;
                const double r = std::sqrt(double(q.x) * q.x + double(q.y) * q.y);
                const double ringGap =
                    a.radius * (kRingShares[kOrbitRing + 1] - kRingShares[kOrbitRing]) * 0.55;
                if (std::fabs(r - a.radius) > ringGap) continue;
                const double deg = wrapDeg(std::atan2(q.y, q.x) * 180.0 / kPi);
                mark(k, binOf(deg), 1 + k / 8);
            }
        }
    }
}

void DodgePlayer::chase(Chaser& c, orb::Vec2 ship) const {
    // As the rockets steer, per step: the old heading moves it, then it turns towards the ship.
    const float speed = c.vel.length();
    const orb::Vec2 to = ship - c.pos;
    const float gap = to.length();
    c.pos = c.pos + c.vel;
    if (speed > 0 && gap > 0) {
        const orb::Vec2 dir = c.vel * (1.0f / speed) + to * (homingTurn_ / 60.0f / gap);
        const float len = dir.length();
        if (len > 0) c.vel = dir * (speed / len);
    }
}

double DodgePlayer::planCost(double startDeg, Input first, int switchAt, Input second,
                             Input current, const View& a) const {
    double cost = 0, deg = startDeg;
    std::array<Chaser, kMaxChasers> chasers = chasers_;
    for (int k = 0; k <= kHorizon; ++k) {
        if (k > 0) {
            const Input u = k <= switchAt ? first : second;
            deg += degDelta(u) * kLookFrames;
        }
        const int bin = binOf(wrapDeg(deg));
        const double w = 1.0 / (1.0 + 0.15 * k);
        const uint8_t d = danger_[static_cast<size_t>(k)][static_cast<size_t>(bin)];
        if (d == 2)
            cost += 100.0 * w;
        else if (d == 1)
            cost += 4.0 * w;
        const double t = deg * kPi / 180.0;
        const orb::Vec2 ship(static_cast<float>(center_.x + radius_ * std::cos(t)),
                             static_cast<float>(center_.y + radius_ * std::sin(t)));
        for (int i = 0; i < chaserCount_; ++i) {
            Chaser& c = chasers[static_cast<size_t>(i)];
            const float gap = c.pos.distance(ship);
            if (gap < kChaserReachPx)
                cost += 100.0 * w;
            else if (gap < kChaserReachPx * 1.6f)
                cost += 4.0 * w;
            for (int f = 0; f < kLookFrames; ++f)
                chase(c, ship);
        }
        for (int i = 0; i < a.bonusCount; ++i) {
            double off = std::fabs(wrapDeg(deg - a.bonusDeg[static_cast<size_t>(i)]));
            off = std::min(off, 360.0 - off);
            if (off < 6.0) {
                cost -= 3.0 * w;
                break;
            }
        }
    }
    if (first == Input::Stop) cost += 1.5;
    if (second == Input::Stop && switchAt < kHorizon) cost += 0.5;
    if (first != current) cost += 0.8;
    if (switchAt < kHorizon && second != first) cost += 0.3;
    return cost;
}

DodgePlayer::Input DodgePlayer::decide(uint64_t frame) {
    inputs_[frame % inputs_.size()] = current_;
    if (frame % kLookFrames != 0) return current_;
    if (changedOnce_ && frame - lastChange_ < kMinHoldFrames) return current_;
    if (frame < static_cast<uint64_t>(reactionFrames_)) return current_;
    // The latest look a reaction time ago, and the one before it.
    const uint64_t seenAt =
        (frame - static_cast<uint64_t>(reactionFrames_)) / kLookFrames * kLookFrames;
    const View* a = viewAt(seenAt);
    if (!a) return current_;
    const View* b = seenAt >= 2 * kLookFrames ? viewAt(seenAt - 2 * kLookFrames) : nullptr;
    const int lead = static_cast<int>(frame - seenAt);
    // Where the ship is now: where it was seen, moved on by what was held since.
    predict(*a, b, lead);
    double deg = a->shipDeg;
    for (uint64_t g = seenAt; g < frame; ++g) {
        const double t = deg * kPi / 180.0;
        const orb::Vec2 ship(static_cast<float>(a->center.x + a->radius * std::cos(t)),
                             static_cast<float>(a->center.y + a->radius * std::sin(t)));
        for (int i = 0; i < chaserCount_; ++i)
            chase(chasers_[static_cast<size_t>(i)], ship);
        deg += degDelta(inputs_[g % inputs_.size()]);
    }

    constexpr Input kAll[] = {Input::Left, Input::Right, Input::Stop};
    constexpr int kSwitches[] = {2, 4, 8, 12, kHorizon};
    double best = 1e30;
    Input choice = current_;
    for (Input first : kAll) {
        for (int s : kSwitches) {
            for (Input second : kAll) {
                if (s == kHorizon && second != first) continue;
                const double c = planCost(deg, first, s, second, current_, *a);
                if (c < best - 1e-9) {
                    best = c;
                    choice = first;
                }
            }
        }
    }
    if (choice != current_) {
        current_ = choice;
        lastChange_ = frame;
        changedOnce_ = true;
        inputs_[frame % inputs_.size()] = current_;
    }
    return current_;
}

} // namespace Kiv::Run
