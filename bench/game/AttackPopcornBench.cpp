// The popcorn attack's busiest second in a game: from 8.0 s of its first run with seed 3 (the
// falling popcorn reaches a held ship before then, so the built-in dodging player flies it), every
// one of the 31 popcorns falling and turning while the paw slaps twice (each slap's shake request
// and sound allocate in its frame; the falling popcorn does not). Figures per frame, see
// AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackPopcorn(benchmark::State& state) {
    attackbench::measure(
        state, {.attack = Kiv::Abilities::Id::Popcorn, .seed = 3, .fromSec = 8.0, .dodge = true});
}
BENCHMARK(BM_AttackPopcorn)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
