// The soak: hundreds of whole seeded games played by the real executable (headless, the built-in
// player, 60 s of game time each, the normal shuffled attack lists, a data folder of its own), in
// parallel, under whatever sanitizers this build carries. Any crash, sanitizer or leak report,
// non-zero exit, hang or malformed report fails it, and a few seeds are played twice to check
// that a seed gives the same report byte for byte. The built-in player is the dodging one, but
// normal play still does not reach every attack of the shuffled lists in 60 s (the summary says
// which it reached), so each attack is also played a few times on its own (--ability), which
// brings every attack under the sanitizers.
//
// A few seeds are played the way a player launches the game (no --data-dir, HOME at a folder
// of the run's own) and launched once more for a second: that launch must show the first one's
// best and stars.
//
// The runs are started once for the whole suite; the cases only read their results. The count
// and the parallelism can be changed with VELTRANIX_SOAK_GAMES and VELTRANIX_SOAK_JOBS (default:
// the CPUs this process may run on). Everything is written under the build tree's test-tmp/soak.
#include "boss/AbilityNames.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultGames = 200;
constexpr int kGameSeconds = 60;
constexpr int kFramesPerRun = kGameSeconds * 60;
constexpr int kTwiceEvery = 25; // seeds 1, 26, 51 ... are played a second time
constexpr int kRunsPerAttack = 3;
constexpr int kPlayerHomeEvery = 50; // seeds 2, 52, 102 ... keep their files under HOME
constexpr int kRelaunchSeconds = 1;
// A 60 s run takes about a second under the sanitizers; one still going after this has hung.
constexpr auto kRunLimit = std::chrono::seconds(120);

// What stderr shows when a sanitizer has something to say, whatever the exit code was.
constexpr const char* kSanitizerMarks[] = {
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
    "UndefinedBehaviorSanitizer",
    "SUMMARY: ",
};

struct SoakRun {
    long seed = 0;
    int copy = 0;            // 0, or 1 for the second run of a seed
    std::string ability;     // --ability, or "" for the normal lists
    bool playerHome = false; // no --data-dir: HOME is dir/home
    bool relaunch = false;   // the short launch after a player-home run
    fs::path dir;
    pid_t pid = -1;
    Clock::time_point start;
    int status = 0;
    bool started = false, finished = false, timedOut = false;
    std::string spawnError;

    fs::path report() const { return dir / (relaunch ? "relaunch.json" : "report.json"); }
    fs::path errors() const { return dir / (relaunch ? "relaunch-stderr.txt" : "stderr.txt"); }
};

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (*end == '\0' && n > 0 && n < 100000) ? static_cast<int>(n) : fallback;
}

// The CPUs this process may use (taskset and container limits included).
int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// This environment with the soak's own sanitizer settings: leaks checked, the first report
// ends the run, the system libraries' known leaks suppressed (the same list as every test).
std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string kv = *e;
        if (kv.rfind("ASAN_OPTIONS=", 0) == 0 || kv.rfind("UBSAN_OPTIONS=", 0) == 0 ||
            kv.rfind("LSAN_OPTIONS=", 0) == 0)
            continue;
        env.push_back(kv);
    }
    env.push_back("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0");
    env.push_back("UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1");
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + ORB_SOURCE_DIR +
                  "/tests/lsan.supp:print_suppressions=0");
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

