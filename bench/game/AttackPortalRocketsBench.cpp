// The portal rockets attack's busiest second in a game with seed 5: from the second launch on,
// both rockets homing with their trails while the portals spin open and the ship, held on the
// left, flies through one of them (the teleport's two rings and the sound).
// Figures per frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackPortalRockets(benchmark::State& state) {
    attackbench::measure(state,
                         {.attack = Kiv::Abilities::Id::PortalRockets, .seed = 5, .fromSec = 1.1});
}
BENCHMARK(BM_AttackPortalRockets)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
