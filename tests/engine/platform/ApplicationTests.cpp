// Application loop: fixed steps in every mode, the per-step callbacks, audio ticks, lifecycle
// handlers, launch failure, offscreen capture; and the SDL key mapping.
#include "support/Env.h"

#include "audio/AudioEngine.h"
#include "platform/Application.h"
#include "platform/internal/Keys.h"
#include "render/DrawNode.h"
#include "render/Image.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/MotionStreak.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "render/internal/FontAtlas.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

using namespace orb;

namespace {

// A test application whose launch runs a scene with one full-screen colour layer.
class TestApp : public Application {
public:
    // Returned by launch after the scene is already running. With false, run() returns 1 and takes
    // no step, as FailedLaunchEndsAtOnce expects.
    bool launchResult = true;
    int launches = 0, backgrounds = 0, foregrounds = 0;
    // Called once the scene has been handed to the Director, so a test can reach it through
    // getRunningScene() and add nodes before the first step. Left empty, it is skipped.
    std::function<void()> onLaunch;

    // Builds the same small scene in every test: a 360x640 design area under one opaque layer. The
    // capture tests compare pixels with this layer's colour, 0, 128, 255, so changing it here
    // means changing their expected values too.
    bool launch() override {
        ++launches;
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
        RefPtr<Scene> s = Scene::create();
        s->addChild(LayerColor::create({0, 128, 255, 255}));
        d->runWithScene(s);
        if (onLaunch) onLaunch();
        return launchResult;
    }
    void didEnterBackground() override { ++backgrounds; }
    void willEnterForeground() override { ++foregrounds; }
};

// The Director is one shared instance, so it is reset on both sides of each test. The tests
// compare its total frames and total time with exact figures, which leftovers from an earlier run
// would shift.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
};

