// The menu's demo: it starts after 20 s of a menu with no input (any input restarts the wait),
// shows a blinking "DEMO"; each kind of input ends it at once and goes no further; its game's end
// brings the menu back without the end panel; nothing it does reaches the services or changes
// the saved values (in memory too, once it is over), and the menu after it reads the player's
// own best; its sound follows the player's setting. Through the real executable: a fresh profile
// keeps every file byte for byte through a demo that scored, died and spent stars, and an
// offscreen screenshot pair shows the demo after 20 s and the menu again after a tap.
#include "app/InputLog.h"
#include "app/KivDemo.h"
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "game/GameFixture.h"
#include "support/ScratchDir.h"

#include "platform/internal/PadMapper.h"
#include "render/Image.h"
#include "render/Label.h"
#include "scene/EventDispatcher.h"
#include "ui/KivPanel.h"
#include "ui/MISpriteSimple.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace gametest {
namespace {

namespace fs = std::filesystem;

orb::EventDispatcher* events() { return orb::Director::getInstance()->getEventDispatcher(); }
orb::Scene* running() { return orb::Director::getInstance()->getRunningScene(); }

class DemoTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        KivIntro::initAll(); // what the intro loads before the first menu
    }

    KivMenuMain* startMenu() {
        auto scene = KivMenuMain::createScene(setup);
        EXPECT_TRUE(scene);
        runOnly(scene.get());
        orb::stepFrames(1);
        return KivMenuMain::fromScene(scene.get());
    }

    // Steps until a demo runs (at most `limitSec`); the steps that took, or -1.
    static int stepsUntilDemo(double limitSec = 21) {
        for (int i = 1; i <= int(limitSec * 60); ++i) {
            orb::stepFrames(1);
            if (KivDemo::fromScene(running())) return i;
        }
        return -1;
    }

    static orb::Vec2 worldOf(const orb::Node* n) {
        return n->getParent()->convertToWorldSpace(n->getPosition());
    }

    static orb::Label* demoLabel(KivDemo* demo) {
        for (orb::Node* c : demo->getChildren())
            if (auto* l = dynamic_cast<orb::Label*>(c); l && l->getString() == "DEMO") return l;
        return nullptr;
    }
};

// Twenty seconds of a menu left alone bring the demo, not a step earlier; a touch or a key on the
// menu starts the wait again. The demo shows "DEMO", blinking.
TEST_F(DemoTest, StartsAfterTwentySecondsOfAMenuWithNoInput) {
    startMenu();
    const int idleSteps = int(KivDemo::kIdleSec * 60);
    const int first = stepsUntilDemo();
    ASSERT_GT(first, 0) << "no demo after 21 s";
    EXPECT_NEAR(first + 1, idleSteps, 2) << "steps of the menu before the demo";

    KivDemo* demo = KivDemo::fromScene(running());
    orb::Label* label = demoLabel(demo);
    ASSERT_NE(label, nullptr) << "no \"DEMO\" label";
    int shown = 0, hidden = 0;
    for (int i = 0; i < 120; ++i) {
        orb::stepFrames(1);
        (label->isVisible() ? shown : hidden) += 1;
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20) << "the label does not blink";

    const std::function<void()> inputs[] = {
        [] {
            orb::touchBegan({300, 100}, 1);
            orb::touchEnded({300, 100}, 1);
        },
        [] {
            events()->dispatchKey(orb::KeyCode::A, true); // a key with no use on the menu
            events()->dispatchKey(orb::KeyCode::A, false);
        },
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(&input == &inputs[0] ? "touch" : "key");
        startMenu();
        orb::stepSeconds(15);
        input();
        orb::stepSeconds(10);
        EXPECT_EQ(KivDemo::fromScene(running()), nullptr) << "input on the menu did not count";
        EXPECT_GT(stepsUntilDemo(11), 0);
    }
}

