// Window: SDL video + GL ES 3.0 context, the view inside the drawable, and SDL event
// translation.
//
// SDL's own touch-to-mouse and mouse-to-touch synthesis is turned off so a finger never counts
// twice. Every coordinate is converted to drawable pixels (high-DPI), then into the view, before
// the Director maps it to design space.
#include "platform/Window.h"

#include "base/Log.h"
#include "platform/internal/Keys.h"
#include "platform/internal/PadMapper.h"
#include "platform/internal/ViewFit.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace orb {

struct Window::Backend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::map<int, SDL_GameController*> pads; // by joystick instance id
};

namespace {

// Video (and the GL driver) stay up for the rest of the process once started: bringing them up
// again for the next window is slow, and a driver unloaded before exit leaves its allocations
// without a module name, which leak checkers cannot attribute or suppress.
bool acquireVideo(bool offscreen, std::string& error) {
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
            error = std::string("no video (") + (offscreen ? "offscreen" : "window") +
                    "): " + SDL_GetError();
            return false;
        }
    }
    // Controllers are a comfort: without the subsystem the keyboard still plays. Those plugged
    // in already arrive as "added" events, like those plugged in later.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        ORB_LOGW("PLATFORM", "no game controllers: %s", SDL_GetError());
    return true;
}

// SDL falls back to drivers that show nothing when there is no display. A window on one of them
// would run invisibly, so it is refused unless that driver was asked for by name (tests drive
// the window loop on the offscreen driver on purpose).
bool showsNothing(const char* driver) {
    for (const char* d : {"offscreen", "dummy", "evdev"})
        if (SDL_strcasecmp(driver, d) == 0) return true;
    return false;
}

bool askedFor(const char* driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!hint) return false;
    std::string wanted(hint);
    for (char& c : wanted)
        c = char(SDL_tolower(c));
    std::string name(driver);
    for (char& c : name)
        c = char(SDL_tolower(c));
    return wanted.find(name) != std::string::npos;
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

Window::Window()
    : backend_(std::make_unique<Backend>()),
      pads_(std::make_unique<PadMapper>([](KeyCode key, bool pressed) {
          Director::getInstance()->getEventDispatcher()->dispatchKey(key, pressed);
      })) {}

namespace {

PadMapper::Button padButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadMapper::Button::A;
    case SDL_CONTROLLER_BUTTON_B: return PadMapper::Button::B;
    case SDL_CONTROLLER_BUTTON_BACK: return PadMapper::Button::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadMapper::Button::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadMapper::Button::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadMapper::Button::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadMapper::Button::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadMapper::Button::DpadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadMapper::Button::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadMapper::Button::RightShoulder;
    default: return PadMapper::Button::Other;
    }
}

PadMapper::Axis padAxis(Uint8 a) {
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadMapper::Axis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadMapper::Axis::LeftY;
    default: return PadMapper::Axis::Other;
    }
}

} // namespace

void Window::openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        ORB_LOGW("PLATFORM", "cannot open game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    const int id = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
    if (backend_->pads.count(id) != 0) {
        SDL_GameControllerClose(pad); // already open (an added event for a known pad)
        return;
    }
    backend_->pads[id] = pad;
    ORB_LOGI("PLATFORM", "game controller '%s' connected", SDL_GameControllerName(pad));
}

void Window::closePad(int instanceId) {
    auto it = backend_->pads.find(instanceId);
    if (it == backend_->pads.end()) return;
    pads_->removePad(instanceId);
    SDL_GameControllerClose(it->second);
    backend_->pads.erase(it);
}

int Window::getGamepadCount() const { return int(backend_->pads.size()); }

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string* error) {
    std::string why;
    auto fail = [&](std::string text) -> std::unique_ptr<Window> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    if (!acquireVideo(config.offscreen, why)) return fail(why);
    if (!config.offscreen) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || (showsNothing(driver) && !askedFor(driver)))
            return fail(std::string("no display to show a window on (video driver '") +
                        (driver ? driver : "none") + "')");
    }
    auto w = std::make_unique<Window>();
    Backend& b = *w->backend_;
    w->offscreen_ = config.offscreen;
    w->minAspect_ = config.minViewAspect;
    w->maxAspect_ = config.maxViewAspect;
    int width = std::max(1, int(config.size.width)), height = std::max(1, int(config.size.height));
    if (!config.offscreen) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
            // Leave room for the title bar; keep the asked aspect.
            const float k = std::min({1.0f, float(usable.h) * 0.92f / float(height),
                                      float(usable.w) * 0.95f / float(width)});
            width = std::max(1, int(float(width) * k));
            height = std::max(1, int(float(height) * k));
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!config.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    for (int attempt = 0; attempt < 2 && !b.context; ++attempt) {
        setGLAttributes(config.attrs, attempt == 0);
        // One extra reference to the GL driver for the rest of the process: reloading Mesa for
        // every window is slow, and an unloaded driver leaves its allocations without a module
        // name, which leak checkers cannot attribute or suppress. Loaded after the attributes:
        // SDL picks EGL or GLX by the profile asked for.
        static bool driverPinned = false;
        if (!driverPinned && SDL_GL_LoadLibrary(nullptr) == 0) driverPinned = true;
        b.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!b.window) continue;
        b.context = SDL_GL_CreateContext(b.window);
        if (!b.context) {
            SDL_DestroyWindow(b.window);
            b.window = nullptr;
        }
    }
    if (!b.context)
        return fail(std::string("no GL ES 3.0 context (") +
                    (config.offscreen ? "offscreen" : "window") + "): " + SDL_GetError());
    SDL_GL_MakeCurrent(b.window, b.context);
    if (!config.offscreen && config.vsync && SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    if (config.offscreen || !config.vsync) SDL_GL_SetSwapInterval(0);
    if (config.fullscreen) w->setFullscreen(true);
    w->updateFrameSize();
    return w;
}

