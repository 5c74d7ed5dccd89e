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
#include "boss/KivAbilityBoomerang.h"
#include "boss/KivAbilityCat.h"
#include "boss/KivAbilityLasers.h"
#include "boss/KivAbilityPony.h"
#include "boss/KivAbilityPopcorn.h"
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivAbilitySpiral.h"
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
// The fastest a rocket flies, per step (its top speed and a little more).
constexpr float kTopChaserPx = 1.4f * 360.0f / 60.0f;
constexpr float kChaserReachPx = 0.04f * 360.0f + 0.03f * 360.0f + 6.0f;

int wrapBin(int a) {
    return ((a % DodgePlayer::kAngles) + DodgePlayer::kAngles) % DodgePlayer::kAngles;
}

int binOf(double deg) { return wrapBin(static_cast<int>(std::floor(deg / kBinDeg + 0.5))); }

double wrapDeg(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// The grid's directions, worked out once.
const std::array<orb::Vec2, DodgePlayer::kAngles>& gridDirections() {
    static const std::array<orb::Vec2, DodgePlayer::kAngles> dirs = [] {
        std::array<orb::Vec2, DodgePlayer::kAngles> out{};
        for (int a = 0; a < DodgePlayer::kAngles; ++a) {
            const double t = a * kBinDeg * kPi / 180.0;
            out[static_cast<size_t>(a)] =
                orb::Vec2(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
        }
        return out;
    }();
    return dirs;
}

orb::Vec2 cellPoint(const DodgePlayer::View& v, int ring, int a) {
    const float r = v.radius * DodgePlayer::kRingShares[static_cast<size_t>(ring)];
    return v.center + gridDirections()[static_cast<size_t>(a)] * r;
}

double degDelta(DodgePlayer::Input u) {
    switch (u) {
    case DodgePlayer::Input::Left: return kStepDeg;
    case DodgePlayer::Input::Right: return -kStepDeg;
    case DodgePlayer::Input::Stop: return 0;
    }
    return 0;
}

using Body = DodgePlayer::Body;
using Motion = DodgePlayer::Motion;

void addBody(DodgePlayer::View& v, orb::Vec2 pos, float reach, int id, Motion motion,
             orb::Vec2 dir = orb::Vec2(), float halfAcross = 0) {
    if (v.bodyCount >= DodgePlayer::kMaxBodies) return;
    // Far off the orbit it cannot matter within a plan.
    if (pos.distance(v.center) > v.radius * 2.6f + reach) return;
    Body& b = v.bodies[static_cast<size_t>(v.bodyCount++)];
    b.pos = pos;
    b.reach = reach;
    b.id = static_cast<int16_t>(id);
    b.motion = motion;
    b.dir = dir;
    b.halfAcross = halfAcross;
}

template <class Rockets>
void addRockets(DodgePlayer::View& v, const Rockets& list, float radius, orb::Vec2 boss,
                Motion motion) {
    int id = 0;
    for (const auto& r : list) {
        if (r.state == Kiv::RocketVolley::Flying && r.display) {
            // A rocket points the way it flies (its nose is its display's up).
            const double t = (90.0 - double(r.display->getRotation())) * kPi / 180.0;
            const orb::Vec2 dir =
                motion == Motion::Homing
                    ? orb::Vec2(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)))
                    : boss;
            addBody(v, r.display->getPosition() + boss, radius + v.shipReach, id, motion, dir);
        }
        ++id;
    }
}

