// DodgePlayer: the built-in player's eyes and judgement. It looks at the running game the way a
// person does and chooses which way to fly: left (counter-clockwise), right or standing still.
//
// What it sees: its own ship, the bonus units, and the current attack only through that attack's
// read-only touch query, asked at a fixed polar grid of points around the orbit (a person sees
// where the dangerous things are, not what they will do). It remembers what it saw for a while
// and decides from what was on screen a reaction time earlier, extrapolating the motion of what
// it saw then, plus what it knows of its own inputs since. It never reads the future, never draws
// from the game's random stream and never changes input faster than kMinHoldFrames. It sends no
// input itself (Autoplay does, through the dispatcher). Fixed 1/60 s steps; main thread only.
#pragma once

#include "base/Math.h"

#include <array>
#include <cstdint>

class KivGame;

namespace Kiv::Run {

class DodgePlayer {
public:
    enum class Input { Stop, Left, Right };

    static constexpr double kDefaultReactionSec = 0.2;
    static constexpr double kMaxReactionSec = 1.0;
    // The shortest time an input is held: 0.1 s.
    static constexpr int kMinHoldFrames = 6;
    // The grid it looks at: rings at these shares of the orbit radius, kAngles points each.
    static constexpr int kRings = 14;
    static constexpr std::array<float, kRings> kRingShares{
        0.3f, 0.45f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.75f, 2.0f};
    static constexpr int kOrbitRing = 6;
    static constexpr int kAngles = 96;
    // It looks (and may decide) every kLookFrames steps, as a person's eye samples.
    static constexpr int kLookFrames = 3;

    // A player reacting `reactionSec` late (clamped to 0 .. kMaxReactionSec).
    explicit DodgePlayer(double reactionSec = kDefaultReactionSec);

    // Looks at `game` as it is before step `frame` runs (what the last step drew); a null game
    // or a step between looks records nothing.
    void look(uint64_t frame, const KivGame* game);
    // Takes a look made elsewhere (tests): as look() would have seen it at `view.frame`.
    struct View;
    void see(const View& view);
    // The input to hold during step `frame`, from what was seen a reaction time earlier.
    Input decide(uint64_t frame);
    // Forgets everything seen (a new game): stands still until it has seen enough.
    void reset();
    // The ship has been off screen for longer than a blink-in's dark phase: it was hit.
    bool shipGone() const { return hiddenLooks_ > kGoneLooks; }
    int reactionFrames() const { return reactionFrames_; }

    // How a thing it sees moves, as a player learns it of each attack.
    enum class Motion : uint8_t {
        Free,     // on along its seen path, curving and speeding up as it did (bullets, bees)
        Circling, // round the boss, outwards as it turns (the spiral's rockets)
        Homing,   // turning towards the ship (rockets)
        Lane,     // a box running straight on its lane, sprinting from a standstill (cats)
    };
    // One dangerous thing on screen, seen through the attack's read-only accessors: where it
    // is, how far it reaches and which one it is (the same thing keeps its id from look to look,
    // as an eye follows it).
    struct Body {
        orb::Vec2 pos;        // game layer
        orb::Vec2 dir;        // Lane, Homing: the way it heads (unit); Circling: the boss centre
        float reach = 0;      // touches a ship centre this close (Lane: half the box's length)
        float halfAcross = 0; // Lane: half the box's width across its path
        int16_t id = -1;
        Motion motion = Motion::Free;
    };
    static constexpr int kMaxBodies = 96;

    // What one look saw, kept for a reaction time and a little more.
    struct View {
        bool valid = false; // a game with the ship on screen
        uint64_t frame = 0;
        double shipDeg = 0;                            // the ship's orbit angle
        orb::Vec2 center;                              // orbit centre (game layer)
        float radius = 0;                              // orbit radius
        std::array<uint8_t, kRings * kAngles> cells{}; // 0 nothing, 1 warned, 2 touched
        std::array<float, 4> bonusDeg{};               // bonus units shown on the orbit
        int bonusCount = 0;
        float homingTurn = 0; // the attack's rockets home on the ship this hard (0: none)
        // The attack's dangerous things one by one, when it shows them (then its touched cells
        // are only looked at, not extrapolated).
        bool bodiesSeen = false;
        // Standing still is never worth it: nothing to wait for (no attack), or the attack
        // aims at a ship that stops (the lasers).
        bool restless = false;
        float shipReach = 0; // the ship's collision radius
        std::array<Body, kMaxBodies> bodies{};
        int bodyCount = 0;
    };

private:
    struct Blob {
        orb::Vec2 centre;
        int count = 0;
        uint16_t rings = 0; // one bit per ring it covers
    };
    static constexpr int kMemory = 64;  // looks remembered
    static constexpr int kHorizon = 40; // steps of kLookFrames planned ahead (2 s)
    // Against rockets that steer after the ship, whose paths depend on its own (1 s).
    static constexpr int kChaseHorizon = 20;
    static constexpr int kMaxBlobs = 64;