TEST_F(AppTest, HeadlessRunsExactlyMaxFramesOfFixedSteps) {
    TestApp app;
    std::vector<uint64_t> before, after;
    uint32_t quadsDrawn = 0;
    RunConfig cfg{.mode = RunMode::Headless,
                  .windowSize = {720, 1280},
                  .maxFrames = 90,
                  .beforeStep = [&](uint64_t i) { before.push_back(i); },
                  .afterStep =
                      [&](uint64_t i) {
                          after.push_back(i);
                          // Read inside the callback because the renderer exists only during the
                          // run; getRenderer() is null once run() has returned. Each step
                          // overwrites the value, so the last step's count is what remains.
                          quadsDrawn =
                              Application::getInstance()->getRenderer()->getLastFrameStats().quads;
                      }};
    EXPECT_EQ(app.run(cfg), 0);
    EXPECT_EQ(app.launches, 1);
    ASSERT_EQ(before.size(), 90u);
    ASSERT_EQ(after.size(), 90u);
    EXPECT_EQ(before.front(), 0u);
    // Step indices start at 0, so the 90th and last step has index 89.
    EXPECT_EQ(after.back(), 89u);
    EXPECT_EQ(app.getStepCount(), 90u);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 90u);
    // 90 steps of 1/60 s make 1.5 s of game time, however long the run really took.
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 1.5, 1e-6);
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(720, 1280));
    EXPECT_EQ(quadsDrawn, 1u);             // the layer quad was drawn after the step before
    EXPECT_EQ(app.getRenderer(), nullptr); // gone after the run
}

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Headless draws are counted, never executed: after a run over every node kind no texture has
// met a GL backend (a backend names each texture it binds), yet every kind queued its geometry.
TEST_F(AppTest, HeadlessCountsEveryNodeKindWithoutTouchingGL) {
    // One white pixel shared by the sprite, the particles and the streak. It is created outside
    // the run and held here, so its backend state can still be read after the renderer is gone.
    const uint8_t px[4] = {255, 255, 255, 255};
    RefPtr<Texture> tex = Texture::createWithPixels(1, 1, px);
    RefPtr<Label> label;
    uint32_t quads = 0, triangles = 0;
    TestApp app;
    app.onLaunch = [&] {
        Scene* s = Director::getInstance()->getRunningScene();
        s->addChild(LayerGradient::create({10, 20, 30, 255}, {40, 50, 60, 255}));
        RefPtr<Sprite> sprite = Sprite::createWithTexture(tex.get());
        sprite->setBlendFunc(BlendFunc::ADDITIVE);
        s->addChild(sprite);
        label = Label::createWithTTF("HEADLESS", kFont, 20);
        // A failed ASSERT inside a lambda returns from the lambda alone: the later nodes would be
        // missing, but launch would still return true and the run would go on.
        ASSERT_TRUE(label);
        s->addChild(label);
        RefPtr<ParticleSystem> ps = ParticleSystem::create();
        ps->setTotalParticles(10);
        // A life of 5 s is ten times the length of the run, 30 steps or 0.5 s.
        ps->setLife(5);
        ps->setStartSize(4);
        ps->setTexture(tex.get());
        s->addChild(ps);
        RefPtr<MotionStreak> streak = MotionStreak::create(0.5f, 1, 4, Color3B::WHITE, tex.get());
        // A streak draws the trail of its own movement, so it has to travel to have geometry: 100
        // points in 1 s, about 50 by the last step.
        streak->runAction(moveBy(1.0f, {100, 0}));
        s->addChild(streak);
        RefPtr<DrawNode> d = DrawNode::create();
        const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
        d->drawPolygon(tri, 3, Color4F{1, 0, 0, 1}, 1, Color4F{0, 1, 0, 1});
        s->addChild(d);
    };
    RunConfig cfg{.mode = RunMode::Headless, .maxFrames = 30};
    // Both counts are replaced at each step, so the checks below see the last frame's figures and
    // not a sum over the run.
    cfg.afterStep = [&](uint64_t) {
        const RenderStats& st = Application::getInstance()->getRenderer()->getLastFrameStats();
        quads = st.quads;
        triangles = st.triangles;
    };
    EXPECT_EQ(app.run(cfg), 0);
    // Layer 1 + sprite 1 + 8 glyphs + 10 particles, plus streak and polygon triangles.
    EXPECT_GE(quads, 20u);
    // A quad is two triangles. With 20 quads the count has to be at least 41, so quads alone at
    // two triangles each are not enough to pass.
    EXPECT_GT(triangles, quads * 2);
    EXPECT_EQ(tex->backendState().handle, 0u);
    EXPECT_EQ(tex->backendState().generation, 0u);
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The atlas is looked up by pixel size, the label's 20 times the content scale. Rounding to
    // nearest matters because a product such as 29.9999 must ask for 30, where a plain cast would
    // give 29.
    auto atlas = FontAtlas::get(kFont, int(std::lround(20 * scale)));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->texture()->backendState().handle, 0u) << "glyphs rasterised on the CPU only";
}

TEST_F(AppTest, DirectorEndStopsTheLoop) {
    TestApp app;
    // The limit is only a backstop: if end() failed to stop the loop, the step count would come
    // out as 1000 and the check would fail instead of the test hanging.
    RunConfig cfg{.mode = RunMode::Headless, .maxFrames = 1000};
    cfg.afterStep = [](uint64_t i) {
        // Index 9 is the tenth step. That step has already been counted when the callback runs, so
        // the total is 10.
        if (i == 9) Director::getInstance()->end();
    };
    EXPECT_EQ(app.run(cfg), 0);
    EXPECT_EQ(app.getStepCount(), 10u);
}

TEST_F(AppTest, FailedLaunchEndsAtOnce) {
    TestApp app;
    app.launchResult = false;
    EXPECT_EQ(app.run(RunConfig{.mode = RunMode::Headless, .maxFrames = 5}), 1);
    EXPECT_EQ(app.getStepCount(), 0u);
}

