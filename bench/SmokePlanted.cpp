// A benchmark whose precondition always fails, for the smoke run's own test: its ctest entry
// expects the run to fail, which it does only while "ERROR OCCURRED" is caught (the benchmark
// library exits 0 after SkipWithError).
#include <benchmark/benchmark.h>

namespace {

void BM_PreconditionBroken(benchmark::State& state) {
    for (auto _ : state) {
        state.SkipWithError("planted: the set-up failed");
        break;
    }
}
BENCHMARK(BM_PreconditionBroken)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