// The things of an attack that touch the ship, one by one, where it has any to show.
void lookAtBodies(DodgePlayer::View& v, const KivAbility* attack, const KivHero* hero) {
    v.bodiesSeen = false;
    v.restless = false;
    v.bodyCount = 0;
    v.shipReach = hero->getCollisionRadius();
    if (!attack) return;
    const orb::Vec2 boss = attack->getPositionBoss();
    if (const auto* cat = dynamic_cast<const KivAbilityCat*>(attack)) {
        v.bodiesSeen = true;
        const orb::Size body = cat->getBodySize();
        for (int i = 0; i < KivAbilityCat::kCatCount; ++i) {
            const orb::Node* n = cat->getCats()[static_cast<size_t>(i)];
            if (!n || !n->isVisible()) continue; // a cat that hit is gone; so is a hidden one
            // A cat faces the way it runs; its box lies across the path.
            const double t = double(n->getRotation()) * kPi / 180.0;
            const orb::Vec2 dir(static_cast<float>(std::sin(t)), static_cast<float>(std::cos(t)));
            addBody(v, n->getPosition() + boss, body.width * 0.5f, i, Motion::Lane, dir,
                    body.height * 0.5f);
        }
    } else if (const auto* spiral = dynamic_cast<const KivAbilitySpiral*>(attack)) {
        v.bodiesSeen = true;
        addRockets(v, spiral->getRockets(), spiral->getRocketRadius(), boss, Motion::Circling);
    } else if (const auto* rockets = dynamic_cast<const KivAbilityRockets*>(attack)) {
        v.bodiesSeen = true;
        addRockets(v, rockets->getRockets(), rockets->getRocketRadius(), boss, Motion::Homing);
    } else if (const auto* portal = dynamic_cast<const KivAbilityPortalRockets*>(attack)) {
        v.bodiesSeen = true;
        addRockets(v, portal->getRockets(), portal->getRocketRadius(), boss, Motion::Homing);
    } else if (const auto* pony = dynamic_cast<const KivAbilityPony*>(attack)) {
        v.bodiesSeen = true;
        int id = 0;
        for (const KivAbilityPony::Pony& p : pony->getPonies())
            for (const orb::Sprite* piece : p.debris)
                addBody(v, piece->getPosition() + boss, pony->getPieceRadius() + v.shipReach, id++,
                        Motion::Free);
    } else if (const auto* bees = dynamic_cast<const KivAbilityBoomerang*>(attack)) {
        v.bodiesSeen = true;
        int id = 0;
        for (const KivAbilityBoomerang::ContBoomerang& hive : bees->getHives()) {
            for (const KivAbilityBoomerang::Boomerang& bee : hive.bees) {
                if (bee.display && bee.display->isVisible())
                    addBody(v, bee.display->getPosition() + boss,
                            bees->getBeeRadius() + v.shipReach, id, Motion::Free);
                ++id;
            }
        }
    } else if (const auto* lasers = dynamic_cast<const KivAbilityLasers*>(attack)) {
        // Every dot leaves aimed at the ship: a ship that stops is met by the next one.
        v.bodiesSeen = true;
        v.restless = true;
        int id = 0;
        const float reach = lasers->getDotRadius() + v.shipReach;
        for (const orb::Sprite* dot : lasers->getDots()) {
            // Dots fly straight out: one past the orbit is behind the ship for good.
            if (dot->isVisible() &&
                (dot->getPosition() + boss).distance(v.center) < v.radius + reach + 4.0f)
                addBody(v, dot->getPosition() + boss, reach, id, Motion::Free);
            ++id;
        }
    } else if (const auto* pop = dynamic_cast<const KivAbilityPopcorn*>(attack)) {
        v.bodiesSeen = true;
        int id = 0;
        for (const orb::Sprite* p : pop->getPopcorns())
            addBody(v, p->getPosition() + boss, pop->getPopRadius() + v.shipReach, id++,
                    Motion::Free);
    }
}

// The longest run of free cells around `ring`: its centre (degrees) and width (bins); false
// when there is none.
bool freeGap(const uint8_t* ring, double& centre, int& width) {
    int best = 0, bestStart = 0;
    for (int s = 0; s < DodgePlayer::kAngles; ++s) {
        if (ring[s] != 0 || ring[wrapBin(s - 1)] == 0) continue;
        int n = 0;
        while (n < DodgePlayer::kAngles && ring[wrapBin(s + n)] == 0)
            ++n;
        if (n > best) best = n, bestStart = s;
    }
    width = best;
    centre = (bestStart + (best - 1) * 0.5) * kBinDeg;
    return best > 0;
}

