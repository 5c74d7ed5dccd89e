// busy_scene_demo: the renderer's test scene in a window: a starfield (three particle layers and
// the warp streaks), the ship's motion streak on its orbit, 300 sprites, labels, rings and a menu
// button that toggles the warp streaks.
//
// Window mode runs until the window closes (Escape too), stepping at a fixed 1/60 s from real
// time. `--offscreen [frames]` runs without a display and writes screenshots to
// demo_frame_<n>.png next to the binary (frames 1, the middle and the last; default 180 frames).
// `--frames N` ends window mode after N frames and saves demo_window_<N>.png.
#include "BusyScene.h"

#include "base/Log.h"
#include "platform/Window.h"
#include "render/Image.h"
#include "render/LayerColor.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orb;

constexpr float kDt = 1.0f / 60.0f;

// A rounded button face: a filled pill with a lighter rim, `w` x `h` pixels.
RefPtr<Texture> makeButton(int w, int h, Color3B fill) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    const float r = h * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cx = x + 0.5f < r ? r : (x + 0.5f > w - r ? w - r : x + 0.5f);
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - r);
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            const bool rim = d > r - 3;
            p[0] = rim ? 255 : fill.r;
            p[1] = rim ? 255 : fill.g;
            p[2] = rim ? 255 : fill.b;
            p[3] = d < r ? 255 : 0;
        }
    return Texture::createWithPixels(w, h, px.data());
}

bool capture(Renderer* r, const std::string& path) {
    const Size fb = Director::getInstance()->getFrameSize();
    std::vector<uint8_t> px;
    const int w = static_cast<int>(fb.width), h = static_cast<int>(fb.height);
    if (!r->readPixels(0, 0, w, h, px)) return false;
    return savePNG(path, w, h, px.data());
}

} // namespace

int main(int argc, char** argv) {
    bool offscreen = false;
    int frames = 180;
    int windowFrames = 0; // window mode: 0 runs until closed
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            offscreen = true;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0) frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            windowFrames = std::max(1, std::atoi(argv[++i]));
        }
    }

    Director* d = Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
    WindowConfig wc;
    wc.offscreen = offscreen;
    wc.title = "orb demo";
    auto win = Window::create(wc);
    if (!win) return 1;
    auto renderer = createGLRenderer();
    if (!renderer) return 1;

    bench::BusyScene s;
    if (!bench::buildBusyScene(s, false)) return 1;
    // Fewer rockets than the benchmark: this is a scene to look at.
    for (size_t i = 60; i < s.sprites.size(); ++i)
        s.sprites[i]->setVisible(false);

    // A menu button toggling the warp streaks.
    auto face = Sprite::createWithTexture(makeButton(150, 44, Color3B{40, 60, 140}).get());
    auto faceDown = Sprite::createWithTexture(makeButton(150, 44, Color3B{2, 150, 130}).get());
    auto button = MenuItemSprite::create(face.get(), faceDown.get(), nullptr, [&s](MenuItem*) {
        if (s.warp->isActive())
            s.warp->stopSystem();
        else
            s.warp->resetSystem();
    });
    auto caption = Label::createWithTTF("WARP", bench::pickFont(), 18);
    if (button && caption) {
        caption->setPosition(75, 22);
        button->addChild(caption.get(), 1);
        button->setPosition(180, 120);
        auto menu = Menu::createWithItems({button.get()});
        s.scene->addChild(menu.get(), 10);
    }
    d->runWithScene(s.scene.get());

    auto quit = EventListenerKeyboard::create();
    bool done = false;
    quit->onKeyPressed = [&done](KeyCode k, Event*) {
        if (k == KeyCode::Back) done = true;
    };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(quit.get(), 1);

    const std::string out = ORB_BENCH_OUT;
    auto last = std::chrono::steady_clock::now();
    double acc = 0;
    int f = 1;
    for (; !done && (!offscreen || f <= frames) && (windowFrames == 0 || f <= windowFrames); ++f) {
        const WindowEvents ev = win->pollEvents();
        if (ev.quit) break;
        int steps = 1;
        if (!offscreen) {
            const auto now = std::chrono::steady_clock::now();
            acc += std::chrono::duration<double>(now - last).count();
            last = now;
            steps = std::min(4, static_cast<int>(acc / kDt));
            acc -= steps * kDt;
            if (steps == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --f;
                continue;
            }
        }
        for (int k = 0; k < steps; ++k) {
            bench::animateBusyScene(s, kDt, false);
            d->stepFrame(kDt);
        }
        drawFrame(*renderer);
        if (offscreen && (f == 1 || f == frames / 2 || f == frames)) {
            const std::string path = out + "/demo_frame_" + std::to_string(f) + ".png";
            if (capture(renderer.get(), path)) std::printf("wrote %s\n", path.c_str());
        }
        win->swap();
    }
    if (!offscreen && windowFrames > 0) {
        const std::string path = out + "/demo_window_" + std::to_string(f - 1) + ".png";
        if (capture(renderer.get(), path)) std::printf("wrote %s\n", path.c_str());
    }
    const RenderStats& st = renderer->getLastFrameStats();
    std::printf("last frame: %u draw calls, %u quads, %u vertices\n", st.drawCalls, st.quads,
                st.vertices);
    d->getEventDispatcher()->removeEventListener(quit.get());
    d->reset();
    return 0;
}
