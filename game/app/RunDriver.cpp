// RunDriver: folders, seed policy, input sources, event log, screenshot, recording and report.
//
// Step bookkeeping: `beforeStep(k)` is where step k's input is delivered (replay, autoplay);
// input arriving from the platform between steps is stamped with the step it precedes, so a
// replay that delivers it in beforeStep(k) reproduces the game exactly. The event log is
// re-attached whenever a new game scene starts (a replay press builds one).
#include "app/RunDriver.h"

#include "app/Autoplay.h"
#include "app/InputLog.h"
#include "app/KivApplication.h"
#include "app/OldSaves.h"
#include "app/RunPlan.h"
#include "boss/AbilityNames.h"
#include "core/GameSetup.h"
#include "core/KivHero.h"
#include "core/KivObserver.h"
#include "core/RunHooks.h"
#include "data/GD.h"

#include "base/Log.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#ifndef VELTRANIX_ASSET_DIR
#define VELTRANIX_ASSET_DIR "assets"
#endif

namespace Kiv::Run {
namespace {

constexpr const char* kTag = "RUN";
// The bars around the portrait view on a screen of another shape: darker than any of the game's
// backgrounds, so the view's edge shows.
constexpr orb::Color4F kBarColor{0.03f, 0.03f, 0.04f, 1.0f};

// --- JSON text ----------------------------------------------------------------------------

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// A payload as JSON text; members come out ordered by key (the payload's own order).
std::string jsonPayload(const json98::Json& v) {
    switch (v.kind()) {
    case json98::Json::Null: return "null";
    case json98::Json::Int: return std::to_string(v.long_value());
    case json98::Json::Double: return jsonNumber(v.double_value());
    case json98::Json::Bool: return v.bool_value() ? "true" : "false";
    case json98::Json::String: return jsonString(v.string_value());
    case json98::Json::Array: {
        std::string out = "[";
        bool first = true;
        for (const auto& item : v.array_items()) {
            if (!first) out += ",";
            first = false;
            out += jsonPayload(item);
        }
        return out + "]";
    }
    case json98::Json::Object: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, member] : v.object_items()) {
            if (!first) out += ",";
            first = false;
            out += jsonString(key) + ":" + jsonPayload(member);
        }
        return out + "}";
    }
    }
    return "null";
}

const char* stateName(KivHero::State s) {
    switch (s) {
    case KivHero::State::Left: return "Left";
    case KivHero::State::Right: return "Right";
    case KivHero::State::Stop: return "Stop";
    }
    return "Stop";
}

// --- the event log --------------------------------------------------------------------------

// Counts every game event; keeps each one's report line only when a report is asked for (a long
// run would otherwise hold hundreds of bytes per event for nothing).
class EventLog : public KivObserver {
public:
    explicit EventLog(const uint64_t* frame) : frame_(frame) {}
    void onNotify(GameEvent event, json98::Json payload) override {
        ++count_;
        if (onEvent) onEvent(event);
        if (!keepLines) return;
        lines_.push_back("{\"frame\":" + std::to_string(*frame_) +
                         ",\"event\":" + jsonString(gameEventName(event)) +
                         ",\"payload\":" + jsonPayload(payload) + "}");
    }
    const std::vector<std::string>& lines() const { return lines_; }
    size_t count() const { return count_; }

    bool keepLines = false;
    // Called for every event before it is logged.
    std::function<void(GameEvent)> onEvent;

private:
    const uint64_t* frame_;
    std::vector<std::string> lines_;
    size_t count_ = 0;
};

bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (!out) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

orb::RunMode engineMode(Mode m) {
    switch (m) {
    case Mode::Window: return orb::RunMode::Window;
    case Mode::Offscreen: return orb::RunMode::Offscreen;
    case Mode::Headless: return orb::RunMode::Headless;
    }
    return orb::RunMode::Headless;
}

