// orb_render_demo: shows the render demo scene in a window (default), or draws N frames
// offscreen and writes the last one as PNG, or runs headless and prints the counters.
//   orb_render_demo [--offscreen out.png] [--headless] [--frames N]
#include "DemoScene.h"

#include "platform/Application.h"
#include "render/Renderer.h"
#include "scene/Director.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace orb;

namespace {

// Runs the render demo as an application: main turns the arguments into a RunConfig, and launch
// sizes the design area and starts the scene. The design size must be set before the scene is
// built, because the scene takes its positions from the Director's visible area.
class DemoApp : public Application {
public:
    bool launch() override {
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
        const float h = d->getFrameSize().height;
        // Both limits are exclusive: a height of 768 gives 1.2, and 320 gives 0.5.
        d->setContentScaleFactor(h > 768 ? 2.4f : h > 320 ? 1.2f : 0.5f);
        d->runWithScene(orbdemo::createRenderDemoScene());
        return true;
    }
    void didEnterBackground() override { std::printf("demo: background\n"); }
    void willEnterForeground() override { std::printf("demo: foreground\n"); }
};

} // namespace

int main(int argc, char** argv) {
    RunConfig cfg;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--offscreen") && i + 1 < argc) {
            cfg.mode = RunMode::Offscreen;
            cfg.capturePath = argv[++i];
            // Fills in a count only while it is still zero, so an earlier --frames is kept; a
            // later one overwrites this default.
            if (!cfg.maxFrames) cfg.maxFrames = 90;
        } else if (!std::strcmp(argv[i], "--headless")) {
            cfg.mode = RunMode::Headless;
            if (!cfg.maxFrames) cfg.maxFrames = 600;
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            cfg.maxFrames = std::strtoull(argv[++i], nullptr, 10);
        }
    }
    cfg.clearColor = Color4F{0, 0, 0, 1};
    cfg.afterStep = [](uint64_t step) {
        // Passes once per 120 steps; step 119 is printed as 120.
        if (step % 120 != 119) return;
        const RenderStats& s = Application::getInstance()->getRenderer()->getLastFrameStats();
        std::printf("demo: step %llu, %u draw calls, %u quads, %u vertices\n",
                    static_cast<unsigned long long>(step + 1), s.drawCalls, s.quads, s.vertices);
    };
    DemoApp app;
    const int rc = app.run(cfg);
    // Resets the Director singleton while the application object still exists.
    Director::getInstance()->reset();
    if (rc == 0 && !cfg.capturePath.empty())
        std::printf("demo: wrote %s\n", cfg.capturePath.c_str());
    return rc;
}
