// Window event translation, driven by synthetic SDL events on an offscreen window: mouse and
// fingers become touches in design space (several at once), keys map and F11 / Alt+Enter are
// kept for fullscreen, focus and minimise report background / foreground, resizes reach the
// Director.
#include "support/Env.h"

#include "platform/Clipboard.h"
#include "platform/Window.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace orb;

namespace {

struct Seen {
    char phase; // 'b', 'm', 'e', 'c'
    int id;
    Vec2 at;
};

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        orbtest::useOffscreenVideo();
        Director* d = Director::getInstance();
        d->reset();
        WindowConfig wc;
        wc.offscreen = true;
        wc.size = {90, 160};
        window_ = Window::create(wc);
        ASSERT_NE(window_, nullptr) << "no offscreen GL context (SDL offscreen driver + Mesa)";
        d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
        ASSERT_EQ(d->getFrameSize(), Size(90, 160));
        touches_ = EventListenerTouchAllAtOnce::create();
        auto record = [this](char phase) {
            return [this, phase](const std::vector<Touch*>& ts, Event*) {
                for (Touch* t : ts)
                    seen_.push_back({phase, t->getId(), t->getLocation()});
            };
        };
        touches_->onTouchesBegan = record('b');
        touches_->onTouchesMoved = record('m');
        touches_->onTouchesEnded = record('e');
        touches_->onTouchesCancelled = record('c');
        d->getEventDispatcher()->addEventListenerWithFixedPriority(touches_, 1);
        keys_ = EventListenerKeyboard::create();
        keys_->onKeyPressed = [this](KeyCode k, Event*) { pressed_.push_back(k); };
        keys_->onKeyReleased = [this](KeyCode k, Event*) { released_.push_back(k); };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys_, 1);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        window_.reset();
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = w;
        e.window.data2 = h;
        return e;
    }

    std::unique_ptr<Window> window_;
    RefPtr<EventListenerTouchAllAtOnce> touches_;
    RefPtr<EventListenerKeyboard> keys_;
    std::vector<Seen> seen_;
    std::vector<KeyCode> pressed_, released_;
};

TEST_F(WindowInput, LeftMouseButtonIsTouchZeroInDesignSpace) {
    push(mouse(SDL_MOUSEBUTTONDOWN, 45, 80));                   // frame centre
    push(mouse(SDL_MOUSEMOTION, 0, 0));                         // top-left corner
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)); // ignored
    push(mouse(SDL_MOUSEBUTTONUP, 90, 160));                    // bottom-right corner
    push(mouse(SDL_MOUSEMOTION, 5, 5));                         // no button: ignored
    window_->pollEvents();
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].phase, 'b');
    EXPECT_EQ(seen_[0].id, 0);
    EXPECT_EQ(seen_[0].at, Vec2(180, 320));
    EXPECT_EQ(seen_[1].phase, 'm');
    EXPECT_EQ(seen_[1].at, Vec2(0, 640));
    EXPECT_EQ(seen_[2].phase, 'e');
    EXPECT_EQ(seen_[2].at, Vec2(360, 0));
}

TEST_F(WindowInput, FingersAreSeparateTouchesAtOnce) {
    push(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.75f));
    push(finger(SDL_FINGERDOWN, 2002, 0.75f, 0.25f));
    push(finger(SDL_FINGERMOTION, 1001, 0.5f, 0.5f));
    push(finger(SDL_FINGERUP, 2002, 0.75f, 0.25f));
    push(finger(SDL_FINGERUP, 1001, 0.5f, 0.5f));
    push(finger(SDL_FINGERDOWN, 3003, 0.0f, 0.0f)); // reuses the lowest free id
    window_->pollEvents();
    ASSERT_EQ(seen_.size(), 6u);
    EXPECT_EQ(seen_[0].id, 1);
    EXPECT_EQ(seen_[0].at, Vec2(90, 160));
    EXPECT_EQ(seen_[1].id, 2);
    EXPECT_EQ(seen_[1].at, Vec2(270, 480));
    EXPECT_EQ(seen_[2].phase, 'm');
    EXPECT_EQ(seen_[2].id, 1);
    EXPECT_EQ(seen_[3].phase, 'e');
    EXPECT_EQ(seen_[3].id, 2);
    EXPECT_EQ(seen_[4].id, 1);
    EXPECT_EQ(seen_[5].phase, 'b');
    EXPECT_EQ(seen_[5].id, 1);
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 1u);
}