    const View* viewAt(uint64_t frame) const;
    // Shapes of what was seen: connected touched cells with their centres.
    int findBlobs(const View& v, std::array<Blob, kMaxBlobs>& out,
                  std::array<int16_t, kRings * kAngles>& label) const;
    // Fills danger_ for the next kHorizon looks from views `a` (the latest seen) and `b` (the
    // one before it), `lead` frames after `a`.
    void predict(const View& a, const View* b, const View* c, int lead);
    // The parts of predict(): the things seen one by one, the free gap of a mostly dangerous
    // orbit, and the touched cells taken as shapes (moved on by markShapeCells with their
    // shape's velocity `vel`, per frame).
    void predictBodies(const View& a, const View* b, const View* c, int lead);
    void predictGap(const View& a, const View* b, int lead);
    void predictShapes(const View& a, const View* b, int lead);
    void markShapeCells(const View& a, const std::array<Blob, kMaxBlobs>& seen,
                        const std::array<int16_t, kRings * kAngles>& label,
                        const std::array<orb::Vec2, kMaxBlobs>& vel, int lead);
    // predictBodies() for one body by its motion, from where it is now, was one look before
    // and `early` two looks before (null: not seen then), dtB and dtC frames apart.
    void predictLane(const Body& now, const Body* was, const Body* early, double dtB, double dtC,
                     int lead, float shipReach);
    void predictCircling(const Body& now, const Body* was, const Body* early, double dtB,
                         double dtC, int lead);
    // A rocket seen twice becomes a chaser (followed in each plan); one just out, a danger.
    void followHoming(const Body& now, const Body* was, const Body* early, double dtB, double dtC);
    void predictFree(const Body& now, const Body* was, const Body* early, double dtB, double dtC,
                     int lead);
    // Marks the orbit bins within `spread` of `bin` touched at look k, two more each side warned.
    void markArc(int k, int bin, int spread);
    // Marks the orbit bins within `reach` of `q` dangerous at look k.
    void markNear(int k, orb::Vec2 q, double reach);
    // The best first input over every path of the next kHorizon looks (no chasers).
    Input bestPath(double startDeg, const View& a) const;
    // bestPath's positions: a whole number n of look steps from the start, -kHorizon .. kHorizon.
    static constexpr int kSpan = 2 * kHorizon + 1;
    // The cost of being at n after k looks (at[k][n + kHorizon]).
    using PlaceCosts = std::array<std::array<double, kSpan>, kHorizon + 1>;
    // The least cost from look 1 on, at n, flying u held one look (h 0) or more (h 1: free to
    // change): PathCosts[n + kHorizon][u][h].
    using PathCosts = std::array<std::array<std::array<double, 2>, 3>, kSpan>;
    void placeCosts(double startDeg, const View& a, PlaceCosts& at) const;
    PathCosts pathCosts(const PlaceCosts& at, const View& a) const;
    double planCost(double startDeg, Input first, int switchAt, Input second, Input current,
                    const View& a) const;

    static constexpr int kGoneLooks = 8;

    // A rocket seen chasing the ship: followed through each plan, turning as rockets turn.
    struct Chaser {
        orb::Vec2 pos, vel; // game layer; per step
        float reach = 0;    // its reach and the ship's (0: a shape's guess)
        float gain = 0;     // speed gained per step
    };
    static constexpr int kMaxChasers = 8;
    // One step of a chasing rocket towards the ship at `ship`.
    void chase(Chaser& c, orb::Vec2 ship) const;

    int reactionFrames_;
    std::array<Chaser, kMaxChasers> chasers_{};
    int chaserCount_ = 0;
    float homingTurn_ = 0;
    orb::Vec2 center_;
    float radius_ = 0;
    int hiddenLooks_ = 0; // looks in a row without the ship on screen
    std::array<View, kMemory> views_{};
    std::array<Input, 128> inputs_{}; // what it held at each step, by step % 128
    uint64_t lastChange_ = 0;
    bool changedOnce_ = false;
    Input current_ = Input::Stop;
    // danger_[k][a]: a ship at angle bin a after k looks would be touched (2), near it (1).
    std::array<std::array<uint8_t, kAngles>, kHorizon + 1> danger_{};
};

} // namespace Kiv::Run
