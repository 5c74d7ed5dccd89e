// The boomerang attack's busiest second in a game: the last second of the bees' loops, ending
// with nine bee explosions in one frame; with seed 3 the flying ship is not hit before. Figures per
// frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackBoomerang(benchmark::State& state) {
    attackbench::measure(state,
                         {.attack = Kiv::Abilities::Id::Boomerang, .seed = 3, .fromSec = 5.85});
}
BENCHMARK(BM_AttackBoomerang)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
