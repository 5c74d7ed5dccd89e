// Window: an SDL window or offscreen surface with a current GL ES 3.0 context, and the
// translation of its SDL events into the Director's touches, keys and lifecycle.
//
// Offscreen selects SDL's "offscreen" video driver (EGL on Mesa; no display needed). Mouse (left
// button) and fingers become touches in design space via Director::convertFrameToDesign; the mouse
// is touch id 0, fingers take the lowest free id from 1. Escape and Android's back become
// KeyCode::Back; F11 and Alt+Enter toggle fullscreen and are not passed on. Going to the
// background (focus lost, minimised, hidden) cancels every held touch, whose lift would never
// arrive. The drawable size
// (pixels, high-DPI aware) is handed to Director::setFrameSize at creation and on every resize.
// SDL video is initialised on first use and stays up for the process (the video driver cannot
// change afterwards). Main thread only.
#pragma once

#include "base/Math.h"
#include "platform/Application.h"

#include <map>
#include <memory>
#include <string>

struct SDL_Window;

namespace orb {

struct WindowConfig {
    bool offscreen = false;
    // Screen units; shrunk (keeping the aspect) when the usable screen is smaller. Offscreen:
    // pixels.
    Size size{540, 960};
    std::string title = "Veltranix";
    bool vsync = true;
    bool fullscreen = false;
    GLContextAttrs attrs;
};

// What the event pump reports to its owner.
struct WindowEvents {
    bool quit = false;
    bool enterBackground = false;
    bool enterForeground = false;
    bool resized = false;
};

class Window {
public:
    // Opens the window / surface and makes its GL context current. Null (one log line naming
    // SDL's error) when video or the GL context is unavailable.
    static std::unique_ptr<Window> create(const WindowConfig& config);
    // Use `create`; public for make_unique.
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels.
    Size getDrawableSize() const;
    // Window size in screen units.
    Size getWindowSize() const;
    bool isOffscreen() const { return offscreen_; }
    void swap();
    // Makes this window's GL context current (after another window's was).
    void makeCurrent();
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }

    // Drains SDL's queue, dispatching input to the Director at once; returns what happened.
    WindowEvents pollEvents();
    // Sleeps until an event arrives or `ms` pass (used while in the background).
    void waitEvent(int ms);

private:
    void updateFrameSize();
    Vec2 toFramePixels(float x, float y, bool normalised) const;
    int touchIdFor(long long finger, bool allocate);
    void cancelHeldTouches();

    static constexpr size_t kTrackedFingers = 16; // last positions, by touch id

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool mouseDown_ = false;
    std::map<long long, int> fingers_;
    Vec2 lastMouse_;
    Vec2 fingerAt_[kTrackedFingers];
};

} // namespace orb
