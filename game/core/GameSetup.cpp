// GameSetup: the run's seeds (the game's one clock read) and the forced attacks.
#include "core/GameSetup.h"

#include <chrono>

namespace Kiv {

void RunSeeds::setFixed(long seed) {
    fixed_ = true;
    value_ = seed;
    gamesSeeded_ = 0;
}

void RunSeeds::clearFixed() { fixed_ = false; }

long RunSeeds::next() {
    if (fixed_) {
        last_ = value_;
    } else {
        // The one clock read of the game, and only for the seed: rules never read time.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        last_ = static_cast<long>(ms.count());
    }
    return last_;
}

long RunSeeds::nextGame() {
    if (!fixed_) return next();
    // Unsigned so that a seed near the top of long wraps instead of overflowing.
    last_ = static_cast<long>(static_cast<unsigned long>(value_) + gamesSeeded_++);
    return last_;
}

std::shared_ptr<GameSetup> GameSetup::seeded(long seed, std::vector<Abilities::Id> forced) {
    auto setup = std::make_shared<GameSetup>();
    setup->seeds.setFixed(seed);
    setup->forcedAbilities = std::move(forced);
    return setup;
}

std::shared_ptr<GameSetup> orPlayerSetup(std::shared_ptr<GameSetup> setup) {
    return setup ? std::move(setup) : std::make_shared<GameSetup>();
}

} // namespace Kiv
