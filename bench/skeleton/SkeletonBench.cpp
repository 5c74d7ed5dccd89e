// 100 armatures of 20 bones and 20 slots, looping an animation that moves, turns and scales
// every bone, tints and switches slots and raises a frame event; advanced and drawn headless
// (counting renderer) at 1/60 s. One iteration is one frame, so the time column is microseconds
// per frame; counters give heap allocations per frame in steady state, with and without event
// listeners. Two slots of each armature are additive; all slots share one atlas, so a frame
// should be one draw call (draw_calls).
#include "AllocCounter.h"
#include "support/ScratchDir.h"

#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "scene/Director.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"
#include "skeleton/SkeletonFactory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using namespace orb;
using namespace orb::skeleton;

constexpr int kBones = 20;

// A 4.5 skeleton: a binary tree of bones, one image slot per bone, one looping animation.
std::string makeSkeleton() {
    std::string s =
        R"({"name":"Bench","version":"4.5","frameRate":24,"armature":[{"name":"Armature","bone":[)";
    for (int i = 0; i < kBones; ++i) {
        s += i ? "," : "";
        s += R"({"name":"b)" + std::to_string(i) + "\"";
        if (i) s += R"(,"parent":"b)" + std::to_string((i - 1) / 2) + "\"";
        s += R"(,"transform":{"x":)" + std::to_string(10 + i) + R"(,"skX":)" +
             std::to_string(i * 7) + R"(,"skY":)" + std::to_string(i * 7) + "}}";
    }
    s += R"(],"slot":[)";
    for (int i = 0; i < kBones; ++i)
        s += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) + R"(","parent":"b)" +
             std::to_string(i) + "\"" + (i % 10 == 9 ? R"(,"blendMode":"add")" : "") + "}";
    s += R"(],"skin":[{"name":"","slot":[)";
    for (int i = 0; i < kBones; ++i)
        s += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) +
             R"(","display":[{"name":"parts/body"},{"name":"parts/arm","pivot":{"x":0,"y":0.5}}]})";
    s += R"(]}],"animation":[{"name":"loop","duration":24,"playTimes":0,)"
         R"("frame":[{"duration":12},{"duration":12,"event":"step"},{"duration":0}],"bone":[)";
    for (int i = 0; i < kBones; ++i)
        s +=
            std::string(i ? "," : "") + R"({"name":"b)" + std::to_string(i) +
            R"(","frame":[)"
            R"({"duration":8,"tweenEasing":0,"transform":{}},)"
            R"({"duration":8,"tweenEasing":0.5,"transform":{"x":5,"y":-8,"skX":30,"skY":30,"scX":1.2}},)"
            R"({"duration":8,"curve":[0.3,0,0.7,1],"transform":{"x":-5,"skX":-20,"skY":-20,"scY":0.8}},)"
            R"({"duration":0,"transform":{}}]})";
    s += R"(],"slot":[)";
    for (int i = 0; i < kBones; ++i)
        s += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) +
             R"(","frame":[)"
             R"({"duration":12,"tweenEasing":0,"displayIndex":0,"color":{"aM":100}},)"
             R"({"duration":12,"tweenEasing":0,"displayIndex":)" +
             std::to_string(i % 2) +
             R"(,"color":{"aM":60,"rM":80}},{"duration":0,"displayIndex":0}]})";
    s += "]}]}]}";
    return s;
}

std::string prepareFiles() {
    const auto dir = orbtest::freshScratchDir("bench", "skeleton");
    const std::string fixtures = std::string(ORB_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/";
    for (const char* f : {"Test_tex.json", "Test_tex.png"})
        std::filesystem::copy_file(fixtures + f, dir / f,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "Bench_ske.json") << makeSkeleton();
    return dir.string() + "/";
}

void BM_Armatures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool listeners = state.range(1) != 0;
    // Every `refade` frames each armature fades "loop" in again over 0.1 s (the old state fades
    // out), as characters that change speed do; 0 = never.
    const int refade = static_cast<int>(state.range(2));
    const std::string dir = prepareFiles();
    auto* d = Director::getInstance();
    d->reset();
    auto renderer = createCountingRenderer();
    auto scene = Scene::create();
    d->runWithScene(scene);
    SkeletonFactory factory;
    if (!factory.loadDragonBonesData(dir + "Bench_ske.json") ||
        !factory.loadTextureAtlasData(dir + "Test_tex.json")) {
        state.SkipWithError("bench files did not load");
        return;
    }
    int events = 0;
    std::vector<ArmatureDisplay*> displays;
    for (int i = 0; i < count; ++i) {
        auto a = factory.buildArmatureDisplay("Armature");
        a->setPosition(float(i % 10) * 36, float(i / 10) * 64);
        scene->addChild(a);
        displays.push_back(a.get());
        if (listeners) {
            a->setEventDispatchEnabled(true);
            a->addEventListener("frameEvent", [&events](EventObject*) { ++events; });
            a->addEventListener("loopComplete", [&events](EventObject*) { ++events; });
        }
        AnimationState* s =
            a->getAnimation()->fadeIn("loop", -1, -1, 0, "", FadeOutMode::SameLayerAndGroup);
        s->timeScale = 0.5f + 0.01f * float(i);
    }
    uint64_t frames = 0;
    auto frame = [&] {
        if (refade > 0 && frames % uint64_t(refade) == 0)
            for (ArmatureDisplay* a : displays) {
                AnimationState* s = a->getAnimation()->fadeIn("loop", 0.1f);
                s->timeScale = 0.8f;
            }
        stepFrames(1);
        drawFrame(*renderer);
        ++frames;
    };
    for (int i = 0; i < 240; ++i)
        frame(); // steady state: pools and buffers at full size

    frames = 0;
    const uint64_t allocs0 = bench::allocationCount();
    for (auto _ : state)
        frame();
    const uint64_t allocs = bench::allocationCount() - allocs0;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["quads_per_frame"] = renderer->getLastFrameStats().quads;
    state.counters["draw_calls"] = renderer->getLastFrameStats().drawCalls;
    benchmark::DoNotOptimize(events);
    d->reset();
}
// {armatures, event listeners, re-fade period in frames}
BENCHMARK(BM_Armatures)
    ->Args({100, 0, 0})
    ->Args({100, 1, 0})
    ->Args({100, 0, 30})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