// Everything one run keeps between its steps; the game tells it what happens through its hooks.
struct Session : Kiv::RunHooks {
    uint64_t nextFrame = 0; // the step that input arriving now belongs to
    double gameTime = 0;
    const Kiv::RunningGame* running = nullptr; // the game (or demo) scene now running
    bool runningDemo = false;
    const Kiv::RunningGame* attachedGame = nullptr; // the one the event log listens to
    int games = 0;   // game scenes that ran, demos aside (a replay press builds one more)
    int revives = 0; // stars spent on revives
    EventLog events{&nextFrame};
    std::vector<std::string> abilityRuns; // {"frame":N,"name":"..."} per attack started
    std::vector<std::string> scenes;      // {"frame":N,"name":"..."} per scene change
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<InputPlayer> player;
    std::unique_ptr<Autoplay> autoplay;
    std::optional<int> startLevel; // --level
    bool wantRecorder = false;
    uint64_t screenshotFrame = UINT64_MAX;
    std::string screenshotPath;
    bool screenshotTaken = false; // or not wanted

    // Hooks the event log onto the running game, once per game layer. At a step's edge, so
    // the log starts with the first step the new game runs whole.
    void attachToRunningGame() {
        if (!running || running == attachedGame) return;
        running->listen(&events);
        if (!runningDemo) ++games; // a demo is nobody's game
        // The game has just set its level to 0; its first attack starts 0.4 s later.
        if (startLevel) Kiv::GD::Shared::getInstance()->getStatic().level = *startLevel;
        if (autoplay) autoplay->gameStarted(nextFrame);
        attachedGame = running;
    }

    // Logs the scene that now runs (a replaced scene runs from the start of the step now
    // under way) and tells the built-in player what it looks at.
    void sceneEntered(Kiv::RunScene scene, const Kiv::RunningGame* game,
                      std::optional<orb::Vec2> playAt) override {
        running = game;
        runningDemo = scene == Kiv::RunScene::Demo;
        const char* name = "game";
        switch (scene) {
        case Kiv::RunScene::Intro:
            name = "intro";
            if (autoplay) autoplay->wait();
            break;
        case Kiv::RunScene::Menu:
            name = "menu";
            if (autoplay && playAt) autoplay->menuShown(nextFrame, *playAt);
            break;
        case Kiv::RunScene::Demo: name = "demo"; break;
        case Kiv::RunScene::Game: name = "game"; break;
        }
        scenes.push_back("{\"frame\":" + std::to_string(nextFrame) +
                         ",\"name\":" + jsonString(name) + "}");
    }

    void gameLeft(const Kiv::RunningGame* game) override {
        if (running == game) running = nullptr;
        if (attachedGame == game) attachedGame = nullptr;
    }

    void attackStarted(Kiv::Abilities::Id id) override {
        abilityRuns.push_back("{\"frame\":" + std::to_string(nextFrame) +
                              ",\"name\":" + jsonString(Kiv::Abilities::name(id)) + "}");
    }

    // At the end of a game, shows the built-in player where replay is (no button: it waits
    // out the run).
    void endPanelShown(const Kiv::EndPanelPlaces& places) override {
        if (autoplay && places.replay) autoplay->gameEnded(nextFrame, *places.replay);
    }

    void onEvent(GameEvent event) {
        if (event == GameEvent::HeroRevive) ++revives;
    }
};