// Every kind of input ends a demo before the next step, back to a menu, and goes no further: a
// tap on the play button, a click there, Enter, the pad's A (Enter) and a pad button with no
// meaning start no game and no pause, and the menu stays.
TEST_F(DemoTest, AnyInputEndsItAtOnceAndGoesNoFurther) {
    orb::PadMapper pad([](orb::KeyCode key, bool pressed) { events()->dispatchKey(key, pressed); });
    struct Case {
        const char* name;
        std::function<void(orb::Vec2 play)> input;
    };
    const Case cases[] = {
        {"touch",
         [](orb::Vec2 p) {
             orb::touchBegan(p, 3);
             orb::touchEnded(p, 3);
         }},
        // The window hands a mouse's left button over as touch 0.
        {"click",
         [](orb::Vec2 p) {
             orb::touchBegan(p, 0);
             orb::touchEnded(p, 0);
         }},
        {"key",
         [](orb::Vec2) {
             events()->dispatchKey(orb::KeyCode::Enter, true);
             events()->dispatchKey(orb::KeyCode::Enter, false);
         }},
        {"gamepad A",
         [&pad](orb::Vec2) {
             pad.button(0, orb::PadMapper::Button::A, true);
             pad.button(0, orb::PadMapper::Button::A, false);
         }},
        {"gamepad button with no meaning",
         [&pad](orb::Vec2) {
             pad.button(0, orb::PadMapper::Button::Other, true);
             pad.button(0, orb::PadMapper::Button::Other, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KivMenuMain* menu = startMenu();
        ASSERT_NE(menu, nullptr);
        const orb::Vec2 play = worldOf(menu->playButton);
        ASSERT_GT(stepsUntilDemo(), 0);
        orb::stepSeconds(1);
        KivGameScene* demoGame = KivGameScene::fromScene(running());
        ASSERT_NE(demoGame, nullptr);
        const size_t callsBefore = services->calls.size();

        c.input(play);
        EXPECT_TRUE(KivDemo::fromScene(running())->isEnding()) << "not ended by the input";
        EXPECT_FALSE(demoGame->isPaused()) << "the input reached the demo game";
        orb::stepFrames(1);
        KivMenuMain* back = KivMenuMain::fromScene(running());
        ASSERT_NE(back, nullptr) << "no menu in the next step";
        EXPECT_GT(services->calls.size(), callsBefore) << "the menu's own calls were dropped";

        orb::stepSeconds(2); // well past a button's delay
        EXPECT_EQ(KivMenuMain::fromScene(running()), back) << "the input went on to the menu";
        EXPECT_EQ(KivPanel::topOf(running()), nullptr) << "a panel opened";
    }
}

// A demo game played to its end: the end panel is never seen, the menu comes in the next step;
// no service call is made while it runs; the saved values are the player's again (best, stars)
// and the menu built after it submits the player's own best.
TEST_F(DemoTest, ItsEndBringsTheMenuWithoutPanelAndLeavesNoTrace) {
    auto& saved = Kiv::GD::Shared::getInstance()->getSaved();
    saved.set("SCORE", orb::Value(3));
    saved.set("CNT_STARS", orb::Value(2));
    const std::string gdBefore = orbtest::readFile(saved.filePath());
    startMenu();
    ASSERT_GT(stepsUntilDemo(), 0);
    services->calls.clear();
    KivGameScene* demo = KivGameScene::fromScene(running());
    ASSERT_NE(demo, nullptr);
    EventSpy spy;
    demo->getGame()->attach(&spy);

    int steps = 0;
    bool ended = false;
    size_t callsWhilePlaying = 0;
    for (; steps < 240 * 60 && !ended; ++steps) {
        orb::stepFrames(1);
        ended = spy.count(GameEvent::GameEnd) > 0;
        // The menu that follows is built in the step of the end, and talks to the services.
        if (!KivDemo::fromScene(running())->isEnding()) callsWhilePlaying = services->calls.size();
        if (demo->getUI()->endMenu.built) {
            EXPECT_FALSE(demo->getUI()->isVisible()) << "the end panel shows, step " << steps;
        }
    }
    ASSERT_TRUE(ended) << "the demo game never ended";
    // Each hit is heard once by the observers after the demo, the last one included.
    EXPECT_EQ(spy.count(GameEvent::HeroKilled), spy.count(GameEvent::HeroHit));
    EXPECT_GE(spy.count(GameEvent::HeroRevive), 2) << "the stars were not spent";
    EXPECT_GT(demo->getUI()->score.total, 3) << "the demo did not beat the best it saw";
    ASSERT_EQ(callsWhilePlaying, 0u) << describeServiceCall(services->calls.front());

    orb::stepFrames(1);
    ASSERT_NE(KivMenuMain::fromScene(running()), nullptr) << "no menu in the step after the end";
    EXPECT_EQ(saved.get("SCORE").asInt(), 3);
    EXPECT_EQ(saved.get("CNT_STARS").asInt(), 2);
    EXPECT_FALSE(saved.writesHeld());
    EXPECT_EQ(orbtest::readFile(saved.filePath()), gdBefore);
    bool submitted = false;
    for (const auto& call : services->calls)
        submitted =
            submitted || describeServiceCall(call) == "GooglePlay.lb_submitScore(\"ldb1\", 3)";
    EXPECT_TRUE(submitted) << "the menu after the demo did not submit the player's best";
}

// The demo's sound follows the player's setting: the game's music and effects with sound on,
// nothing at all with it off.
TEST_F(DemoTest, SoundFollowsThePlayersSetting) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        // The row before's demo ends first: its end puts the saved data back as it found it.
        startMenu();
        Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", orb::Value(on));
        startMenu();
        ASSERT_GT(stepsUntilDemo(), 0);
        const size_t before = audio().size();
        orb::stepSeconds(8);
        int plays = 0;
        for (size_t i = before; i < audio().size(); ++i)
            plays += audio()[i].op == orb::AudioRequest::Op::Play;
        EXPECT_EQ(plays > 0, on) << plays << " sounds played";
    }
}

// --- through the executable --------------------------------------------------------------

// Runs the game with HOME at `home` (no --data-dir) and returns its report (null on failure).
nlohmann::json launch(const fs::path& home, const std::string& args) {
    static int n = 0;
    const fs::path out = home.parent_path() / ("launch-" + std::to_string(++n));
    const std::string cmd = "env -u XDG_DATA_HOME HOME='" + home.string() + "' " + VELTRANIX_EXE +
                            " --quiet " + args + " --report '" + out.string() + ".json' 2>'" +
                            out.string() + ".err' >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n"
                                           << orbtest::readFile(out.string() + ".err");
    return nlohmann::json::parse(orbtest::readFile(out.string() + ".json"), nullptr, false);
}

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = orbtest::readFile(e.path());
    return out;
}

