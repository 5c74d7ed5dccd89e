// The spiral attack's busiest second in a game: from 5.2 s of its first run, five rockets in
// flight on their spirals with their trails, the first of them exploding at 5.7 s. Figures per
// frame, see AttackBench.h.
#include "AttackBench.h"

#include "Smoke.h"

namespace {

void BM_AttackSpiral(benchmark::State& state) {
    attackbench::measure(state, {.attack = Kiv::Abilities::Id::Spiral, .seed = 1, .fromSec = 5.2});
}
BENCHMARK(BM_AttackSpiral)->Iterations(bench::iterations(30))->Unit(benchmark::kMillisecond);

} // namespace