void spawn(SoakRun& run, std::vector<std::string> env) {
    std::vector<std::string> args = {VELTRANIX_EXE, "--headless", "--quiet"};
    if (run.relaunch) {
        args.insert(args.end(), {"--seconds", std::to_string(kRelaunchSeconds)});
    } else {
        args.insert(args.end(), {"--autoplay", "--seed", std::to_string(run.seed), "--seconds",
                                 std::to_string(kGameSeconds)});
    }
    if (run.playerHome) {
        std::erase_if(env, [](const std::string& kv) {
            return kv.rfind("HOME=", 0) == 0 || kv.rfind("XDG_DATA_HOME=", 0) == 0;
        });
        env.push_back("HOME=" + (run.dir / "home").string());
    } else {
        args.insert(args.end(), {"--data-dir", (run.dir / "data").string()});
    }
    args.insert(args.end(), {"--report", run.report().string()});
    if (!run.ability.empty()) {
        args.push_back("--ability");
        args.push_back(run.ability);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string errors = run.errors().string();
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    auto argv = pointers(args);
    auto envp = pointers(env);
    const int rc =
        posix_spawn(&run.pid, VELTRANIX_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    run.started = true;
    run.start = Clock::now();
    if (rc != 0) {
        run.spawnError = std::strerror(rc);
        run.finished = true;
    }
}

// Plays every run, at most `jobs` at once; a run past kRunLimit is killed and marked.
void playAll(std::vector<SoakRun>& runs, int jobs) {
    auto env = childEnvironment();
    size_t next = 0, done = 0;
    std::vector<SoakRun*> live;
    while (done < runs.size()) {
        while (next < runs.size() && static_cast<int>(live.size()) < jobs) {
            SoakRun& r = runs[next++];
            spawn(r, env);
            if (r.finished)
                ++done;
            else
                live.push_back(&r);
        }
        bool reaped = false;
        for (auto it = live.begin(); it != live.end();) {
            SoakRun& r = **it;
            const pid_t got = waitpid(r.pid, &r.status, WNOHANG);
            if (got == r.pid) {
                r.finished = true;
                ++done;
                reaped = true;
                it = live.erase(it);
                continue;
            }
            if (!r.timedOut && Clock::now() - r.start > kRunLimit) {
                r.timedOut = true;
                kill(r.pid, SIGKILL);
            }
            ++it;
        }
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The lines of `text` from its first sanitizer mark on (at most 30), or "".
std::string sanitizerReport(const std::string& text) {
    size_t first = std::string::npos;
    for (const char* mark : kSanitizerMarks)
        first = std::min(first, text.find(mark));
    if (first == std::string::npos) return "";
    size_t begin = text.rfind('\n', first);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = begin;
    for (int lines = 0; lines < 30 && end != std::string::npos; ++lines)
        end = text.find('\n', end + 1);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Everything wrong with one finished run ("" when nothing is).
std::string problemsOf(const SoakRun& r) {
    if (!r.spawnError.empty()) return "could not start: " + r.spawnError;
    std::string out;
    if (r.timedOut) out += "still running after " + std::to_string(kRunLimit.count()) + " s; ";
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
        out += "ended with " + describeStatus(r.status) + "; ";
    const std::string report = sanitizerReport(orbtest::readFile(r.errors()));
    if (!report.empty()) out += "sanitizer report:\n" + report + "\n";
    if (!out.empty()) return out;

    const std::string text = orbtest::readFile(r.report());
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "the report is missing or is not JSON";
    auto number = [&](const char* key) {
        return j.contains(key) && j[key].is_number_integer() ? j[key].get<long>() : -1;
    };
    if (r.relaunch) return out; // checked against its first launch
    if (number("frames") != kFramesPerRun)
        out += "frames " + std::to_string(number("frames")) + ", not " +
               std::to_string(kFramesPerRun) + "; ";
    if (number("seed") != r.seed) out += "the report names another seed; ";
    if (number("games") < 1) out += "no game was played; ";
    const long stars = number("stars");
    if (stars < 0 || stars > 2) out += "stars " + std::to_string(stars) + " (0 to 2 allowed); ";
    if (number("best") < 0) out += "no best score; ";
    if (!j.contains("events") || !j["events"].is_array() || j["events"].empty())
        out += "no game events; ";
    if (!r.ability.empty()) {
        bool played = false;
        if (j.contains("abilities") && j["abilities"].is_array())
            for (const auto& a : j["abilities"])
                played = played || (a.is_object() && a.value("name", "") == r.ability);
        if (!played) out += r.ability + " never started; ";
    }
    return out;
}

class Soak : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const int games = envInt("VELTRANIX_SOAK_GAMES", kDefaultGames);
        const int jobs = envInt("VELTRANIX_SOAK_JOBS", usableCpus());
        const fs::path root = orbtest::freshScratchDir("soak", "autoplay");
        runs().clear();
        for (long seed = 1; seed <= games; ++seed) {
            for (int copy = 0; copy < ((seed - 1) % kTwiceEvery == 0 ? 2 : 1); ++copy) {
                SoakRun r;
                r.seed = seed;
                r.copy = copy;
                r.dir = root / ("seed-" + std::to_string(seed) + (copy ? "-again" : ""));
                r.playerHome = copy == 0 && seed % kPlayerHomeEvery == 2;
                fs::create_directories(r.dir / (r.playerHome ? "home" : "data"));
                runs().push_back(r);
            }
        }
        for (Kiv::Abilities::Id id : Kiv::Abilities::all()) {
            for (long seed = 1; seed <= kRunsPerAttack; ++seed) {
                SoakRun r;
                r.seed = seed;
                r.ability = Kiv::Abilities::name(id);
                r.dir = root / (r.ability + "-seed-" + std::to_string(seed));
                fs::create_directories(r.dir / "data");
                runs().push_back(r);
            }
        }
        const auto t0 = Clock::now();
        playAll(runs(), jobs);
        // Then the player-home seeds launch again, once their first launch has ended.
        std::vector<SoakRun> relaunches;
        for (const SoakRun& r : runs()) {
            if (!r.playerHome) continue;
            SoakRun again;
            again.seed = r.seed;
            again.playerHome = again.relaunch = true;
            again.dir = r.dir;
            relaunches.push_back(again);
        }
        playAll(relaunches, jobs);
        runs().insert(runs().end(), relaunches.begin(), relaunches.end());
        wallSec() = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("soak: %zu runs of %d s (%d seeds, each attack %d times alone) and %zu "
                    "relaunches of %d s, %d at once, %.1f s of wall time\n",
                    runs().size() - relaunches.size(), kGameSeconds, games, kRunsPerAttack,
                    relaunches.size(), kRelaunchSeconds, jobs, wallSec());
    }

    static std::vector<SoakRun>& runs() {
        static std::vector<SoakRun> r;
        return r;
    }
    static double& wallSec() {
        static double s = 0;
        return s;
    }
};

TEST_F(Soak, EverySeededRunEndsCleanly) {
    ASSERT_FALSE(runs().empty());
    int failed = 0;
    long games = 0, revives = 0;
    std::set<std::string> seen; // the attacks normal play reached
    for (const SoakRun& r : runs()) {
        const std::string problems = problemsOf(r);
        if (!problems.empty()) {
            // The first few in full; a systematic fault would otherwise bury the output.
            if (++failed <= 5)
                ADD_FAILURE() << "seed " << r.seed << (r.copy ? " (second run)" : "")
                              << (r.ability.empty() ? "" : " --ability " + r.ability) << ": "
                              << problems << "\n  folder: " << r.dir.string();
            continue;
        }
        const auto j = nlohmann::json::parse(orbtest::readFile(r.report()));
        games += j["games"].get<long>();
        revives += j["revives"].get<long>();
        if (r.ability.empty() && !r.relaunch)
            for (const auto& a : j["abilities"])
                seen.insert(a.value("name", ""));
    }
    EXPECT_EQ(failed, 0) << failed << " of " << runs().size() << " runs failed";
    std::string names;
    for (const std::string& n : seen)
        names += " " + n;
    std::printf("soak: %ld games played, %ld revives; normal play reached %zu of %zu attacks:%s\n",
                games, revives, seen.size(), Kiv::Abilities::all().size(), names.c_str());
}

// A player's next launch shows what the last one saved: its best and its stars.
TEST_F(Soak, TheNextLaunchShowsTheBestAndStarsOfTheLast) {
    int checked = 0;
    for (const SoakRun& again : runs()) {
        if (!again.relaunch) continue;
        const auto first = std::find_if(runs().begin(), runs().end(), [&](const SoakRun& r) {
            return r.seed == again.seed && r.playerHome && !r.relaunch;
        });
        ASSERT_NE(first, runs().end());
        const std::string problems = problemsOf(again);
        EXPECT_EQ(problems, "") << "seed " << again.seed << " relaunched: " << again.dir.string();
        const auto a = nlohmann::json::parse(orbtest::readFile(first->report()), nullptr, false);
        const auto b = nlohmann::json::parse(orbtest::readFile(again.report()), nullptr, false);
        if (!a.is_object() || !b.is_object()) continue; // said by the checks of every run
        EXPECT_EQ(b["best"], a["best"]) << "seed " << again.seed << ": " << again.dir.string();
        EXPECT_EQ(b["stars"], a["stars"]) << "seed " << again.seed << ": " << again.dir.string();
        EXPECT_TRUE(fs::is_directory(again.dir / "home/.local/share/veltranix"));
        EXPECT_FALSE(fs::exists(again.dir / "home/.local/share/orb"));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(Soak, TheSameSeedGivesTheSameReport) {
    int pairs = 0;
    for (const SoakRun& again : runs()) {
        if (again.copy == 0) continue;
        const auto first = std::find_if(runs().begin(), runs().end(), [&](const SoakRun& r) {
            return r.seed == again.seed && r.copy == 0 && r.ability.empty();
        });
        ASSERT_NE(first, runs().end());
        const std::string a = orbtest::readFile(first->report());
        const std::string b = orbtest::readFile(again.report());
        ASSERT_FALSE(a.empty()) << "seed " << again.seed << " wrote no report";
        EXPECT_EQ(a, b) << "seed " << again.seed
                        << " played differently the second time: " << first->report().string()
                        << " and " << again.report().string();
        ++pairs;
    }
    EXPECT_GT(pairs, 0);
}

} // namespace