Window::~Window() {
    for (const auto& [id, pad] : backend_->pads)
        SDL_GameControllerClose(pad);
    backend_->pads.clear();
    if (backend_->context) SDL_GL_DeleteContext(backend_->context);
    if (backend_->window) SDL_DestroyWindow(backend_->window);
}

Size Window::getDrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(backend_->window, &w, &h);
    return Size(float(w), float(h));
}

Size Window::getWindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(backend_->window, &w, &h);
    return Size(float(w), float(h));
}

void Window::swap() { SDL_GL_SwapWindow(backend_->window); }

void Window::makeCurrent() { SDL_GL_MakeCurrent(backend_->window, backend_->context); }

void Window::setFullscreen(bool on) {
    if (offscreen_) {
        fullscreen_ = on;
        return;
    }
    if (SDL_SetWindowFullscreen(backend_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    updateFrameSize();
}

void Window::updateFrameSize() {
    const Size s = getDrawableSize();
    if (s.width <= 0 || s.height <= 0) return;
    view_ = fitView(s, minAspect_, maxAspect_);
    Director::getInstance()->setFrameSize(view_.size.width, view_.size.height);
}

// A window coordinate (origin top-left) as a pixel of the view (origin top-left).
Vec2 Window::toFramePixels(float x, float y, bool normalised) const {
    const Size d = getDrawableSize();
    Vec2 px{x * d.width, y * d.height};
    if (!normalised) {
        const Size ws = getWindowSize();
        px = {x * (ws.width > 0 ? d.width / ws.width : 1.0f),
              y * (ws.height > 0 ? d.height / ws.height : 1.0f)};
    }
    const float top = d.height - view_.getMaxY();
    return {px.x - view_.origin.x, px.y - top};
}

bool Window::inView(Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < view_.size.width && p.y < view_.size.height;
}

Vec2 Window::clampToView(Vec2 p) const {
    return {std::clamp(p.x, 0.0f, view_.size.width), std::clamp(p.y, 0.0f, view_.size.height)};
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
            case SDL_WINDOWEVENT_EXPOSED: out.exposed = true; break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.input = true;
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            {
                const Vec2 px = toFramePixels(float(e.button.x), float(e.button.y), false);
                if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
                    if (!inView(px)) break; // a click on a bar
                    mouseDown_ = true;
                    lastMouse_ = director->convertFrameToDesign(px);
                    events->dispatchTouchBegan(0, lastMouse_);
                } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
                    mouseDown_ = false;
                    lastMouse_ = director->convertFrameToDesign(clampToView(px));
                    events->dispatchTouchEnded(0, lastMouse_);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            out.input = true;
            lastMouse_ = director->convertFrameToDesign(
                clampToView(toFramePixels(float(e.motion.x), float(e.motion.y), false)));
            events->dispatchTouchMoved(0, lastMouse_);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            out.input = true;
            const Vec2 px = toFramePixels(e.tfinger.x, e.tfinger.y, true);
            const bool began = e.type == SDL_FINGERDOWN;
            if (began && !inView(px)) break; // a touch on a bar
            const int id = touchIdFor(static_cast<long long>(e.tfinger.fingerId), began);
            if (id < 0) break;
            const Vec2 p = director->convertFrameToDesign(clampToView(px));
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
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closePad(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.input = true;
            if (backend_->pads.count(e.cbutton.which) == 0) break;
            pads_->button(e.cbutton.which, padButton(e.cbutton.button),
                          e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (backend_->pads.count(e.caxis.which) == 0) break;
            out.input = true;
            pads_->axis(e.caxis.which, padAxis(e.caxis.axis), e.caxis.value);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.input = true;
            const SDL_Keycode sym = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER))) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    toggleFullscreen();
                    out.fullscreenChanged = true;
                }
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
