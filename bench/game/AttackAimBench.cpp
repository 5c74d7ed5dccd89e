// The aim attack's busiest second in a game: its first second with seed 5, a ring of eight marks
// shown and exploding at once (eight explosions and shakes in one frame), the ship flying past.
// Figures per frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackAim(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::Aim, .seed = 5, .fromSec = 0});
}
BENCHMARK(BM_AttackAim)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