// The ship's move between two looks, and the costs of standing still and of changing input in
// bestPath's plans.
constexpr double kLookDeg = kStepDeg * DodgePlayer::kLookFrames;
constexpr double kStopCost = 0.015, kChangeCost = 0.8;

// The step along the planned positions of input u: Stop, Left, Right.
int stepOf(int u) { return u == 1 ? 1 : u == 2 ? -1 : 0; }

const Body* findBody(const DodgePlayer::View* v, int id) {
    if (!v) return nullptr;
    for (int i = 0; i < v->bodyCount; ++i)
        if (v->bodies[static_cast<size_t>(i)].id == id) return &v->bodies[static_cast<size_t>(i)];
    return nullptr;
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
    lookAtBodies(v, attack, hero);
    // What it follows one by one needs no grid (and the grid is most of a look's cost).
    v.cells.fill(0);
    for (int ring = 0; ring < kRings && attack && !v.bodiesSeen; ++ring) {
        for (int a = 0; a < kAngles; ++a) {
            const KivAbility::Touch t = attack->touchAt(cellPoint(v, ring, a));
            v.cells[static_cast<size_t>(ring * kAngles + a)] = static_cast<uint8_t>(t);
        }
    }
    // Nothing dangerous on screen (between two attacks): nothing to wait for, so a player flies
    // on and scores.
    if (!v.restless && v.bodyCount == 0 &&
        std::all_of(v.cells.begin(), v.cells.end(), [](uint8_t c) { return c == 0; }))
        v.restless = true;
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

void DodgePlayer::predict(const View& a, const View* b, const View* c, int lead) {
    for (auto& row : danger_)
        row.fill(0);
    chaserCount_ = 0;
    homingTurn_ = a.homingTurn;
    center_ = a.center;
    radius_ = a.radius;
    const uint8_t* orbit = &a.cells[static_cast<size_t>(kOrbitRing * kAngles)];
    if (a.bodiesSeen) {
        predictBodies(a, b && b->bodiesSeen ? b : nullptr, c && c->bodiesSeen ? c : nullptr, lead);
        return;
    }

    // Most of the orbit dangerous: only a gap is safe (the shield). Follow the gap's turning.
    int covered = 0;
    for (int i = 0; i < kAngles; ++i)
        covered += orbit[i] != 0;
    if (covered > kAngles / 2)
        predictGap(a, b, lead);
    else
        predictShapes(a, b, lead);
}

void DodgePlayer::markArc(int k, int bin, int spread) {
    auto& row = danger_[static_cast<size_t>(k)];
    for (int d = -spread - 2; d <= spread + 2; ++d) {
        uint8_t& cell = row[static_cast<size_t>(wrapBin(bin + d))];
        const uint8_t level = std::abs(d) <= spread ? 2 : 1;
        cell = std::max(cell, level);
    }
}

void DodgePlayer::predictGap(const View& a, const View* b, int lead) {
    const uint8_t* orbit = &a.cells[static_cast<size_t>(kOrbitRing * kAngles)];
    double g = 0, gb = 0;
    int w = 0, wb = 0;
    if (!freeGap(orbit, g, w)) {
        for (int k = 0; k <= kHorizon; ++k)
            for (int i = 0; i < kAngles; ++i)
                danger_[static_cast<size_t>(k)][static_cast<size_t>(i)] = 2;
        return;
    }
    double turnPerFrame = 0;
    if (b && freeGap(&b->cells[static_cast<size_t>(kOrbitRing * kAngles)], gb, wb)) {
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
}

void DodgePlayer::predictShapes(const View& a, const View* b, int lead) {
    const uint8_t* orbit = &a.cells[static_cast<size_t>(kOrbitRing * kAngles)];
    // Warned cells: still to come, so dangerous throughout.
    for (int i = 0; i < kAngles; ++i)
        if (orbit[i] == 1)
            for (int k = 0; k <= kHorizon; ++k)
                markArc(k, i, 1);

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
            Chaser& ch = chasers_[static_cast<size_t>(chaserCount_++)];
            // Moved on to now in decide(), chasing where the ship was meanwhile. Rockets speed
            // up as they fly: a player expects them a little faster than seen.
            ch.pos = seen[static_cast<size_t>(i)].centre;
            ch.vel = v * 1.15f;
        }
    }
    markShapeCells(a, seen, label, vel, lead);
}