TEST_F(AppTest, BackgroundStopsStepsAndForegroundResumes) {
    TestApp app;
    RunConfig cfg{.mode = RunMode::Headless, .maxFrames = 30};
    cfg.afterStep = [&](uint64_t i) {
        // The headless loop keeps stepping and calling back while in the background, which is how
        // the callback of step 19 gets to bring the app forward. Frames advance in steps 0 to 9
        // and 20 to 29, giving 20 frames out of 30 steps.
        if (i == 9) app.enterBackground();
        if (i == 19) app.enterForeground();
    };
    EXPECT_EQ(app.run(cfg), 0);
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    // Steps 10..19 happened while the Director was stopped: its frames did not advance.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 20u);
    // Repeated calls are ignored.
    app.enterForeground();
    EXPECT_EQ(app.foregrounds, 1);
}

// The window loop itself (SDL's offscreen driver stands in for a display): steps follow real
// time, focus loss stops them and calls the background handler, focus back resumes; every step
// is still a fixed 1/60 s of game time.
TEST_F(AppTest, WindowLoopPausesInTheBackgroundAndComesBack) {
    orbtest::useOffscreenVideo();
    // SDL_AddTimer needs the timer subsystem, so it is started before the run. A failure here
    // would otherwise show up as a loop that waits for a focus event that does not come.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    TestApp app;
    uint64_t framesAtBackground = 0;
    RunConfig cfg{.mode = RunMode::Window,
                  .windowSize = {90, 160},
                  .vsync = false,
                  .maxFrames = 12,
                  .realAudio = false};
    cfg.afterStep = [&](uint64_t i) {
        // Acts once, after the sixth step, which is why framesAtBackground is expected to be 6.
        if (i != 5) return;
        framesAtBackground = Director::getInstance()->getTotalFrames();
        SDL_Event lost{};
        lost.type = SDL_WINDOWEVENT;
        lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        // SDL copies the event into its queue, so a local variable is enough. The loop meets it at
        // a later poll, not during this callback.
        SDL_PushEvent(&lost);
        // Focus comes back a little later, from SDL's timer thread.
        SDL_AddTimer(
            150,
            [](Uint32, void*) -> Uint32 {
                // This runs on another thread, and the lambda captures nothing because SDL takes a
                // plain function pointer. It touches no test state and only pushes an event, which
                // SDL allows from any thread.
                SDL_Event back{};
                back.type = SDL_WINDOWEVENT;
                back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                SDL_PushEvent(&back);
                // Returning 0 cancels the timer, so focus comes back once.
                return 0;
            },
            nullptr);
    };
    ASSERT_EQ(app.run(cfg), 0) << "no offscreen GL context";
    EXPECT_EQ(app.backgrounds, 1);
    EXPECT_EQ(app.foregrounds, 1);
    // Unlike the headless run, the window loop takes no steps while paused, so steps and Director
    // frames agree at 12.
    EXPECT_EQ(app.getStepCount(), 12u);
    EXPECT_EQ(framesAtBackground, 6u);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 12u)
        << "no step was lost or added across the pause";
    // The game time is 12 / 60 = 0.2 s. The pause of about 150 ms must not be added to it or made
    // up by extra steps.
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 12.0 / 60.0, 1e-6);
}

