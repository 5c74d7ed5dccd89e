// 10,000 nodes, each running a small repeating sequence, stepped headless at 1/60 s.
// Reports nanoseconds per node per frame and heap allocations per frame in steady state.
#include "AllocCounter.h"

#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

namespace {
using namespace orb;

void BM_NodesWithSequences(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    int calls = 0;
    for (int i = 0; i < count; ++i) {
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(repeatForever(sequence({
            moveBy(0.5, {10, 0}),
            eased(fadeTo(0.25, 100), Ease::SineInOut),
            delayTime(0.1 + (i % 7) * 0.01),
            callFunc([&calls] { ++calls; }),
            moveBy(0.5, {-10, 0}),
        })));
    }
    stepFrames(120); // reach steady state

    uint64_t frames = 0;
    const uint64_t allocs0 = bench::allocationCount();
    for (auto _ : state) {
        d->stepFrame(float(kFixedStep));
        ++frames;
    }
    const uint64_t allocs = bench::allocationCount() - allocs0;
    state.counters["ns_per_node_frame"] =
        benchmark::Counter(static_cast<double>(frames) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    benchmark::DoNotOptimize(calls);
    d->reset();
}
BENCHMARK(BM_NodesWithSequences)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
