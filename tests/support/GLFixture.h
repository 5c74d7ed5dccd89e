// The offscreen GL fixture of the pixel tests: one offscreen GL window made once per binary
// (failing loudly when no context can be made: CI has Mesa, so a missing context is a real
// fault), a one-frame draw of a node tree, pixel reads and tiny generated images. Header-only
// (users link orb_platform and orb_render). Main thread only.
#pragma once

#include "support/Env.h"
#include "support/ScratchDir.h"

#include "platform/Window.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Director.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orbtest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The process's offscreen GL window and renderer (frame `w`×`h`, design space == pixels).
class GLFixture : public ::testing::Test {
public:
    static constexpr int kSize = 100;

    static void SetUpTestSuite() {
        useOffscreenVideo();
        if (!window()) {
            orb::WindowConfig wc;
            wc.offscreen = true;
            wc.size = {float(kSize), float(kSize)};
            window() = orb::Window::create(wc);
            if (window()) renderer() = orb::createGLRenderer();
        }
    }

    void SetUp() override {
        ASSERT_NE(window(), nullptr)
            << "no offscreen GL ES 3.0 context (SDL offscreen driver + Mesa EGL): render tests "
               "cannot run";
        ASSERT_NE(renderer(), nullptr) << "GL renderer did not start";
        window()->makeCurrent(); // another test may have made and dropped its own context
        orb::Director* d = orb::Director::getInstance();
        d->setFrameSize(float(kSize), float(kSize));
        d->setDesignResolutionSize(float(kSize), float(kSize), orb::ResolutionPolicy::NoBorder);
        d->setContentScaleFactor(1.0f);
        renderer()->useDirectorProjection();
    }

    static std::unique_ptr<orb::Window>& window() {
        static std::unique_ptr<orb::Window> w;
        return w;
    }
    static std::unique_ptr<orb::Renderer>& renderer() {
        static std::unique_ptr<orb::Renderer> r;
        return r;
    }

    // Draws `root` alone in one frame over `clear` and reads the framebuffer back.
    void draw(orb::Node* root, const orb::Color4F& clear = orb::Color4F{0, 0, 0, 1}) {
        orb::Renderer* r = renderer().get();
        r->beginFrame(clear);
        root->visit(r, orb::Affine::identity(), 255, orb::Color3B::WHITE);
        r->endFrame();
        const orb::Size fb = r->getProjection().framebuffer;
        fbW_ = int(fb.width);
        fbH_ = int(fb.height);
        ASSERT_TRUE(r->readPixels(0, 0, fbW_, fbH_, pixels_));
    }

    // Pixel at framebuffer (x, y), origin bottom-left (as design space here).
    Rgba at(int x, int y) const {
        const size_t i = (size_t(fbH_ - 1 - y) * size_t(fbW_) + size_t(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    int fbW_ = 0, fbH_ = 0;
    std::vector<uint8_t> pixels_;
};

inline ::testing::AssertionResult near(const Rgba& got, Rgba want, int tol = 3) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r << ","
           << want.g << "," << want.b << ")";
}

// A w×h texture of one straight-alpha colour.
inline orb::RefPtr<orb::Texture> solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                              uint8_t a = 255) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return orb::Texture::createWithPixels(w, h, px.data());
}

// The render tests' scratch folder (kept between tests: screenshots land here).
inline std::string tmpDir() {
    const fs::path d = scratchRoot() / "render";
    std::filesystem::create_directories(d);
    return d.string();
}

inline const char* testFont() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

} // namespace orbtest