// A scene at rest: the window neither steps nor draws until input, which wakes it for
// kWakeSteps steps whatever the scene says (so a focus moved by that input is drawn), after
// which it rests again; each rest is counted, and the run goes on where it was.
TEST_F(AppTest, WindowRestsUntilInputAndWakesForAFewSteps) {
    orbtest::useOffscreenVideo();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    TestApp app;
    bool rests = false;
    struct AtKey {
        uint64_t steps, draws, rests;
    };
    std::vector<AtKey> atKeys;
    const auto pushKeyLater = [](Uint32 ms) {
        SDL_AddTimer(
            ms,
            [](Uint32, void*) -> Uint32 {
                SDL_Event key{};
                key.type = SDL_KEYDOWN;
                key.key.keysym.sym = SDLK_a;
                SDL_PushEvent(&key);
                return 0;
            },
            nullptr);
    };
    app.onLaunch = [&] {
        Director* d = Director::getInstance();
        d->getRunningScene()->restsWhen = [&rests] { return rests; };
        auto keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [&](KeyCode, Event*) {
            const Application* a = Application::getInstance();
            atKeys.push_back({a->getStepCount(), a->getDrawCount(), a->getRestCount()});
            if (atKeys.size() == 1)
                pushKeyLater(1000); // still resting: it rests again after its wake
            else
                rests = false;
        };
        d->getEventDispatcher()->addEventListenerWithFixedPriority(keys.get(), 1);
    };
    uint64_t drawsAtRest = 0;
    RunConfig cfg{.mode = RunMode::Window,
                  .windowSize = {90, 160},
                  .vsync = false,
                  .maxFrames = 40,
                  .realAudio = false};
    cfg.afterStep = [&](uint64_t i) {
        if (i != 5) return;
        rests = true;
        drawsAtRest = Application::getInstance()->getDrawCount() + 1; // this step's frame
        pushKeyLater(300);
    };
    ASSERT_EQ(app.run(cfg), 0) << app.getStartError();
    ASSERT_EQ(atKeys.size(), 2u);
    EXPECT_EQ(atKeys[0].steps, 6u) << "stepped while resting";
    EXPECT_EQ(atKeys[0].draws, drawsAtRest) << "drew while resting";
    EXPECT_EQ(atKeys[0].rests, 1u);
    EXPECT_EQ(atKeys[1].steps, 6u + Application::kWakeSteps) << "the wake's steps";
    EXPECT_EQ(atKeys[1].rests, 2u);
    EXPECT_EQ(app.getStepCount(), 40u) << "the run went on after the rest";
    EXPECT_NEAR(Director::getInstance()->getTotalTime(), 40.0 / 60.0, 1e-6);

    // A run whose input comes from a program (a replay) may not rest: it would wait for ever.
    Director::getInstance()->reset();
    TestApp fed;
    fed.onLaunch = [] {
        Director::getInstance()->getRunningScene()->restsWhen = [] { return true; };
    };
    cfg.afterStep = {};
    cfg.mayRest = [] { return false; };
    cfg.maxFrames = 10;
    ASSERT_EQ(fed.run(cfg), 0) << fed.getStartError();
    EXPECT_EQ(fed.getStepCount(), 10u);
    EXPECT_EQ(fed.getRestCount(), 0u);
}

// Without vsync (a plain X server) nothing paces the loop but its own sleep: a frame is drawn
// only after a step, never again for the unchanged state.
TEST_F(AppTest, WindowLoopDrawsOnlyAfterSteps) {
    orbtest::useOffscreenVideo();
    TestApp app;
    uint64_t drawn = 0;
    RunConfig cfg{.mode = RunMode::Window,
                  .windowSize = {90, 160},
                  .vsync = false,
                  .maxFrames = 20,
                  .realAudio = false};
    cfg.afterStep = [&](uint64_t) {
        drawn = Application::getInstance()->getRenderer()->getFrameCount();
    };
    ASSERT_EQ(app.run(cfg), 0) << app.getStartError();
    EXPECT_EQ(app.getStepCount(), 20u);
    // The loop can go round many times between two steps. If each pass drew, the count would soon
    // pass 20; a draw tied to a step cannot exceed the number of steps.
    EXPECT_LE(drawn, 20u) << "frames drawn before the last step's draw";
}

// A window on a driver that shows nothing, which nobody asked for by name (the no-display
// fallback), is refused with one reason; launch never runs.
TEST_F(AppTest, WindowWithNoDisplayIsRefused) {
    orbtest::useOffscreenVideo();
    {
        TestApp warm; // video is up on the offscreen driver, as after a fallback
        ASSERT_EQ(warm.run(RunConfig{.mode = RunMode::Offscreen, .maxFrames = 1}), 0);
    }
    // Video is already running on the offscreen driver, so naming another driver now makes the
    // running one look unrequested. Override priority is needed because an SDL_VIDEODRIVER
    // environment variable beats hints of lower priority.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    TestApp app;
    const int rc = app.run(RunConfig{.mode = RunMode::Window, .maxFrames = 5, .realAudio = false});
    // Restored straight after the run, before any check, so later tests in the same process get
    // the offscreen driver again.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(app.launches, 0);
    EXPECT_EQ(app.getStepCount(), 0u);
    EXPECT_NE(app.getStartError().find("no display"), std::string::npos) << app.getStartError();
}

