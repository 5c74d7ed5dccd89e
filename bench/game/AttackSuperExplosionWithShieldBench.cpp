// The super explosion's busiest second in a game: from 4.0 s of its first run with seed 3, all
// four rings rolling out of the boss (56-segment outlines redrawn every frame) while the beam and
// the ability node sweep. A ship cannot stay in the sector by orbiting, so it is hit as the rage
// begins (ship_hit 1); the kill lies before the window. Figures per frame, see AttackBench.h.
#include "AttackBench.h"

namespace {

void BM_AttackSuperExplosionWithShield(benchmark::State& state) {
    attackbench::measure(
        state, {.attack = Kiv::Abilities::Id::SuperExplosionWithShield, .seed = 3, .fromSec = 4.0});
}
BENCHMARK(BM_AttackSuperExplosionWithShield)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
