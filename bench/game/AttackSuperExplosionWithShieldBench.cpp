// The super explosion's busiest second in a game: from 4.0 s of its first run with seed 3, all
// four rings rolling out of the boss (56-segment outlines redrawn every frame) while the beam and
// the ability node sweep. A ship cannot stay in the safe sector by orbiting, so the built-in
// dodging player flies it. Figures per frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackSuperExplosionWithShield(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::SuperExplosionWithShield,
                                 .seed = 3,
                                 .fromSec = 4.0,
                                 .dodge = true});
}
BENCHMARK(BM_AttackSuperExplosionWithShield)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