void DodgePlayer::markShapeCells(const View& a, const std::array<Blob, kMaxBlobs>& seen,
                                 const std::array<int16_t, kRings * kAngles>& label,
                                 const std::array<orb::Vec2, kMaxBlobs>& vel, int lead) {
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
                    markArc(k, ang, 0);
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
                markArc(k, ang, 0);
        {
            for (int k = 0; k <= kHorizon; ++k) {
                const float t = static_cast<float>(lead + k * kLookFrames);
                const orb::Vec2 q = p + v * t - a.center;
                const double r = std::sqrt(double(q.x) * q.x + double(q.y) * q.y);
                const double ringGap =
                    a.radius * (kRingShares[kOrbitRing + 1] - kRingShares[kOrbitRing]) * 0.55;
                if (std::fabs(r - a.radius) > ringGap) continue;
                const double deg = wrapDeg(std::atan2(q.y, q.x) * 180.0 / kPi);
                markArc(k, binOf(deg), 1 + k / 8);
            }
        }
    }
}

void DodgePlayer::markNear(int k, orb::Vec2 q, double reach) {
    const orb::Vec2 d = q - center_;
    const double r = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const double off = std::fabs(r - radius_);
    if (off >= reach + kBinDeg * kPi / 180.0 * radius_) return;
    const double deg = wrapDeg(std::atan2(d.y, d.x) * 180.0 / kPi);
    // Half the arc of the orbit within reach, and a bin's worth round it that only warns.
    const double chord = off < reach ? std::sqrt(reach * reach - off * off) : 0.0;
    const double half = std::asin(std::min(1.0, chord / radius_)) * 180.0 / kPi;
    auto& row = danger_[static_cast<size_t>(k)];
    const int from = static_cast<int>(std::floor((deg - half) / kBinDeg)) - 1;
    const int to = static_cast<int>(std::ceil((deg + half) / kBinDeg)) + 1;
    for (int i = from; i <= to; ++i) {
        double gap = std::fabs(wrapDeg(i * kBinDeg - deg));
        gap = std::min(gap, 360.0 - gap);
        uint8_t& cell = row[static_cast<size_t>(wrapBin(i))];
        const uint8_t level = off < reach && gap <= half + kBinDeg * 0.5 ? 2 : 1;
        cell = std::max(cell, level);
    }
}

void DodgePlayer::predictBodies(const View& a, const View* b, const View* c, int lead) {
    const double dtB = b ? double(a.frame - b->frame) : 1.0;
    const double dtC = b && c ? double(b->frame - c->frame) : 1.0;
    // Faster than this between two looks it jumped (a portal), so its motion is unknown.
    constexpr float kJumpPx = 30.0f; // per step
    for (int i = 0; i < a.bodyCount; ++i) {
        const Body& now = a.bodies[static_cast<size_t>(i)];
        const Body* was = findBody(b, now.id);
        const Body* early = was ? findBody(c, now.id) : nullptr;
        if (was && now.pos.distance(was->pos) > kJumpPx * dtB) was = nullptr, early = nullptr;
        if (early && was->pos.distance(early->pos) > kJumpPx * dtC) early = nullptr;
        switch (now.motion) {
        case Motion::Lane: predictLane(now, was, early, dtB, dtC, lead, a.shipReach); break;
        case Motion::Circling: predictCircling(now, was, early, dtB, dtC, lead); break;
        case Motion::Homing: followHoming(now, was, early, dtB, dtC); break;
        case Motion::Free: predictFree(now, was, early, dtB, dtC, lead); break;
        }
    }
}

