// The cat attack's busiest second in a game: from 1.0 s of its first run with seed 2 (the flying
// ship is not hit), all seven cats sprinting across at once, each animated and hit-tested every
// frame. Figures per frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackCat(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::Cat, .seed = 2, .fromSec = 1.0});
}
BENCHMARK(BM_AttackCat)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
