// The demo scene drawn offscreen through the real Application loop: a screenshot lands in the
// build tree (test-tmp/render/demo.png) and shows what each node kind should put on screen.
#include "demo/DemoScene.h"
#include "support/Env.h"

#include "platform/Application.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "scene/Director.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace orb;

namespace {

class DemoApp : public Application {
public:
    bool launch() override {
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
        d->setContentScaleFactor(1.2f);
        d->runWithScene(orbdemo::createRenderDemoScene());
        return true;
    }
};

struct DemoRun {
    uint32_t drawCalls = 0, quads = 0;
};

DemoRun runDemo(RunMode mode, const std::string& capture) {
    Director::getInstance()->reset();
    DemoRun out;
    DemoApp app;
    RunConfig cfg{.mode = mode, .windowSize = {540, 960}, .maxFrames = 60, .capturePath = capture};
    cfg.afterStep = [&](uint64_t) {
        const RenderStats& s = Application::getInstance()->getRenderer()->getLastFrameStats();
        out.drawCalls = s.drawCalls;
        out.quads = s.quads;
    };
    EXPECT_EQ(app.run(cfg), 0);
    Director::getInstance()->reset();
    return out;
}

TEST(Demo, OffscreenScreenshotShowsTheScene) {
    orbtest::useOffscreenVideo();
    const std::string dir = std::string(ORB_TEST_TMP) + "/render";
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/demo.png";
    std::filesystem::remove(png);
    const DemoRun gl = runDemo(RunMode::Offscreen, png);
    Image img;
    ASSERT_TRUE(img.loadFromFile(png)) << "no offscreen GL context or capture failed";
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);
    auto px = [&](int x, int yTop) { return &img.rgba[(size_t(yTop) * 540 + size_t(x)) * 4]; };
    // Lots of distinct colours: the sky, the ring, the stripe, labels.
    int bright = 0, dark = 0;
    for (int y = 0; y < 960; y += 4)
        for (int x = 0; x < 540; x += 4) {
            const uint8_t* p = px(x, y);
            if (p[0] + p[1] + p[2] > 600) ++bright;
            if (p[0] + p[1] + p[2] < 120) ++dark;
        }
    EXPECT_GT(bright, 200);
    EXPECT_GT(dark, 5000);
    // The headless run of the same scene makes the same draw calls.
    const DemoRun headless = runDemo(RunMode::Headless, "");
    EXPECT_EQ(gl.drawCalls, headless.drawCalls);
    EXPECT_EQ(gl.quads, headless.quads);
    std::printf("demo: %u draw calls, %u quads per frame; screenshot %s\n", gl.drawCalls, gl.quads,
                png.c_str());
}

} // namespace