// A landscape surface keeps the view's aspect: the scene fills a centred 1:2 view and the rest
// is bars; the Director's frame is the view.
TEST_F(AppTest, OffscreenViewKeepsItsAspectWithBars) {
    orbtest::useOffscreenVideo();
    const std::string dir = std::string(ORB_TEST_TMP) + "/platform";
    std::filesystem::create_directories(dir);
    const std::string png = dir + "/bars.png";
    // Removes a picture left by an earlier run, which could otherwise satisfy the checks when this
    // run captures nothing.
    std::filesystem::remove(png);
    TestApp app;
    Size frame;
    // At height 100 an aspect of at most 0.5 gives a view 50 wide, which leaves (200 - 50) / 2 =
    // 75 pixels of red bar on each side.
    RunConfig cfg{.mode = RunMode::Offscreen,
                  .windowSize = {200, 100},
                  .maxViewAspect = 0.5f,
                  .barColor = {1, 0, 0, 1},
                  .maxFrames = 2,
                  .capturePath = png};
    cfg.afterStep = [&](uint64_t) { frame = Director::getInstance()->getFrameSize(); };
    ASSERT_EQ(app.run(cfg), 0) << app.getStartError();
    EXPECT_EQ(frame, Size(50, 100));
    Image img;
    ASSERT_TRUE(img.loadFromFile(png));
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 100);
    // The view covers columns 75 to 124. The probes at 74 and 75, and at 124 and 125, sit on
    // either side of each edge, so a view shifted or widened by a single pixel fails.
    const struct {
        int x, y;
        uint8_t r, g, b;
    } probes[] = {{10, 50, 255, 0, 0},   {74, 50, 255, 0, 0},    {75, 50, 0, 128, 255},
                  {100, 0, 0, 128, 255}, {124, 99, 0, 128, 255}, {125, 50, 255, 0, 0},
                  {199, 99, 255, 0, 0}};
    for (const auto& p : probes) {
        // Pixels are stored row by row, four bytes each: the probe at 75, 50 starts at byte (50 *
        // 200 + 75) * 4 = 40300.
        const uint8_t* c = &img.rgba[(size_t(p.y) * 200 + size_t(p.x)) * 4];
        EXPECT_NEAR(c[0], p.r, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c[1], p.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c[2], p.b, 2) << p.x << "," << p.y;
    }
}

TEST_F(AppTest, DefaultGLContextAttributes) {
    TestApp app;
    // Called directly, with no run and no window, then read back through the static getter.
    app.initGLContextAttrs();
    const GLContextAttrs a = Application::getGLContextAttrs();
    EXPECT_EQ(a.redBits, 8);
    EXPECT_EQ(a.greenBits, 8);
    EXPECT_EQ(a.blueBits, 8);
    EXPECT_EQ(a.alphaBits, 8);
    EXPECT_EQ(a.depthBits, 24);
    EXPECT_EQ(a.stencilBits, 8);
}