void DodgePlayer::predictLane(const Body& now, const Body* was, const Body* early, double dtB,
                              double dtC, int lead, float shipReach) {
    // Along the lane only. A cat at a standstill (peeking in) may start its sprint at any
    // moment: it is taken to speed up as fast as cats do.
    constexpr double kTopSpeed = 400.0 / 3600.0 * 60.0; // px per step
    constexpr double kSpeedUp = 400.0 / 3600.0;         // px per step per step
    const orb::Vec2 u = now.dir;
    const double v1 = was ? double((now.pos - was->pos).dot(u)) / dtB : 0.0;
    const double v0 = was && early ? double((was->pos - early->pos).dot(u)) / dtC : v1;
    double acc = std::clamp((v1 - v0) / (0.5 * (dtB + dtC)), -kSpeedUp, kSpeedUp);
    const bool resting = std::fabs(v1) < 0.3;
    const orb::Vec2 across(-u.y, u.x);
    for (int k = 0; k <= kHorizon; ++k) {
        const double t = lead + k * kLookFrames;
        double s = std::clamp(v1 + acc * t, 0.0, kTopSpeed); // speed then
        double go = (std::clamp(v1, 0.0, kTopSpeed) + s) * 0.5 * t;
        const double doubt = 0.15 * kSpeedUp * t * t + 2.0;
        double lo = std::max(0.0, go - doubt), hi = go + doubt;
        if (resting) hi = std::max(hi, 0.5 * kSpeedUp * t * t + 2.0);
        hi += s * kLookFrames * 0.5; // between two looks
        const double reach = shipReach;
        for (int bin = 0; bin < kAngles; ++bin) {
            const orb::Vec2 p = center_ + gridDirections()[static_cast<size_t>(bin)] * radius_;
            const orb::Vec2 d = p - now.pos;
            const double along = d.dot(u), side = std::fabs(double(d.dot(across)));
            const double outAcross = std::max(0.0, side - now.halfAcross);
            const double outAlong = along < lo - now.reach   ? lo - now.reach - along
                                    : along > hi + now.reach ? along - hi - now.reach
                                                             : 0.0;
            const double gap2 = outAcross * outAcross + outAlong * outAlong;
            uint8_t& cell = danger_[static_cast<size_t>(k)][static_cast<size_t>(bin)];
            if (gap2 <= reach * reach)
                cell = 2;
            else if (gap2 <= (reach + 8.0) * (reach + 8.0))
                cell = std::max<uint8_t>(cell, 1);
        }
    }
}

void DodgePlayer::predictCircling(const Body& now, const Body* was, const Body* early, double dtB,
                                  double dtC, int lead) {
    const orb::Vec2 pivot = now.dir;
    auto polar = [pivot](orb::Vec2 p, double& r, double& th) {
        const orb::Vec2 d = p - pivot;
        r = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
        th = std::atan2(d.y, d.x);
    };
    auto turn = [](double x) {
        while (x > kPi)
            x -= 2 * kPi;
        while (x < -kPi)
            x += 2 * kPi;
        return x;
    };
    double r1 = 0, t1 = 0, r0 = 0, t0 = 0, re = 0, te = 0;
    polar(now.pos, r1, t1);
    double w1 = 0, w0 = 0, dr = 0;
    if (was) {
        polar(was->pos, r0, t0);
        w1 = turn(t1 - t0) / dtB;
        dr = (r1 - r0) / dtB;
        w0 = w1;
        if (early) {
            polar(early->pos, re, te);
            w0 = turn(t0 - te) / dtC;
        }
    }
    const double alpha = std::max(0.0, (w1 - w0) / (0.5 * (dtB + dtC)));
    for (int k = 0; k <= kHorizon; ++k) {
        const double t = lead + k * kLookFrames;
        const double th = t1 + w1 * t + 0.5 * alpha * t * t;
        const double r = r1 + dr * t;
        const orb::Vec2 q(static_cast<float>(pivot.x + r * std::cos(th)),
                          static_cast<float>(pivot.y + r * std::sin(th)));
        // Its sweep between two looks, and a doubt that grows with time.
        const double sweep = std::fabs(w1) * r * kLookFrames * 0.5;
        markNear(k, q, now.reach + sweep + 1.0 + 0.04 * t);
    }
}