int countEvents(const nlohmann::json& report, const std::string& name) {
    int n = 0;
    for (const auto& e : report["events"])
        n += e["event"] == name;
    return n;
}

// A player's profile with every kept file and two stars; then a launch that only idles on the
// menu plays demos that score, die and revive, and every file stays byte for byte.
TEST(DemoLaunch, SavesNothingInAFreshProfile) {
    const fs::path root = orbtest::freshScratchDir("demo-launch", "saves");
    const fs::path home = root / "home";
    fs::create_directories(home);
    const fs::path data = home / ".local/share/veltranix";
    // Scores, an achievement (level 3), settings and the best.
    launch(home, "--headless --autoplay dodge --level 2 --seed 2 --seconds 40");
    // Two stars, as a player who picked them up would have, and one who has steered only a
    // second in all (the steering hint still shows and counts).
    const auto edit = [&data](const std::string& name, const char* key, orb::Value value) {
        bool ok = false;
        orb::Value v = orb::FileUtils::valueFromPlist(orbtest::readFile(data / name), &ok);
        ASSERT_TRUE(ok) << name;
        v.asValueMap()[key] = value;
        const std::string text = orb::FileUtils::valueToPlist(v);
        ASSERT_TRUE(orbtest::writeFile(data / name, text));
        ASSERT_TRUE(orbtest::writeFile(data / (name + ".bak"), text));
    };
    edit("GD", "CNT_STARS", orb::Value(2));
    edit("SETTINGS", "STEERED_SEC", orb::Value(1.0));
    launch(home, "--headless --start menu --seconds 1"); // the game's own form of the files
    const auto before = filesIn(data);
    for (const char* name : {"GD", "SETTINGS", "SCORES", "ACHIEVEMENTS"})
        EXPECT_EQ(before.count(name), 1u) << name << " was never written";

    const nlohmann::json r = launch(home, "--headless --start menu --seed 5 --seconds 200");
    ASSERT_TRUE(r.is_object());
    bool demo = false;
    for (const auto& s : r["scenes"])
        demo = demo || s["name"] == "demo";
    EXPECT_TRUE(demo) << "no demo in 200 s of an idle menu";
    EXPECT_GT(countEvents(r, "ScoreChanged"), 0);
    EXPECT_GT(countEvents(r, "HeroKilled"), 0);
    EXPECT_GE(countEvents(r, "HeroRevive"), 2) << "the stars were not spent in memory";
    EXPECT_GT(countEvents(r, "StarCollected"), 0)
        << "the demo picked up no star: a seed whose demo does keeps that case covered";
    EXPECT_EQ(r["stars"], 2);
    EXPECT_EQ(r["games"], 0) << "a demo counted as the player's game";

    const auto after = filesIn(data);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, text] : before) {
        SCOPED_TRACE(name);
        ASSERT_EQ(after.count(name), 1u);
        EXPECT_TRUE(after.at(name) == text) << "changed by a demo";
    }
}