TEST_F(AppTest, AudioEngineIsTickedOncePerStep) {
    // A null backend with a 0.05 s one-shot: 3 frames of 1/60 s each end it.
    std::unique_ptr<AudioEngine> prev = setAudioEngine(createNullAudioEngine(0.05f));
    TestApp app;
    int id = kInvalidAudioId;
    app.onLaunch = [&] { id = getAudioEngine()->play2d("sounds/boom.ogg"); };
    // Both start as the opposite of what is expected, so a callback that did not run would fail
    // the test.
    AudioState afterTwo = AudioState::Stopped, afterFour = AudioState::Playing;
    RunConfig cfg{.mode = RunMode::Headless, .maxFrames = 4};
    cfg.afterStep = [&](uint64_t i) {
        // Two steps are 0.033 s, short of the 0.05 s sound; four are 0.067 s, past it. The third
        // step falls on the boundary itself, so it is not checked. Two ticks per step would
        // already have ended the sound by the first check.
        if (i == 1) afterTwo = getAudioEngine()->getState(id);
        if (i == 3) afterFour = getAudioEngine()->getState(id);
    };
    EXPECT_EQ(app.run(cfg), 0);
    EXPECT_EQ(afterTwo, AudioState::Playing);
    EXPECT_EQ(afterFour, AudioState::Stopped);
    // The checks above use EXPECT, which does not return, so a failure still reaches this line and
    // the previous engine is put back for later tests.
    setAudioEngine(std::move(prev));
}

TEST_F(AppTest, OffscreenRunDrawsAndCaptures) {
    orbtest::useOffscreenVideo();
    const std::string dir = std::string(ORB_TEST_TMP) + "/platform";
    std::filesystem::create_directories(dir);
    const std::string last = dir + "/last.png", mid = dir + "/mid.png";
    std::filesystem::remove(last);
    std::filesystem::remove(mid);
    TestApp app;
    RunConfig cfg{
        .mode = RunMode::Offscreen, .windowSize = {90, 160}, .maxFrames = 5, .capturePath = last};
    bool queued = false;
    cfg.afterStep = [&](uint64_t i) {
        // The result says only that the capture was accepted. The file itself is checked after the
        // run.
        if (i == 2) queued = Application::getInstance()->captureFrame(mid);
    };
    ASSERT_EQ(app.run(cfg), 0) << "no offscreen GL context (SDL offscreen driver + Mesa EGL)";
    EXPECT_TRUE(queued);
    for (const std::string& p : {last, mid}) {
        Image img;
        ASSERT_TRUE(img.loadFromFile(p)) << p;
        EXPECT_EQ(img.width, 90);
        EXPECT_EQ(img.height, 160);
        // The centre pixel, column 45 of row 80, in an image 90 pixels wide.
        const uint8_t* c = &img.rgba[(80 * 90 + 45) * 4];
        EXPECT_NEAR(c[0], 0, 2) << p;
        EXPECT_NEAR(c[1], 128, 2) << p;
        EXPECT_NEAR(c[2], 255, 2) << p;
    }
    // Headless cannot capture.
    Director::getInstance()->reset();
    TestApp headless;
    // Starts true so that the expected false has to come from captureFrame.
    bool captured = true;
    RunConfig h{.mode = RunMode::Headless, .maxFrames = 1};
    h.afterStep = [&](uint64_t) { captured = Application::getInstance()->captureFrame(mid); };
    EXPECT_EQ(headless.run(h), 0);
    EXPECT_FALSE(captured);
}

struct KeyCase {
    SDL_Keycode sdl;
    KeyCode key;
};

TEST(Keys, SdlKeysMapToEngineKeys) {
    // Several SDL keys may share one engine key: Escape and the Back key both give Back, and Shift
    // and Alt drop the side they are on. Print Screen stands for keys without a mapping, which
    // become Other and are not refused.
    const KeyCase table[] = {
        {SDLK_ESCAPE, KeyCode::Back},
        {SDLK_AC_BACK, KeyCode::Back},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_RETURN, KeyCode::Enter},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Num0},
        {SDLK_9, KeyCode::Num9},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F12, KeyCode::F12},
        {SDLK_LSHIFT, KeyCode::Shift},
        {SDLK_RALT, KeyCode::Alt},
        {SDLK_MENU, KeyCode::Menu},
        {SDLK_PRINTSCREEN, KeyCode::Other},
    };
    for (const KeyCase& c : table)
        EXPECT_EQ(keyCodeFromSdl(c.sdl), c.key) << c.sdl;
}

} // namespace