void DodgePlayer::followHoming(const Body& now, const Body* was, const Body* early, double dtB,
                               double dtC) {
    if (was && chaserCount_ < kMaxChasers) {
        Chaser& ch = chasers_[static_cast<size_t>(chaserCount_++)];
        ch.pos = now.pos;
        // It points where it flies; how fast shows in how far it went, and it speeds up.
        const float sp1 = now.pos.distance(was->pos) / static_cast<float>(dtB);
        const float sp0 = early ? was->pos.distance(early->pos) / static_cast<float>(dtC) : sp1;
        ch.vel = now.dir * sp1;
        ch.gain = std::max(0.0f, (sp1 - sp0) / static_cast<float>(0.5 * (dtB + dtC)));
        ch.reach = now.reach;
    } else {
        // Just out of the boss: where it is, for a moment.
        for (int k = 0; k <= 2; ++k)
            markNear(k, now.pos, now.reach);
    }
}

void DodgePlayer::predictFree(const Body& now, const Body* was, const Body* early, double dtB,
                              double dtC, int lead) {
    orb::Vec2 v1 = was ? (now.pos - was->pos) * static_cast<float>(1.0 / dtB) : orb::Vec2();
    const orb::Vec2 v0 =
        was && early ? (was->pos - early->pos) * static_cast<float>(1.0 / dtC) : v1;
    const double sp1 = v1.length(), sp0 = v0.length();
    double spin = 0, gain = 0;
    if (sp1 > 0.05 && sp0 > 0.05) {
        const double cross = double(v0.x) * v1.y - double(v0.y) * v1.x;
        const double dot = double(v0.x) * v1.x + double(v0.y) * v1.y;
        spin = std::clamp(std::atan2(cross, dot) / (0.5 * (dtB + dtC)), -0.15, 0.15);
        gain = (sp1 - sp0) / (0.5 * (dtB + dtC));
    }
    // Moved on frame by frame to the first planned moment, then look by look.
    orb::Vec2 q = now.pos, v = v1;
    double sp = sp1;
    const double cs = std::cos(spin), sn = std::sin(spin);
    auto advance = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            q = q + v;
            if (sp > 0.05) {
                const double nsp = std::max(0.0, sp + gain);
                const double kx = (v.x * cs - v.y * sn) / sp * nsp;
                const double ky = (v.x * sn + v.y * cs) / sp * nsp;
                v = orb::Vec2(static_cast<float>(kx), static_cast<float>(ky));
                sp = nsp;
            }
        }
    };
    advance(lead);
    for (int k = 0; k <= kHorizon; ++k) {
        if (k > 0) advance(kLookFrames);
        const double t = lead + k * kLookFrames;
        markNear(k, q, now.reach + sp * kLookFrames * 0.5 + 1.0 + 0.05 * t);
    }
}

void DodgePlayer::chase(Chaser& c, orb::Vec2 ship) const {
    // As the rockets steer, per step: the old heading moves it, then it turns towards the ship.
    const float was = c.vel.length();
    const float speed = std::min(was + c.gain, kTopChaserPx);
    const orb::Vec2 to = ship - c.pos;
    const float gap = to.length();
    c.pos = c.pos + c.vel;
    if (was > 0 && speed > 0 && gap > 0) {
        const orb::Vec2 dir = c.vel * (1.0f / was) + to * (homingTurn_ / 60.0f / gap);
        const float len = dir.length();
        if (len > 0) c.vel = dir * (speed / len);
    }
}

