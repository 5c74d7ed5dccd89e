// The pause of a running game: a game paused for 10 s and resumed reaches the state of one never
// paused (slow motion included); the countdown holds the game for exactly 1.5 s at normal speed
// whatever the slow motion; P, the Pause key and the window losing focus pause; an ended game
// does not; the overlay's own animation runs while the game stands; the keyboard focus drives
// its buttons; a paused picture that stands still rests; and a recording with pauses replays to
// the same report.
#include "app/InputLog.h"
#include "app/RunDriver.h"
#include "boss/KivBoss.h"
#include "core/KivHero.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "platform/internal/PadMapper.h"
#include "render/Label.h"
#include "scene/Action.h"
#include "scene/EventDispatcher.h"
#include "ui/KivPanel.h"
#include "ui/KivPauseUI.h"
#include "ui/MISprite.h"
#include "ui/MenuFocus.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace gametest {
namespace {

orb::EventDispatcher* events() { return orb::Director::getInstance()->getEventDispatcher(); }

void tapKey(orb::KeyCode key) {
    events()->dispatchKey(key, true);
    events()->dispatchKey(key, false);
}

// What must come out the same whether or not the game was paused.
struct GameState {
    float score = 0;
    double angleDeg = 0;
    int stage = 0;
    size_t events = 0;
    float timeScale = 0;
    long nextDraw = 0; // the random stream's position
    bool operator==(const GameState&) const = default;
};

void PrintTo(const GameState& s, std::ostream* os) {
    *os << "score " << s.score << ", angle " << s.angleDeg << ", stage " << s.stage << ", "
        << s.events << " events, time scale " << s.timeScale << ", next draw " << s.nextDraw;
}

class PauseTest : public GameTest {
protected:
    void start() {
        Kiv::Textures::initAndPreload(); // the overlay's resume image
        scene = startGame();
        ASSERT_NE(scene, nullptr);
        spy.events.clear();
        scene->getGame()->attach(&spy);
        orb::stepFrames(1);
    }
    GameState state() {
        GameState s;
        s.score = scene->getUI()->score.total;
        s.angleDeg = scene->getGame()->getHero()->getOrbitAngleDeg();
        s.stage = scene->getGame()->getBoss()->getStage();
        s.events = spy.events.size();
        s.timeScale = orb::Director::getInstance()->getScheduler()->getTimeScale();
        s.nextDraw = lrand48();
        return s;
    }
    double angle() const { return scene->getGame()->getHero()->getOrbitAngleDeg(); }

