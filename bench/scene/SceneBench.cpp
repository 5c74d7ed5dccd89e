// Headless scenes stepped at 1/60 s:
// - 10,000 nodes, each running a small repeating sequence: nanoseconds per node per frame and
//   heap allocations per frame in steady state;
// - churn: a population of live projectiles (each with an action, a per-frame update and a
//   timer) of which the 64 oldest are removed and 64 new ones spawned every frame, as the boss's
//   attacks do. Nanoseconds (spawn and removal, timed alone) and allocations per spawned node,
//   and the frame step per live node: both must stay flat as the live population grows
//   (adding and removing is constant time, not a scan of every entry);
// - touch dispatch: a finger down and up over a scene of N nodes of which eight listen, as a
//   replayed step of many touches delivers them: events per second, which must not fall with
//   the nodes that do not listen.
#include "AllocCounter.h"

#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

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

constexpr int kSpawnPerFrame = 64;

RefPtr<Node> spawnProjectile(Node* parent, int i) {
    auto n = Node::create();
    parent->addChild(n, i % 3);
    n->runAction(moveBy(2.0, {static_cast<float>(i % 13), 5}));
    n->scheduleUpdate();
    n->schedule([](float) {}, 0.25f, "tick");
    return n;
}

void BM_NodeChurn(benchmark::State& state) {
    const int live = static_cast<int>(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    auto layer = Node::create();
    scene->addChild(layer);
    // Oldest first; the ring's slots are reused, so the benchmark itself does not allocate.
    std::vector<RefPtr<Node>> ring;
    ring.reserve(static_cast<size_t>(live));
    for (int i = 0; i < live; ++i)
        ring.push_back(spawnProjectile(layer.get(), i));
    size_t oldest = 0;
    int serial = live;
    auto churn = [&] {
        for (int k = 0; k < kSpawnPerFrame; ++k) {
            ring[oldest]->removeFromParent();
            ring[oldest] = spawnProjectile(layer.get(), serial++);
            oldest = (oldest + 1) % ring.size();
        }
    };
    for (int i = 0; i < 120; ++i) {
        churn(); // every container at its working size
        d->stepFrame(kFixedStep);
    }

    // The iteration time is the spawning and removing alone; the frame step (which visits
    // every live node, as it must) is reported beside it per live node.
    using Clock = std::chrono::steady_clock;
    uint64_t frames = 0;
    double stepSec = 0;
    const uint64_t allocs0 = bench::allocationCount();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        churn();
        const auto t1 = Clock::now();
        d->stepFrame(kFixedStep);
        const auto t2 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        stepSec += std::chrono::duration<double>(t2 - t1).count();
        ++frames;
    }
    const uint64_t allocs = bench::allocationCount() - allocs0;
    const double spawned = static_cast<double>(frames) * kSpawnPerFrame;
    state.counters["ns_per_spawn"] =
        benchmark::Counter(spawned, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_spawn"] = frames ? static_cast<double>(allocs) / spawned : 0.0;
    state.counters["step_ns_per_live"] =
        frames ? stepSec * 1e9 / (static_cast<double>(frames) * live) : 0.0;
    ring.clear();
    d->reset();
}
BENCHMARK(BM_NodeChurn)
    ->Arg(240)
    ->Arg(960)
    ->Arg(3840)
    ->Arg(15360)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

void BM_TouchDispatch(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto* d = Director::getInstance();
    d->reset();
    auto scene = Scene::create();
    d->runWithScene(scene);
    // Groups of ten under one parent each, like pools under their owners; every 1/8 of the
    // groups one parent listens.
    std::vector<RefPtr<EventListener>> listeners;
    int heard = 0;
    const int groups = count / 10;
    for (int g = 0; g < groups; ++g) {
        auto parent = Node::create();
        scene->addChild(parent, g % 3 - 1);
        for (int i = 0; i < 9; ++i)
            parent->addChild(Node::create(), i % 2);
        if (g % (groups / 8) == 0) {
            auto l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [&heard](Touch*, Event*) {
                ++heard;
                return false;
            };
            d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, parent);
            listeners.push_back(l);
        }
    }
    stepFrames(1);
    for (auto _ : state) {
        touchBegan({100, 100});
        touchEnded({100, 100});
    }
    state.SetItemsProcessed(state.iterations() * 2); // events
    benchmark::DoNotOptimize(heard);
    d->reset();
}
BENCHMARK(BM_TouchDispatch)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