double DodgePlayer::planCost(double startDeg, Input first, int switchAt, Input second,
                             Input current, const View& a) const {
    double cost = 0, deg = startDeg;
    std::array<Chaser, kMaxChasers> chasers = chasers_;
    auto shipAt = [this](double d) {
        const double t = d * kPi / 180.0;
        return orb::Vec2(static_cast<float>(center_.x + radius_ * std::cos(t)),
                         static_cast<float>(center_.y + radius_ * std::sin(t)));
    };
    for (int k = 0; k <= kChaseHorizon; ++k) {
        const int bin = binOf(wrapDeg(deg));
        const double w = 1.0 / (1.0 + 0.15 * k);
        const uint8_t d = danger_[static_cast<size_t>(k)][static_cast<size_t>(bin)];
        if (d == 2)
            cost += 100.0 * w;
        else if (d == 1)
            cost += 4.0 * w;
        const Input u = k + 1 <= switchAt ? first : second; // until the next look
        // The rockets, step by step (they close fast): the nearest they come until the next
        // look.
        for (int i = 0; i < chaserCount_; ++i) {
            Chaser& c = chasers[static_cast<size_t>(i)];
            const float reach = c.reach > 0 ? c.reach + 4.0f : kChaserReachPx;
            float nearest = 1e9f;
            for (int f = 0; f < kLookFrames; ++f) {
                const orb::Vec2 ship = shipAt(deg + degDelta(u) * f);
                nearest = std::min(nearest, c.pos.distance(ship));
                chase(c, ship);
            }
            if (nearest < reach)
                cost += 100.0 * w;
            else if (nearest < reach * 1.6f)
                cost += 4.0 * w;
        }
        for (int i = 0; i < a.bonusCount; ++i) {
            double off = std::fabs(wrapDeg(deg - a.bonusDeg[static_cast<size_t>(i)]));
            off = std::min(off, 360.0 - off);
            if (off < 6.0) {
                cost -= 3.0 * w;
                break;
            }
        }
        deg += degDelta(u) * kLookFrames;
    }
    if (first == Input::Stop) cost += 1.5;
    if (second == Input::Stop && switchAt < kChaseHorizon) cost += 0.5;
    if (first != current) cost += 0.8;
    if (switchAt < kChaseHorizon && second != first) cost += 0.3;
    return cost;
}

DodgePlayer::Input DodgePlayer::bestPath(double startDeg, const View& a) const {
    // Every way of flying the next kHorizon looks, each input held at least two looks (0.1 s),
    // weighed at once: the ship moves one look's step left, right or not at all between two
    // looks, so where it can be after k looks is a whole number n of steps from the start.
    PlaceCosts at{};
    placeCosts(startDeg, a, at);
    const PathCosts next = pathCosts(at, a);
    // The first choice from the input held now (free to change: decide() holds it otherwise).
    const int now = static_cast<int>(current_);
    double best = 1e30;
    Input choice = current_;
    for (int v = 0; v < 3; ++v) {
        double c = at[1][static_cast<size_t>(stepOf(v) + kHorizon)];
        if (v == 0) c += a.restless ? 1.5 : kStopCost;
        if (v != now) c += kChangeCost; // as later: putting a change off gains nothing
        c += next[static_cast<size_t>(stepOf(v) + kHorizon)][static_cast<size_t>(v)]
                 [v == now ? 1 : 0];
        if (c < best - 1e-9) {
            best = c;
            choice = static_cast<Input>(v);
        }
    }
    return choice;
}