// Share of the pixels of `rect` (in image pixels, y down) brighter than `level` in every channel.
double brightShare(const orb::Image& img, int x0, int y0, int w, int h, int level) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
            n += p[0] > level && p[1] > level && p[2] > level;
        }
    return double(n) / double(w * h);
}

// A window-shaped offscreen run from the menu with no input shows the demo after 20 s (its
// "DEMO" where the menu's play button is not); the same run with a tap in the demo shows the
// menu again, its play button back.
TEST(DemoLaunch, ScreenshotsShowTheDemoAfterTwentySecondsAndTheMenuAfterATap) {
    const fs::path root = orbtest::freshScratchDir("demo-launch", "shots");
    const fs::path home = root / "home";
    fs::create_directories(home);
    const fs::path demoShot = root / "demo.png", menuShot = root / "menu.png";
    const std::string common = "--offscreen --size 270x480 --seed 5 ";
    // 20.5 s: "DEMO" shows in the first half of each blink.
    launch(home, common + "--start menu --seconds 20.6 --screenshot '" + demoShot.string() + "'");

    Kiv::Run::InputLog log;
    log.seed = 5;
    log.frames = 1290;
    log.start = Kiv::Run::Start::Menu;
    const orb::Vec2 tap{300, 100};
    log.events = {{1260, Kiv::Run::InputEvent::Kind::TouchBegan, 1, tap},
                  {1262, Kiv::Run::InputEvent::Kind::TouchEnded, 1, tap}};
    const fs::path rec = root / "tap.txt";
    ASSERT_TRUE(orbtest::writeFile(rec, Kiv::Run::writeInputLog(log)));
    const nlohmann::json r = launch(home, common + "--replay '" + rec.string() +
                                              "' --screenshot '" + menuShot.string() + "'");
    ASSERT_TRUE(r.is_object());
    const auto& scenes = r["scenes"];
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[scenes.size() - 2]["name"], "demo");
    EXPECT_EQ(scenes.back()["name"], "menu");
    EXPECT_EQ(scenes.back()["frame"], 1260) << "the menu is not back in the step of the tap";

    orb::Image demo, menu;
    ASSERT_TRUE(demo.loadFromFile(demoShot.string()));
    ASSERT_TRUE(menu.loadFromFile(menuShot.string()));
    ASSERT_EQ(demo.width, 270);
    ASSERT_EQ(menu.width, 270);
    // A small phone's shape, 270 x 480 pixels (0.75 of the design's points). "DEMO": white
    // letters 30 pixels high, centred at a fifth of the height from the bottom.
    const int labelX = 97, labelY = 480 - 96 - 15, labelW = 75, labelH = 30;
    EXPECT_GT(brightShare(demo, labelX, labelY, labelW, labelH, 200), 0.08) << "no DEMO";
    EXPECT_LT(brightShare(menu, labelX, labelY, labelW, labelH, 200), 0.02) << "DEMO stays";
    // The play button: a light triangle in a ring, a little below the middle.
    const int playX = 105, playY = 285, playW = 60, playH = 60;
    EXPECT_GT(brightShare(menu, playX, playY, playW, playH, 150), 0.05) << "no play button";
    EXPECT_LT(brightShare(demo, playX, playY, playW, playH, 150), 0.02) << "the menu shows";
}

} // namespace
} // namespace gametest