    KivGameScene* scene = nullptr;
    EventSpy spy;
};

// Same seed, same input; one game stops for 10 s in the middle (during a slow motion) and
// counts down, the other never stops. Afterwards both stand exactly alike.
TEST_F(PauseTest, PausedForTenSecondsThenResumedPlaysLikeNeverPaused) {
    GameState want, got;
    for (bool withPause : {false, true}) {
        SCOPED_TRACE(withPause ? "paused" : "never paused");
        SetUp(); // a fresh director, data folder and seed for each game
        start();
        scene->getGame()->getBoss()->pause(); // no attack ends the game before the pause
        events()->dispatchKey(orb::KeyCode::RightArrow, true);
        orb::stepFrames(150);
        scene->getGame()->onNotify(GameEvent::SlowMotionCollected, json98::Json(0));
        orb::stepFrames(100); // inside the slow motion's ramp and hold
        if (withPause) {
            tapKey(orb::KeyCode::P);
            ASSERT_TRUE(scene->isPaused());
            orb::stepFrames(600);
            tapKey(orb::KeyCode::P);
            orb::stepFrames(90); // the countdown
        }
        orb::stepFrames(300);
        (withPause ? got : want) = state();
        events()->dispatchKey(orb::KeyCode::RightArrow, false);
        TearDown();
    }
    EXPECT_EQ(got, want);
    SetUp(); // the fixture tears down once more
}

TEST_F(PauseTest, CountdownHoldsTheGameForOneAndAHalfSecondsAtNormalSpeed) {
    for (float slow : {1.0f, 0.65f}) {
        SCOPED_TRACE(slow);
        SetUp();
        start();
        events()->dispatchKey(orb::KeyCode::RightArrow, true);
        orb::stepFrames(120); // blinked in and flying
        orb::Director::getInstance()->getScheduler()->setTimeScale(slow);
        orb::stepFrames(1);
        tapKey(orb::KeyCode::Pause);
        orb::stepFrames(30);
        const double frozenAt = angle();
        tapKey(orb::KeyCode::P);
        KivPauseUI* overlay = scene->getPauseUI();
        ASSERT_TRUE(overlay->isCountingDown());
        for (int step = 0; step < 90; ++step) {
            // 3 for the first 0.5 s, then 2, then 1.
            EXPECT_EQ(overlay->getCountdownFigure(), 3 - step / 30) << "step " << step;
            orb::stepFrames(1);
            ASSERT_EQ(angle(), frozenAt) << "the ship moved in countdown step " << step;
        }
        EXPECT_TRUE(scene->isPaused());
        orb::stepFrames(1);
        EXPECT_FALSE(scene->isPaused());
        EXPECT_NE(angle(), frozenAt) << "the game goes on in the step after 1.5 s";
        EXPECT_FALSE(overlay->isShown());
        EXPECT_EQ(orb::Director::getInstance()->getScheduler()->getTimeScale(), slow)
            << "the slow motion comes back as it was";
        events()->dispatchKey(orb::KeyCode::RightArrow, false);
        TearDown();
    }
    SetUp();
}

// Input that changes while the game stands: an arrow, a finger or a pad direction put down
// during the pause or the countdown steers from the countdown's last step on, and an arrow let
// go during the pause stops the ship there, though the frozen game heard none of it.
TEST_F(PauseTest, InputHeldThroughTheCountdownSteersFromItsFirstStep) {
    using S = KivHero::State;
    const struct Row {
        const char* name;
        bool heldBefore; // the right arrow held when the pause came
        std::function<void(orb::PadMapper&)> duringPause;
        S after;
    } rows[] = {
        {"an arrow", false,
         [](orb::PadMapper&) { events()->dispatchKey(orb::KeyCode::RightArrow, true); }, S::Right},
        {"a finger", false,
         [](orb::PadMapper&) {
             events()->dispatchTouchBegan(3, {40, 300});
         },
         S::Left},
        {"a pad direction", false,
         [](orb::PadMapper& pad) { pad.axis(0, orb::PadMapper::Axis::LeftX, -30000); }, S::Left},
        {"an arrow let go", true,
         [](orb::PadMapper&) { events()->dispatchKey(orb::KeyCode::RightArrow, false); }, S::Stop},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        start();
        orb::PadMapper pad(
            [](orb::KeyCode key, bool pressed) { events()->dispatchKey(key, pressed); });
        if (row.heldBefore) events()->dispatchKey(orb::KeyCode::RightArrow, true);
        orb::stepFrames(100); // blinked in
        tapKey(orb::KeyCode::P);
        orb::stepFrames(10);
        tapKey(orb::KeyCode::P); // the countdown; what is put down now is held at its end
        orb::stepFrames(10);
        row.duringPause(pad);
        KivHero* hero = scene->getGame()->getHero();
        orb::stepFrames(80);
        ASSERT_TRUE(scene->isPaused());
        const double frozenAt = angle();
        const size_t eventsBefore = spy.events.size();
        orb::stepFrames(1);
        ASSERT_FALSE(scene->isPaused());
        EXPECT_EQ(hero->getState(), row.after);
        EXPECT_EQ(angle() != frozenAt, row.after != S::Stop) << "moves in the first step";
        const bool announced =
            std::any_of(spy.events.begin() + long(eventsBefore), spy.events.end(), [&](auto& e) {
                return e.event ==
                       (row.after == S::Stop ? GameEvent::HeroStopped : GameEvent::HeroMoving);
            });
        EXPECT_TRUE(announced);
        TearDown();
    }
    SetUp();
}

TEST_F(PauseTest, WaysInAndOut) {
    start();
    KivPauseUI* overlay = scene->getPauseUI();
    EXPECT_FALSE(overlay->isShown());

    // The window losing focus pauses; getting it back does not resume.
    events()->dispatchFocus(false);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_TRUE(overlay->isShown());
    EXPECT_FALSE(overlay->isCountingDown());
    events()->dispatchFocus(true);
    orb::stepFrames(10);
    EXPECT_TRUE(scene->isPaused());

    // P resumes (the countdown), P during the countdown pauses again, focus loss too.
    tapKey(orb::KeyCode::P);
    EXPECT_TRUE(overlay->isCountingDown());
    orb::stepFrames(40);
    tapKey(orb::KeyCode::P);
    EXPECT_TRUE(scene->isPaused());
    EXPECT_FALSE(overlay->isCountingDown());
    tapKey(orb::KeyCode::P);
    orb::stepFrames(20);
    events()->dispatchFocus(false);
    EXPECT_FALSE(overlay->isCountingDown());

    // The overlay breathes while the game stands.
    ASSERT_NE(overlay->title, nullptr) << "the overlay font was not generated";
    const float before = overlay->title->getScale();
    orb::stepFrames(20);
    EXPECT_NE(overlay->title->getScale(), before);

    // The resume button, driven by the keyboard: the focus starts on it; Enter presses it and
    // the countdown starts once its press animation has played, 0.468 s of real time even in a
    // slow motion.
    orb::Director::getInstance()->getScheduler()->setTimeScale(0.5f);
    ASSERT_NE(overlay->resumeItem, nullptr);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->resumeItem);
    tapKey(orb::KeyCode::Enter);
    EXPECT_FALSE(overlay->isCountingDown());
    orb::stepSeconds(0.5);
    EXPECT_TRUE(overlay->isCountingDown());
    orb::stepSeconds(1.6);
    EXPECT_FALSE(scene->isPaused());
    orb::Director::getInstance()->getScheduler()->setTimeScale(1.0f);