void DodgePlayer::placeCosts(double startDeg, const View& a, PlaceCosts& at) const {
    for (int k = 1; k <= kHorizon; ++k) {
        const double w = 1.0 / (1.0 + 0.15 * k);
        for (int n = -k; n <= k; ++n) {
            const double deg = wrapDeg(startDeg + n * kLookDeg);
            const uint8_t d = danger_[static_cast<size_t>(k)][static_cast<size_t>(binOf(deg))];
            double c = d == 2 ? 100.0 * w : d == 1 ? 4.0 * w : 0.0;
            for (int i = 0; i < a.bonusCount; ++i) {
                double off = std::fabs(wrapDeg(deg - a.bonusDeg[static_cast<size_t>(i)]));
                if (std::min(off, 360.0 - off) < 6.0) {
                    c -= 3.0 * w;
                    break;
                }
            }
            at[static_cast<size_t>(k)][static_cast<size_t>(n + kHorizon)] = c;
        }
    }
    // Past the plan: the looks it would take to reach the nearest bin then seen free.
    {
        constexpr int k = kHorizon;
        const double w = 1.0 / (1.0 + 0.15 * k);
        const auto& row = danger_[static_cast<size_t>(k)];
        for (int n = -k; n <= k; ++n) {
            const int bin = binOf(wrapDeg(startDeg + n * kLookDeg));
            int far = 0;
            while (far < kAngles / 2 && row[static_cast<size_t>(wrapBin(bin + far))] != 0 &&
                   row[static_cast<size_t>(wrapBin(bin - far))] != 0)
                ++far;
            at[static_cast<size_t>(k)][static_cast<size_t>(n + kHorizon)] +=
                25.0 * w * far * kBinDeg / kLookDeg;
        }
    }
}

DodgePlayer::PathCosts DodgePlayer::pathCosts(const PlaceCosts& at, const View& a) const {
    // best[n][u][h]: the least cost from look k on, at n, flying u held h looks (1, or 2 and
    // more: free to change), filled from the last look back.
    PathCosts next{}, cur{};
    for (int k = kHorizon - 1; k >= 1; --k) {
        for (int n = -k; n <= k; ++n) {
            for (int u = 0; u < 3; ++u) {
                for (int h = 0; h < 2; ++h) {
                    double best = 1e30;
                    for (int v = 0; v < 3; ++v) {
                        if (v != u && h == 0) continue; // held too briefly to change
                        const int m = n + stepOf(v);
                        double c =
                            at[static_cast<size_t>(k + 1)][static_cast<size_t>(m + kHorizon)];
                        if (v == 0) c += a.restless ? 0.6 : kStopCost;
                        if (v != u) c += kChangeCost;
                        if (k + 1 < kHorizon)
                            c += next[static_cast<size_t>(m + kHorizon)][static_cast<size_t>(v)]
                                     [v == u ? 1 : 0];
                        best = std::min(best, c);
                    }
                    cur[static_cast<size_t>(n + kHorizon)][static_cast<size_t>(u)]
                       [static_cast<size_t>(h)] = best;
                }
            }
        }
        next = cur;
    }
    return next;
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
    const View* c = seenAt >= 4 * kLookFrames ? viewAt(seenAt - 4 * kLookFrames) : nullptr;
    const int lead = static_cast<int>(frame - seenAt);
    // Where the ship is now: where it was seen, moved on by what was held since.
    predict(*a, b, c, lead);
    double deg = a->shipDeg;
    for (uint64_t g = seenAt; g < frame; ++g) {
        const double t = deg * kPi / 180.0;
        const orb::Vec2 ship(static_cast<float>(a->center.x + a->radius * std::cos(t)),
                             static_cast<float>(a->center.y + a->radius * std::sin(t)));
        for (int i = 0; i < chaserCount_; ++i)
            chase(chasers_[static_cast<size_t>(i)], ship);
        deg += degDelta(inputs_[g % inputs_.size()]);
    }

    Input choice = current_;
    if (chaserCount_ > 0) {
        // Rockets that steer after the ship: each plan is flown against them.
        constexpr Input kAll[] = {Input::Left, Input::Right, Input::Stop};
        constexpr int kSwitches[] = {2, 4, 8, 12, kChaseHorizon};
        double best = 1e30;
        for (Input first : kAll) {
            for (int s : kSwitches) {
                for (Input second : kAll) {
                    if (s == kChaseHorizon && second != first) continue;
                    const double c = planCost(deg, first, s, second, current_, *a);
                    if (c < best - 1e-9) {
                        best = c;
                        choice = first;
                    }
                }
            }
        }
    } else {
        choice = bestPath(deg, *a);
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