std::string buildReport(const Session& s, uint64_t frames, long seed) {
    const Kiv::RunningGame* game = s.running;
    const KivHero* hero = game ? game->ship() : nullptr;
    auto* gd = Kiv::GD::Shared::getInstance();

    char buf[96];
    std::string out = "{\n";
    out += "  \"frames\": " + std::to_string(frames) + ",\n";
    std::snprintf(buf, sizeof buf, "%.6f", s.gameTime);
    out += std::string("  \"gameTime\": ") + buf + ",\n";
    out += "  \"seed\": " + std::to_string(seed) + ",\n";
    out += "  \"events\": [";
    const auto& lines = s.events.lines();
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + lines[i];
    out += lines.empty() ? "],\n" : "\n  ],\n";
    out += "  \"score\": " + std::to_string(game ? game->score() : 0) + ",\n";
    out += "  \"level\": " + std::to_string(gd->getStatic().level) + ",\n";
    out += "  \"stars\": " + std::to_string(gd->getSaved().get("CNT_STARS").asInt()) + ",\n";
    out += "  \"best\": " + std::to_string(gd->getSaved().get("SCORE").asInt()) + ",\n";
    out += "  \"revives\": " + std::to_string(s.revives) + ",\n";
    out += "  \"games\": " + std::to_string(s.games) + ",\n";
    out += "  \"scenes\": [";
    for (size_t i = 0; i < s.scenes.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + s.scenes[i];
    out += s.scenes.empty() ? "],\n" : "\n  ],\n";
    out += "  \"stage\": " + std::to_string(game ? game->bossStage() : -1) + ",\n";
    out += "  \"abilities\": [";
    for (size_t i = 0; i < s.abilityRuns.size(); ++i)
        out += (i ? ",\n    " : "\n    ") + s.abilityRuns[i];
    out += s.abilityRuns.empty() ? "],\n" : "\n  ],\n";
    if (hero) {
        std::snprintf(buf, sizeof buf, "%.6f", hero->getOrbitAngleDeg());
        out += std::string("  \"ship\": {\"angleDeg\": ") + buf +
               ", \"state\": " + jsonString(stateName(hero->getState())) +
               ", \"active\": " + (hero->isActive() ? "true" : "false") + "}\n";
    } else {
        out += "  \"ship\": null\n";
    }
    out += "}\n";
    return out;
}

std::string buildSummary(const Session& s, uint64_t frames, long seed) {
    auto* gd = Kiv::GD::Shared::getInstance();
    char line[240];
    std::snprintf(line, sizeof line,
                  "veltranix: %" PRIu64 " frames (%.2f s of game time), seed %ld, %d game%s, "
                  "score %d, best %d, level %d, stars %d, %zu game events",
                  frames, s.gameTime, seed, s.games, s.games == 1 ? "" : "s",
                  s.running ? s.running->score() : 0, gd->getSaved().get("SCORE").asInt(),
                  gd->getStatic().level, gd->getSaved().get("CNT_STARS").asInt(), s.events.count());
    // A run whose saves all failed still plays; the summary is where that must not be missed.
    const std::string& saveError = gd->getSaved().getWriteError();
    if (!saveError.empty()) return line + (", NOT SAVED: " + saveError);
    return line;
}

// The seed the run reports and records: its fixed one, or the clock's of its latest game.
long runSeed(const Kiv::RunSeeds& seeds) {
    return seeds.isFixed() ? seeds.fixedSeed() : seeds.last();
}

// Reads the recording --replay names; false with `error` set when it cannot be replayed.
bool readRecording(const std::string& path, InputLog& out, std::string& error) {
    std::string text, why;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        why = "a folder, not a recording";
    else if (!std::filesystem::exists(path, ec))
        why = "no such file";
    if (why.empty() && readFile(path, text) && readInputLog(text, out, why)) return true;
    error = "cannot replay '" + path + "': " + (why.empty() ? std::string("unreadable") : why);
    return false;
}

// The application's name first (it names the saved-data folder, and nothing may be read or
// written before it), assets (search paths hang from the root), then the data.
void setUpFolders(const Options& options) {
    auto* files = orb::FileUtils::getInstance();
    files->setApplicationName(KivApplication::kAppName);
    std::string assets = options.assetsDir.empty() ? VELTRANIX_ASSET_DIR : options.assetsDir;
    if (!std::filesystem::is_directory(assets))
        ORB_LOGW(kTag, "asset folder '%s' not found; images, sounds and fonts will be missing",
                 assets.c_str());
    if (assets.back() != '/') assets += '/';
    files->setDefaultResourceRootPath(assets);
    files->setSearchPaths({});
    if (!options.dataDir.empty()) {
        files->setWritablePath(options.dataDir); // made at once, owner rwx whatever the umask
        // Re-read "GD" and "SETTINGS" from this folder (the data singleton may already exist in
        // this process).
        Kiv::GD::Shared::getInstance()->getSaved().initGDFile();
        Kiv::GD::Shared::getInstance()->getSettings().load();
    } else {
        // The player's own folder: what earlier builds left in the old one comes over first.
        Kiv::OldSaves::atLaunch();
    }
}

void seedRun(const Plan& plan, Kiv::RunSeeds& seeds) {
    if (plan.seed)
        seeds.setFixed(*plan.seed);
    else if (plan.fixClockSeed)
        seeds.setFixed(seeds.next());
    else
        seeds.clearFixed();
}

// Who plays: the recording, the built-in player, or a person; and what the session keeps.
void prepareSession(const Plan& plan, const InputLog& recording, Kiv::RunSeeds& seeds, Session& s) {
    if (plan.autoplayIgnored) ORB_LOGW(kTag, "--replay given: --autoplay is ignored");
    if (plan.replay) {
        s.player = std::make_unique<InputPlayer>(recording.events);
    } else if (plan.autoplay) {
        // A seeded or recorded run gets the player of its seed; a plain demo always the same.
        s.autoplay = std::make_unique<Autoplay>(
            seeds.isFixed() ? static_cast<uint64_t>(seeds.next()) : uint64_t{0x5eed},
            *plan.autoplay == AutoplayStyle::Wander ? Autoplay::Style::Wander
                                                    : Autoplay::Style::Dodge,
            plan.autoplayReactionSec);
    }
    s.startLevel = plan.level;
    s.events.onEvent = [&s](GameEvent e) { s.onEvent(e); };
    s.wantRecorder = !plan.recordPath.empty();
    s.events.keepLines = plan.wantReport;
    s.screenshotPath = plan.screenshotPath;
    s.screenshotFrame = plan.screenshotFrame;
    if (plan.screenshotIgnored)
        ORB_LOGW(kTag, "--screenshot needs a window or --offscreen; none is taken");
}

// The step hooks: input in before each step, the log and the screenshot after it.
void wireSteps(orb::RunConfig& config, Session& s, const Kiv::RunSeeds& seeds) {
    config.beforeStep = [&s](uint64_t step) {
        s.nextFrame = step;
        if (s.wantRecorder && !s.recorder)
            s.recorder = std::make_unique<InputRecorder>([&s] { return s.nextFrame; });
        s.attachToRunningGame();
        if (s.player) s.player->deliverFrame(step);
        if (s.autoplay) s.autoplay->step(step);
        // A paused game's time stands still.
        if (!s.running || s.running->advancesNextStep())
            s.gameTime += orb::kFixedStep *
                          double(orb::Director::getInstance()->getScheduler()->getTimeScale());
    };
    config.afterStep = [&s](uint64_t step) {
        s.nextFrame = step + 1;
        s.attachToRunningGame();
        if (!s.screenshotTaken && !s.screenshotPath.empty() && step >= s.screenshotFrame) {
            s.screenshotTaken = true;
            if (auto* app = orb::Application::getInstance();
                !app || !app->captureFrame(s.screenshotPath))
                ORB_LOGW(kTag, "could not write the screenshot '%s'", s.screenshotPath.c_str());
        }
    };
    config.describe = [&s, &seeds] {
        const orb::Application* app = orb::Application::getInstance();
        return buildReport(s, app ? app->getStepCount() : 0, runSeed(seeds));
    };
}

orb::RunConfig makeConfig(const Options& options, const Plan& plan) {
    orb::RunConfig config;
    config.mode = engineMode(options.mode);
    // The platform opens the view before launch, so its names are given here.
    config.appName = KivApplication::kAppName;
    config.title = KivApplication::kWindowTitle;
    config.minViewAspect = KivApplication::kMinViewAspect;
    config.maxViewAspect = KivApplication::kMaxViewAspect;
    config.barColor = kBarColor;
    config.maxFrames = plan.frames;
    if (options.size) config.windowSize = {float(options.size->width), float(options.size->height)};
    config.realAudio = options.mode == Mode::Window;
    config.fullscreen = Kiv::GD::Shared::getInstance()->getSettings().isFullscreen();
    config.capturePath = plan.capturePath;
    return config;
}

KivApplication::FirstScene firstSceneOf(Start start) {
    switch (start) {
    case Start::Intro: return KivApplication::FirstScene::Intro;
    case Start::Menu: return KivApplication::FirstScene::Menu;
    case Start::Game: return KivApplication::FirstScene::Game;
    }
    return KivApplication::FirstScene::Game;
}

// The recording of the run just ended; false with `result`'s error set when it is not written.
void writeRecording(const Plan& plan, const Session& s, RunResult& result) {
    if (plan.recordPath.empty()) return;
    if (result.frames == 0) {
        ORB_LOGW(kTag, "no step ran; no recording is written to '%s'", plan.recordPath.c_str());
        return;
    }
    InputLog log;
    log.seed = result.seed;
    log.frames = result.frames;
    log.abilities = plan.abilities;
    log.level = plan.level;
    log.start = plan.start;
    if (s.recorder) log.events = s.recorder->events();
    std::string why;
    // Never write what a replay would refuse.
    if (const std::optional<CrowdedStep> crowded = crowdedStep(log.events)) {
        result.exitCode = 1;
        result.error = "no recording is written to '" + plan.recordPath + "': step " +
                       std::to_string(crowded->frame) + " held " + std::to_string(crowded->count) +
                       " input events, more than the " + std::to_string(kMaxInputsPerStep) +
                       " a replay takes";
    } else if (!writeFile(plan.recordPath, writeInputLog(log), why)) {
        result.exitCode = 1;
        result.error = why;
    }
}

void writeReport(const Plan& plan, RunResult& result) {
    if (plan.reportPath == "-") {
        std::cout << result.report;
    } else if (!plan.reportPath.empty()) {
        std::string why;
        if (!writeFile(plan.reportPath, result.report, why)) {
            result.exitCode = 1;
            result.error = why;
        }
    }
}

} // namespace