    // An ended game has nothing to pause.
    scene->getUI()->gameOver = 1;
    tapKey(orb::KeyCode::P);
    events()->dispatchFocus(false);
    EXPECT_FALSE(scene->isPaused());
}

// The focus visits the overlay's buttons top to bottom, wrapping, and the arrows stop there
// (the paused game hears nothing of them).
// A paused game rests (a window sleeps) once nothing on screen moves: not while the title
// breathes, not during the countdown, not while anything on a settings panel over it moves, not
// while the game runs; a scene on its way to replace it does not rest either.
TEST_F(PauseTest, APausedGameRestsOnceItsPictureStandsStill) {
    start();
    orb::Director* d = orb::Director::getInstance();
    KivPauseUI* overlay = scene->getPauseUI();
    EXPECT_FALSE(d->isResting()) << "a running game";
    tapKey(orb::KeyCode::P);
    orb::stepFrames(1);
    EXPECT_FALSE(d->isResting()) << "the title breathes";
    int stillAfter = 0;
    while (!d->isResting() && stillAfter < 20 * 60) {
        orb::stepFrames(1);
        ++stillAfter;
    }
    ASSERT_TRUE(d->isResting()) << "never rests";
    EXPECT_NEAR(stillAfter / 60.0, KivPauseUI::kBreaths * 1.8, 0.1) << "rests after the breaths";
    const float scale = overlay->title->getScale();
    orb::stepSeconds(2);
    EXPECT_EQ(overlay->title->getScale(), scale) << "resting, yet it moved";

    // The settings panel opens still; a press on one of its buttons plays for a moment.
    overlay->showSettings();
    KivPanel* panel = KivPanel::topOf(orb::Director::getInstance()->getRunningScene());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(d->isResting()) << "the settings panel stands open";
    panel->runAction(orb::delayTime(0.3).get());
    EXPECT_FALSE(d->isResting()) << "something on the panel moves";
    orb::stepSeconds(0.5);
    EXPECT_TRUE(d->isResting());
    tapKey(orb::KeyCode::Back); // closes the panel
    orb::stepSeconds(1);
    EXPECT_TRUE(d->isResting());

    tapKey(orb::KeyCode::P);
    EXPECT_TRUE(overlay->isCountingDown());
    EXPECT_FALSE(d->isResting()) << "counting down";
    orb::stepSeconds(2);
    EXPECT_FALSE(scene->isPaused());
    EXPECT_FALSE(d->isResting()) << "the game runs again";

    tapKey(orb::KeyCode::P);
    orb::stepSeconds(8);
    ASSERT_TRUE(d->isResting());
    scene->gotoMenuMain();
    EXPECT_FALSE(d->isResting()) << "the menu is on its way";
}

