// The lasers attack's busiest second in a game: from 4.0 s of its first run, all 80 dots of
// four seconds of four beams in flight and pulsing, four leaving every 0.2 s and four hidden,
// all 220 hit-tested every frame. Four beams aimed at the ship outfly a held finger (the game ended
// at frame 123), so the built-in dodging player flies it. Figures per frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackLasers(benchmark::State& state) {
    attackbench::measure(
        state, {.attack = Kiv::Abilities::Id::Lasers, .seed = 1, .fromSec = 4.0, .dodge = true});
}
BENCHMARK(BM_AttackLasers)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
