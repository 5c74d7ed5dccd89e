// The popcorn attack's busiest second in a game: from 8.0 s of its first run with seed 2 (the
// flying ship is not hit), every one of the 31 popcorns falling and turning while the paw slaps
// twice (each slap's shake request and sound allocate in its frame; the falling popcorn does
// not). Figures per frame, see AttackBench.h.
#include "AttackBench.h"

namespace {

void BM_AttackPopcorn(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::Popcorn, .seed = 2, .fromSec = 8.0});
}
BENCHMARK(BM_AttackPopcorn)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