TEST_F(PauseTest, OverlayFocusOrderIsTopToBottom) {
    start();
    tapKey(orb::KeyCode::P);
    KivPauseUI* overlay = scene->getPauseUI();
    ASSERT_NE(overlay->menuItem, nullptr);
    const std::vector<orb::MenuItem*> order = overlay->focus->orderedItems();
    EXPECT_EQ(order, (std::vector<orb::MenuItem*>{overlay->resumeItem, overlay->menuItem,
                                                  overlay->settingsItem}));
    tapKey(orb::KeyCode::DownArrow);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->menuItem);
    tapKey(orb::KeyCode::DownArrow);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->settingsItem);
    tapKey(orb::KeyCode::RightArrow);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->resumeItem) << "wraps";
    tapKey(orb::KeyCode::UpArrow);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->settingsItem);
    tapKey(orb::KeyCode::UpArrow);
    EXPECT_EQ(overlay->focus->getFocused(), overlay->menuItem);
    const orb::Rect frame = overlay->focus->getFrameRect();
    EXPECT_TRUE(frame.containsPoint(overlay->menuItem->getPosition()));
}

// A recording with P presses and a focus loss, replayed twice (the second time from the
// recording the first replay wrote), gives the same report, and the pauses are in it.
TEST_F(PauseTest, RecordingWithPausesReplaysToTheSameReport) {
    const std::string right = std::to_string(int(orb::KeyCode::RightArrow));
    const std::string p = std::to_string(int(orb::KeyCode::P));
    // The aim attack, pinned: this seed's ship outlives the whole run.
    const std::string text = "veltranix-input 3\nseed 11\nframes 900\nabilities Aim\n"
                             "5 key-down " +
                             right +
                             "\n"
                             "200 key-down " +
                             p + "\n201 key-up " + p +
                             "\n"
                             "400 key-down " +
                             p + "\n401 key-up " + p +
                             "\n"
                             "600 focus-lost 0\n640 focus-gained 0\n"
                             "700 key-down " +
                             p + "\nend\n";
    const std::string first = dataDir + "pauses.txt", again = dataDir + "again.txt";
    std::ofstream(first) << text;
    Kiv::Run::Options o;
    o.mode = Kiv::Run::Mode::Headless;
    o.dataDir = dataDir;
    o.assetsDir = ORB_TEST_ASSETS;
    o.quiet = true;
    o.replayPath = first;
    o.recordPath = again;
    const Kiv::Run::RunResult a = Kiv::Run::runGame(o);
    ASSERT_EQ(a.exitCode, 0) << a.error;
    o.replayPath = again;
    o.recordPath.clear();
    const Kiv::Run::RunResult b = Kiv::Run::runGame(o);
    ASSERT_EQ(b.exitCode, 0) << b.error;
    EXPECT_EQ(a.report, b.report);
    // 900 steps, of which 290 paused (200-489, the countdown included) and 190 (600-789):
    // 420 steps of game time.
    EXPECT_NE(a.report.find("\"gameTime\": 7.000000"), std::string::npos) << a.report.substr(0, 80);
    std::string recorded;
    std::ifstream in(again);
    recorded.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("600 focus-lost 0\n"), std::string::npos) << recorded;
}

} // namespace
} // namespace gametest
