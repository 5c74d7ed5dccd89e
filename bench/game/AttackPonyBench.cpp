// The pony attack's busiest second in a game: from 4.0 s of its first run with seed 2 (the flying
// ship is not hit), the first pony's twelve pieces still in flight, the second pony bursting
// (explosion, boom animation, twelve more pieces thrown) and the third galloping out. Figures per
// frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackPony(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::Pony, .seed = 2, .fromSec = 4.0});
}
BENCHMARK(BM_AttackPony)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
