// GameSetup: what every game of one run is set up with: where each game's lrand48 seed comes
// from, the attacks the boss is made to play instead of its shuffled lists, and whom the game
// tells what happens in it (the run driver's hooks).
//
// The run driver makes one for a run and hands it to the first scene; every scene passes the same
// object on to the scenes it builds (a replay's next game, the menu, the demo), so game k of a
// seeded run seeds with seed + k however it was reached. Scenes share it (a game scene may outlive
// the menu that built it). A scene built with none gets a player's setup: clock seeds, nothing
// forced. Plain data apart from the one clock read of `RunSeeds`; main thread only.
#pragma once

#include "boss/AbilityNames.h"

#include <memory>
#include <vector>

namespace Kiv {

class RunHooks;

// The seeds of one run's games: a fixed value (--seed, recordings, replays) or the clock.
class RunSeeds {
public:
    // Later games seed from `seed`: the first with `seed` itself, game k of the run with
    // seed + k, so a long seeded run plays different games and still replays exactly.
    void setFixed(long seed);
    // Later games seed from the clock (milliseconds).
    void clearFixed();
    bool isFixed() const { return fixed_; }
    // A seed for something created now (fixed, or the clock); remembered as last().
    long next();
    // The seed for the next game of the run (seed + games seeded so far, or the clock);
    // remembered as last().
    long nextGame();
    // The run's seed while fixed (what recordings and reports carry).
    long fixedSeed() const { return value_; }
    // The seed the most recent game used (0 before any game).
    long last() const { return last_; }

private:
    bool fixed_ = false;
    long value_ = 0;
    long last_ = 0;
    unsigned long gamesSeeded_ = 0;
};

struct GameSetup {
    RunSeeds seeds;
    // The attacks every boss of the run plays in a loop (empty: its shuffled lists).
    std::vector<Abilities::Id> forcedAbilities;
    // Told of scenes, attacks and end panels (not owned; null: nobody).
    RunHooks* hooks = nullptr;

    // A setup whose games seed from `seed` on.
    static std::shared_ptr<GameSetup> seeded(long seed, std::vector<Abilities::Id> forced = {});
};

// `setup`, or a player's setup when it is null.
std::shared_ptr<GameSetup> orPlayerSetup(std::shared_ptr<GameSetup> setup);

} // namespace Kiv
