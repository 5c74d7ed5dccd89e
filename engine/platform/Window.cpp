// Window: SDL video + GL ES 3.0 context, and SDL event translation.
//
// SDL's own touch-to-mouse and mouse-to-touch synthesis is turned off so a finger never counts
// twice. Every coordinate is converted to drawable pixels (high-DPI) before the Director maps it
// to design space.
#include "platform/Window.h"

#include "base/Log.h"
#include "platform/internal/Keys.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <SDL.h>

#include <algorithm>

namespace orb {

namespace {

// Video (and the GL driver) stay up for the rest of the process once started: bringing them up
// again for the next window is slow, and a driver unloaded before exit leaves its allocations
// without a module name, which leak checkers cannot attribute or suppress.
bool acquireVideo(bool offscreen) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Offscreen wins over any SDL_VIDEODRIVER in the environment; a window respects it.
        if (offscreen)
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        // GL ES through EGL on every desktop driver (the same path Android takes).
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            ORB_LOGE("PLATFORM", "SDL video (%s) unavailable: %s",
                     offscreen ? "offscreen" : "default", SDL_GetError());
            return false;
        }
    }
    return true;
}

void setGLAttributes(const GLContextAttrs& a, bool withDepthStencil) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, withDepthStencil ? a.depthBits : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, withDepthStencil ? a.stencilBits : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config) {
    if (!acquireVideo(config.offscreen)) return nullptr;
    auto w = std::make_unique<Window>();
    w->offscreen_ = config.offscreen;
    int width = std::max(1, int(config.size.width)), height = std::max(1, int(config.size.height));
    if (!config.offscreen) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
            // Leave room for the title bar; keep the portrait aspect.
            const float k = std::min({1.0f, float(usable.h) * 0.92f / float(height),
                                      float(usable.w) * 0.95f / float(width)});
            width = std::max(1, int(float(width) * k));
            height = std::max(1, int(float(height) * k));
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!config.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    for (int attempt = 0; attempt < 2 && !w->context_; ++attempt) {
        setGLAttributes(config.attrs, attempt == 0);
        // One extra reference to the GL driver for the rest of the process: reloading Mesa for
        // every window is slow, and an unloaded driver leaves its allocations without a module
        // name, which leak checkers cannot attribute or suppress. Loaded after the attributes:
        // SDL picks EGL or GLX by the profile asked for.
        static bool driverPinned = false;
        if (!driverPinned && SDL_GL_LoadLibrary(nullptr) == 0) driverPinned = true;
        w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!w->window_) continue;
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (!w->context_) {
            SDL_DestroyWindow(w->window_);
            w->window_ = nullptr;
        }
    }
    if (!w->context_) {
        ORB_LOGE("PLATFORM", "no GL ES 3.0 context (%s): %s",
                 config.offscreen ? "offscreen" : "window", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    if (!config.offscreen && config.vsync && SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    if (config.offscreen || !config.vsync) SDL_GL_SetSwapInterval(0);
    if (config.fullscreen) w->setFullscreen(true);
    w->updateFrameSize();
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
}

Size Window::getDrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Size(float(w), float(h));
}

Size Window::getWindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Size(float(w), float(h));
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::setFullscreen(bool on) {
    if (offscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    updateFrameSize();
}

void Window::updateFrameSize() {
    const Size s = getDrawableSize();
    if (s.width > 0 && s.height > 0) Director::getInstance()->setFrameSize(s.width, s.height);
}

Vec2 Window::toFramePixels(float x, float y, bool normalised) const {
    const Size d = getDrawableSize();
    if (normalised) return {x * d.width, y * d.height};
    const Size ws = getWindowSize();
    const float kx = ws.width > 0 ? d.width / ws.width : 1.0f;
    const float ky = ws.height > 0 ? d.height / ws.height : 1.0f;
    return {x * kx, y * ky};
}

int Window::touchIdFor(long long finger, bool allocate) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& kv) { return kv.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

void Window::waitEvent(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void Window::cancelHeldTouches() {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    if (mouseDown_) {
        mouseDown_ = false;
        events->dispatchTouchCancelled(0, lastMouse_);
    }
    for (const auto& [finger, id] : fingers_)
        events->dispatchTouchCancelled(id, fingerAt_[size_t(id) % kTrackedFingers]);
    fingers_.clear();
}

WindowEvents Window::pollEvents() {
    WindowEvents out;
    Director* director = Director::getInstance();
    EventDispatcher* events = director->getEventDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.enterBackground = true;
            cancelHeldTouches();
            break;
        case SDL_APP_DIDENTERFOREGROUND: out.enterForeground = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                out.enterBackground = true;
                out.enterForeground = false;
                // The lift of a finger or button held now goes elsewhere (another window, the
                // home screen): cancel it rather than leave it held for ever.
                cancelHeldTouches();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                out.enterForeground = true;
                out.enterBackground = false;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateFrameSize();
                out.resized = true;
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            {
                const Vec2 p = director->convertFrameToDesign(
                    toFramePixels(float(e.button.x), float(e.button.y), false));
                lastMouse_ = p;
                if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                    mouseDown_ = true;
                    events->dispatchTouchBegan(0, p);
                } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                    mouseDown_ = false;
                    events->dispatchTouchEnded(0, p);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            lastMouse_ = director->convertFrameToDesign(
                toFramePixels(float(e.motion.x), float(e.motion.y), false));
            events->dispatchTouchMoved(0, lastMouse_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id =
                touchIdFor(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            const Vec2 p =
                director->convertFrameToDesign(toFramePixels(e.tfinger.x, e.tfinger.y, true));
            fingerAt_[size_t(id) % kTrackedFingers] = p;
            if (e.type == SDL_FINGERDOWN)
                events->dispatchTouchBegan(id, p);
            else if (e.type == SDL_FINGERMOTION)
                events->dispatchTouchMoved(id, p);
            else {
                events->dispatchTouchEnded(id, p);
                fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) toggleFullscreen();
                break;
            }
            if (e.key.repeat) break;
            events->dispatchKey(keyCodeFromSdl(sym), e.type == SDL_KEYDOWN);
            break;
        }
        default: break;
        }
    }
    return out;
}

} // namespace orb