RunResult runGame(const Options& options) {
    RunResult result;
    InputLog recording;
    const bool replaying = !options.replayPath.empty();
    if (replaying && !readRecording(options.replayPath, recording, result.error)) {
        result.exitCode = 1;
        return result;
    }
    const Plan plan = makePlan(options, replaying ? &recording : nullptr);
    setUpFolders(options);

    Session s;
    auto setup = std::make_shared<Kiv::GameSetup>();
    setup->hooks = &s;
    setup->forcedAbilities = plan.abilities; // for every game of this run only
    seedRun(plan, setup->seeds);
    prepareSession(plan, recording, setup->seeds, s);
    orb::RunConfig config = makeConfig(options, plan);
    wireSteps(config, s, setup->seeds);

    // A seeded run's intro and menu draw (the flights) from the same sequence every time; each
    // game seeds again when it is created.
    if (setup->seeds.isFixed()) srand48(setup->seeds.next());
    orb::Director::getInstance()->reset();
    KivApplication* app = KivApplication::startHook(firstSceneOf(plan.start), setup);
    const int rc = app->run(config);

    result.frames = app->getStepCount();
    result.seed = runSeed(setup->seeds);
    if (plan.wantReport) result.report = buildReport(s, result.frames, result.seed);
    if (rc != 0) {
        result.exitCode = 1;
        result.error = app->getStartError().empty() ? std::string("the game could not start")
                                                    : app->getStartError();
        if (options.mode == Mode::Window) result.error += "; run with --headless or --offscreen";
    } else {
        result.summary = buildSummary(s, result.frames, result.seed);
        writeRecording(plan, s, result);
        writeReport(plan, result);
    }
    // The recorder, the log and the hooks point into this session: drop them before it goes
    // (a run that could not start writes no summary, recording or report).
    s.recorder.reset();
    orb::Director::getInstance()->reset();
    setup->hooks = nullptr;
    return result;
}

int runMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    switch (parseCommandLine(args, options, error)) {
    case ParseStatus::Help: std::cout << helpText(); return 0;
    case ParseStatus::Error: std::cerr << "veltranix: " << error << "\n"; return 2;
    case ParseStatus::Ok: break;
    }
    // Service calls and start-up notes are debug lines: shown with --verbose only.
    orb::setLogLevel(options.verbose ? orb::LogLevel::Debug : orb::LogLevel::Info);
    RunResult r = runGame(options);
    if (!r.error.empty()) std::cerr << "veltranix: " << r.error << "\n";
    if (!options.quiet && !r.summary.empty()) std::cout << r.summary << "\n";
    return r.exitCode;
}

} // namespace Kiv::Run
