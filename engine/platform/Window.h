// Window: a desktop window or offscreen surface with a current GL ES 3.0 context, and the
// translation of its events into the Director's touches, keys and lifecycle.
//
// Offscreen uses a surface that needs no display (screenshots, render tests). A window refuses to
// open on a video driver that shows nothing (no display) unless that driver was asked for by
// name. The scene is drawn into the view: the largest centred rectangle of the drawable whose
// aspect lies within the configured bounds (none: the whole drawable); the rest is bars. The
// view's size is handed to Director::setFrameSize at creation and on every resize or change of
// the window mode, so the running scene lays itself out for the new shape at once. Mouse (left
// button) and fingers become touches in design space via Director::convertFrameToDesign; the mouse
// is touch id 0, fingers take the lowest free id from 1. A touch that begins on a bar is ignored;
// one that began in the view and moves or lifts over a bar is delivered at the view's edge.
// Escape and Android's back become KeyCode::Back; F11 and Alt+Enter toggle fullscreen, are
// not passed on and are reported (WindowEvents::fullscreenChanged) so the owner keeps the
// player's setting. An offscreen surface keeps its size and only remembers the mode. Going to the
// background (focus lost, minimised, hidden) cancels every held touch, whose lift would never
// arrive. Game controllers (SDL's controller API, plugged in at any time) become keys through
// PadMapper: D-pad, left stick and shoulders the arrows, A Enter, B back, Start the Pause key; one
// unplugged releases what it held. The video and controller subsystems start on first use and stay
// up for the process. Main thread only. No backend type appears here.
#pragma once

#include "base/Math.h"
#include "platform/Application.h"

#include <map>
#include <memory>
#include <string>

namespace orb {

class PadMapper;

struct WindowConfig {
    bool offscreen = false;
    // Screen units; shrunk (keeping the aspect) when the usable screen is smaller. Offscreen:
    // pixels.
    Size size{540, 960};
    std::string title;
    bool vsync = true;
    bool fullscreen = false;
    GLContextAttrs attrs;
    // Bounds of the view's aspect (width / height); 0: unbounded on that side.
    float minViewAspect = 0, maxViewAspect = 0;
};

// What the event pump reports to its owner.
struct WindowEvents {
    bool quit = false;
    bool enterBackground = false;
    bool enterForeground = false;
    bool resized = false;
    bool exposed = false;           // the shown picture was damaged: draw it again
    bool fullscreenChanged = false; // F11 or Alt+Enter switched the window mode
    bool input = false;             // a button, key, finger or controller went down or up
};

class Window {
public:
    // Opens the window / surface and makes its GL context current. Null when video, a display
    // or the GL context is unavailable; `error` (when given) then says why in one line.
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string* error = nullptr);
    // Use `create`; public for make_unique.
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drawable size in pixels.
    Size getDrawableSize() const;
    // Window size in screen units.
    Size getWindowSize() const;
    // The view inside the drawable, in pixels (origin bottom-left).
    Rect getViewRect() const { return view_; }
    bool isOffscreen() const { return offscreen_; }
    void swap();
    // Makes this window's GL context current (after another window's was).
    void makeCurrent();
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }

    // Drains the event queue, dispatching input to the Director at once; returns what happened.
    WindowEvents pollEvents();
    // Sleeps until an event arrives or `ms` pass (an idle loop waits here).
    void waitEvent(int ms);
    // Controllers open now.
    int getGamepadCount() const;

private:
    struct Backend;

    // Fits the view to the drawable within the bounds and hands its size to the Director.
    void updateFrameSize();
    Vec2 toFramePixels(float x, float y, bool normalised) const;
    bool inView(Vec2 framePixel) const;
    Vec2 clampToView(Vec2 framePixel) const;
    int touchIdFor(long long finger, bool allocate);
    void cancelHeldTouches();

    static constexpr size_t kTrackedFingers = 16; // last positions, by touch id

    void openPad(int deviceIndex);
    void closePad(int instanceId);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<PadMapper> pads_;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool mouseDown_ = false;
    float minAspect_ = 0, maxAspect_ = 0;
    Rect view_;
    std::map<long long, int> fingers_;
    Vec2 lastMouse_;
    Vec2 fingerAt_[kTrackedFingers];
};

} // namespace orb