TEST_F(WindowInput, KeysMapAndFullscreenChordsAreKept) {
    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_AC_BACK));
    push(key(SDL_KEYDOWN, SDLK_LEFT));
    push(key(SDL_KEYUP, SDLK_LEFT));
    push(key(SDL_KEYDOWN, SDLK_F11));
    push(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_RIGHT);
    repeat.key.repeat = 1;
    push(repeat);
    const WindowEvents ev = window_->pollEvents();
    EXPECT_EQ(pressed_, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back, KeyCode::LeftArrow}));
    EXPECT_EQ(released_, (std::vector<KeyCode>{KeyCode::Back, KeyCode::LeftArrow}));
    // Both chords switch the mode and say so, for the player's setting to follow.
    EXPECT_TRUE(ev.fullscreenChanged);
    EXPECT_FALSE(window_->isFullscreen()) << "switched twice";
    push(key(SDL_KEYDOWN, SDLK_F11));
    EXPECT_TRUE(window_->pollEvents().fullscreenChanged);
    EXPECT_TRUE(window_->isFullscreen());
    push(key(SDL_KEYUP, SDLK_F11));
    EXPECT_FALSE(window_->pollEvents().fullscreenChanged) << "only the press switches";
    window_->setFullscreen(false);
}

// Focus lost or the window minimised with a button and a finger held: both are cancelled where
// they were last seen, and their lifts (arriving after the return, if at all) are ignored.
TEST_F(WindowInput, GoingToTheBackgroundCancelsHeldTouches) {
    for (const Uint8 what : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
        SCOPED_TRACE(int(what));
        seen_.clear();
        push(mouse(SDL_MOUSEBUTTONDOWN, 45, 80));
        push(mouse(SDL_MOUSEMOTION, 0, 0));
        push(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.75f));
        push(windowEvent(what));
        EXPECT_TRUE(window_->pollEvents().enterBackground);
        push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        push(mouse(SDL_MOUSEBUTTONUP, 90, 160));
        push(finger(SDL_FINGERUP, 1001, 0.25f, 0.75f));
        window_->pollEvents();
        ASSERT_EQ(seen_.size(), 5u);
        EXPECT_EQ(seen_[3].phase, 'c');
        EXPECT_EQ(seen_[3].id, 0);
        EXPECT_EQ(seen_[3].at, Vec2(0, 640));
        EXPECT_EQ(seen_[4].phase, 'c');
        EXPECT_EQ(seen_[4].id, 1);
        EXPECT_EQ(seen_[4].at, Vec2(90, 160));
        EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 0u);
    }
}

TEST_F(WindowInput, LifecycleAndResizeAreReported) {
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    WindowEvents ev = window_->pollEvents();
    EXPECT_TRUE(ev.enterBackground);
    EXPECT_FALSE(ev.enterForeground);
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    ev = window_->pollEvents();
    EXPECT_FALSE(ev.enterBackground); // the last word wins within one poll
    EXPECT_TRUE(ev.enterForeground);
    push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 90, 160));
    Director::getInstance()->setFrameSize(1, 1);
    ev = window_->pollEvents();
    EXPECT_TRUE(ev.resized);
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(90, 160)); // the drawable, again
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_TRUE(window_->pollEvents().quit);
}

// The window resized to 900x500 during a scene: the view is fitted afresh within the bounds, 3:4
// (375x500 with bars of 262 and 263 pixels), the scene hears that its visible area changed (the
// design area cropped to 360x480) so it can lay itself out for it, and a click at the view's
// top-left corner lands on that area's corner. Back to 540x960: the whole 9:16 area again.
TEST_F(WindowInput, AResizeDuringASceneRefitsTheViewAndTellsTheScene) {
    WindowConfig wc;
    wc.offscreen = true;
    wc.size = {540, 960};
    wc.minViewAspect = 9.0f / 21.0f;
    wc.maxViewAspect = 3.0f / 4.0f;
    std::unique_ptr<Window> window = Window::create(wc);
    ASSERT_NE(window, nullptr);
    Director* d = Director::getInstance();
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
    RefPtr<Scene> first = Scene::create();
    d->runWithScene(first);
    ASSERT_EQ(d->getVisibleSize(), Size(360, 640));
    int changes = 0;
    d->getEventDispatcher()->addCustomEventListener(Director::kViewChangedEvent,
                                                    [&](EventCustom*) { ++changes; });

    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    SDL_SetWindowSize(sdl, 900, 500);
    ASSERT_TRUE(window->pollEvents().resized);
    ASSERT_EQ(window->getDrawableSize(), Size(900, 500)) << "the offscreen driver resized";
    EXPECT_EQ(window->getViewRect().origin, Vec2(262, 0));
    EXPECT_EQ(window->getViewRect().size, Size(375, 500));
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(d->getVisibleSize().height, 480, 1e-3);
    EXPECT_NEAR(d->getVisibleOrigin().y, 80, 1e-3);
    push(mouse(SDL_MOUSEBUTTONDOWN, 262, 0));
    push(mouse(SDL_MOUSEBUTTONUP, 262, 0));
    window->pollEvents();
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_NEAR(seen_[0].at.x, 0, 0.01);
    EXPECT_NEAR(seen_[0].at.y, 560, 1.0) << "the top of the visible area";

    SDL_SetWindowSize(sdl, 540, 960);
    window->pollEvents();
    EXPECT_EQ(window->getViewRect().size, Size(540, 960));
    EXPECT_EQ(d->getVisibleSize(), Size(360, 640));
    EXPECT_EQ(changes, 2);
}

// A landscape surface with the view held to 1:2: a 50×100 view centred in 200×100, bars of 75
// pixels each side. Touches that begin on a bar are ignored (and so are their moves and lifts);
// one that began in the view and strays onto a bar is delivered at the view's edge.
TEST_F(WindowInput, TouchesOnTheBarsAreIgnoredAndStraysAreHeldToTheView) {
    WindowConfig wc;
    wc.offscreen = true;
    wc.size = {200, 100};
    wc.maxViewAspect = 0.5f;
    std::unique_ptr<Window> wide = Window::create(wc);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getViewRect().origin, Vec2(75, 0));
    EXPECT_EQ(wide->getViewRect().size, Size(50, 100));
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getFrameSize(), Size(50, 100));
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder); // 0.16 px per point

    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 50));      // left bar
    push(mouse(SDL_MOUSEMOTION, 100, 50));         // no touch held
    push(mouse(SDL_MOUSEBUTTONUP, 100, 50));       // ignored too
    push(finger(SDL_FINGERDOWN, 7, 0.99f, 0.5f));  // right bar
    push(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));     // its lift
    push(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));     // the view's centre
    push(mouse(SDL_MOUSEMOTION, 190, 50));         // onto the right bar
    push(mouse(SDL_MOUSEBUTTONUP, 5, 100));        // lifted over the left bar, bottom
    push(finger(SDL_FINGERDOWN, 8, 0.375f, 0.0f)); // the view's top-left corner
    wide->pollEvents();
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[0].phase, 'b');
    EXPECT_NEAR(seen_[0].at.x, 180, 0.01);
    EXPECT_NEAR(seen_[0].at.y, 320, 0.01);
    EXPECT_EQ(seen_[1].phase, 'm');
    EXPECT_NEAR(seen_[1].at.x, 180 + 25 / (100 / 640.0f), 0.01); // the view's right edge
    EXPECT_EQ(seen_[2].phase, 'e');
    EXPECT_NEAR(seen_[2].at.x, 180 - 25 / (100 / 640.0f), 0.01); // its left edge
    EXPECT_NEAR(seen_[2].at.y, 0, 0.01);
    EXPECT_EQ(seen_[3].phase, 'b');
    EXPECT_EQ(seen_[3].id, 1);
    EXPECT_NEAR(seen_[3].at.y, 640, 0.01);
    wide.reset();
}

} // namespace

namespace {

TEST_F(WindowInput, ClipboardTakesTextWhileAWindowIsUp) {
    ASSERT_TRUE(orb::setClipboardText("BEAT THIS: I scored 42 on #VELTRANIX \n"));
    char* back = SDL_GetClipboardText();
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, "BEAT THIS: I scored 42 on #VELTRANIX \n");
    SDL_free(back);
}

} // namespace
