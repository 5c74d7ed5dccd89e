// RunOptions: parsing of the command line and its help text.
//
// Pure functions of the argument list: numbers are checked strictly (the whole text must be
// the number), later options override earlier ones, nothing is opened or run here.
#include "app/RunOptions.h"

#include "scene/Director.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Kiv::Run {
namespace {

// Strict numbers: the whole text is the number, with no blank, sign or other text around it
// (strtol and strtod would skip leading blanks and take a '+').
bool startsLikeANumber(const std::string& s, bool fraction) {
    // One leading minus is stepped over, so "-5" is judged by its '5'; an empty text or a lone "-"
    // has nothing left and fails on the next line.
    const size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i >= s.size()) return false;
    const char c = s[i];
    // With `fraction`, ".5" passes. So does a bare ".", which parseDouble then refuses because
    // strtod converts nothing and leaves `end` on the dot.
    return (c >= '0' && c <= '9') || (fraction && c == '.');
}

// `out` is written only on success, so a caller's value survives a bad text. "12abc" fails because
// strtol stops at the 'a', not at the end.
bool parseLong(const std::string& s, long& out) {
    if (!startsLikeANumber(s, false)) return false;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& s, double& out) {
    if (!startsLikeANumber(s, true)) return false;
    // Decimal only: no hexadecimal, no "inf" or "nan".
    if (s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // "1e3" gets here and gives 1000; "1e999" overflows and is refused. The setters can therefore
    // compare the result with their limits without handling infinity or NaN.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "Attacks: Aim, Rockets, ...", wrapped to the help text's width.
std::string abilityNamesLine() {
    // `out` collects the whole text while `line` mirrors just the current row, so that its width
    // can be measured.
    std::string out = "Attacks:", line = out;
    for (Kiv::Abilities::Id id : Kiv::Abilities::all()) {
        const std::string word = std::string(" ") + Kiv::Abilities::name(id);
        // `word` already carries its leading space: a row of 70 characters still takes an
        // 8-character word (78), a row of 71 wraps. The new row starts with one space and the word
        // adds its own, giving an indent of two.
        if (line.size() + word.size() > 78) {
            out += "\n ";
            line = " ";
        }
        out += word;
        line += word;
    }
    return out + "\n";
}

// "WxH" with whole sides from 1 to kMaxSizePx.
bool parseSize(const std::string& s, FrameSize& out) {
    const size_t x = s.find('x');
    // Without this test npos + 1 would wrap to 0 and "540" would be read as both width and height.
    // A second 'x' ends up in the height text and fails in parseLong.
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseLong(s.substr(0, x), w) || !parseLong(s.substr(x + 1), h)) return false;
    // The limits are checked while the sides are still long, so the narrowing to int below cannot
    // change a value.
    if (w < 1 || h < 1 || w > kMaxSizePx || h > kMaxSizePx) return false;
    out = {int(w), int(h)};
    return true;
}

std::string secondsText(uint64_t frames) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", double(frames) * orb::kFixedStep);
    return buf;
}

// An option that takes the next argument as its value: `set` puts it in the options, or says in
// `error` why it is wrong.
struct ValueOption {
    const char* name;
    // A plain function pointer keeps the table constexpr. Returning false ends the parsing, so a
    // setter must fill `error` before it does.
    bool (*set)(const std::string& v, Options& o, std::string& error);
};

bool setLevel(const std::string& v, Options& o, std::string& error) {
    long n = 0;
    // The order matters: `n` means something only once parseLong has succeeded. Level 0 is
    // accepted.
    if (!parseLong(v, n) || n < 0 || n > kMaxLevel) {
        error = "--level wants a whole number from 0 to " + std::to_string(kMaxLevel) + ", not '" +
                v + "'";
        return false;
    }
    // The optional now holds a value even for 0, so makePlan takes "--level 0" over a recording's
    // level, unlike an absent option.
    o.level = static_cast<int>(n);
    return true;
}

bool setAutoplayReaction(const std::string& v, Options& o, std::string& error) {
    double s = 0;
    if (!parseDouble(v, s) || s < 0 || s > 1) {
        error = "--autoplay-reaction wants seconds from 0 to 1, not '" + v + "'";
        return false;
    }
    o.autoplayReactionSec = s;
    return true;
}

bool setStart(const std::string& v, Options& o, std::string& error) {
    bool known = false;
    // The words are compared with startName's own, so what the option accepts cannot drift from
    // what that function returns. A new scene has to be added to this list as well.
    for (Start where : {Start::Intro, Start::Menu, Start::Game}) {
        if (v == startName(where)) {
            o.start = where;
            known = true;
        }
    }
    if (!known) {
        error = "--start wants intro, menu or game, not '" + v + "'";
        return false;
    }
    return true;
}

bool setSeed(const std::string& v, Options& o, std::string& error) {
    long n = 0;
    if (!parseLong(v, n)) {
        error = "--seed wants a whole number, not '" + v + "'";
        return false;
    }
    // Zero and negative seeds are valid; it is the presence of a value, not the value itself, that
    // makes makePlan prefer it to a recording's seed or the clock.
    o.seed = n;
    return true;
}

bool setSeconds(const std::string& v, Options& o, std::string& error) {
    double s = 0;
    if (!parseDouble(v, s) || s <= 0) {
        error = "--seconds wants a positive number, not '" + v + "'";
        return false;
    }
    const uint64_t n = framesForSeconds(s);
    // A positive time can still round to no step: 0.001 s is 0.06 of a step, so 0. A time that is
    // too long comes back as kMaxFrames + 1 and is caught here too.
    if (n == 0 || n > kMaxFrames) {
        error = "--seconds " + v + " is out of range (one step of 1/60 s to " +
                secondsText(kMaxFrames) + " s)";
        return false;
    }
    // --seconds and --frames share this field, so whichever comes last on the command line sets
    // the length.
    o.frames = n;
    return true;
}

bool setFrames(const std::string& v, Options& o, std::string& error) {
    long n = 0;
    if (!parseLong(v, n) || n <= 0) {
        error = "--frames wants a positive whole number, not '" + v + "'";
        return false;
    }
    // The cast is sound because values of zero or less were turned away above; a negative number
    // would become a huge unsigned one.
    if (static_cast<uint64_t>(n) > kMaxFrames) {
        error = "--frames " + v + " is out of range (1 to " + std::to_string(kMaxFrames) + ")";
        return false;
    }
    o.frames = static_cast<uint64_t>(n);
    return true;
}

bool setAt(const std::string& v, Options& o, std::string& error) {
    double s = 0;
    if (!parseDouble(v, s) || s < 0) {
        error = "--at wants a number of seconds, not '" + v + "'";
        return false;
    }
    // The bound is >=, not >, because makePlan may run one step past the screenshot: step
    // kMaxFrames - 1 gives a run of exactly kMaxFrames.
    if (framesForSeconds(s) >= kMaxFrames) {
        error = "--at " + v + " is out of range (0 to " + secondsText(kMaxFrames) + " s)";
        return false;
    }
    o.screenshotAtSec = s;
    return true;
}

bool setAbility(const std::string& v, Options& o, std::string& error) {
    std::string why;
    // The list goes straight into `o`. Whatever a failed parse leaves there is dropped, since
    // parseCommandLine does not hand out its options on an error.
    if (!Kiv::Abilities::parseList(v, o.abilities, why)) {
        error = "--ability: " + why;
        return false;
    }
    return true;
}

bool setSize(const std::string& v, Options& o, std::string& error) {
    FrameSize size;
    if (!parseSize(v, size)) {
        error = "--size wants WIDTHxHEIGHT in pixels (1 to " + std::to_string(kMaxSizePx) +
                " each), not '" + v + "'";
        return false;
    }
    o.size = size;
    return true;
}

// The options naming a file or a folder: taken as they are.
template <std::string Options::*field>
bool setText(const std::string& v, Options& o, std::string&) {
    o.*field = v;
    return true;
}

// Each row pairs a flag with its setter; flags without a required value are handled in
// parseCommandLine. A new row makes an option work, but its help line must be written by hand in
// helpText.
constexpr ValueOption kValueOptions[] = {
    {"--level", setLevel},
    {"--autoplay-reaction", setAutoplayReaction},
    {"--start", setStart},
    {"--seed", setSeed},
    {"--seconds", setSeconds},
    {"--frames", setFrames},
    {"--at", setAt},
    {"--ability", setAbility},
    {"--size", setSize},
    {"--data-dir", setText<&Options::dataDir>},
    {"--assets", setText<&Options::assetsDir>},
    {"--record", setText<&Options::recordPath>},
    {"--replay", setText<&Options::replayPath>},
    {"--report", setText<&Options::reportPath>},
    {"--screenshot", setText<&Options::screenshotPath>},
};

// The whole name must match, so shortened names and the "--seed=5" form are not found, and
// parseCommandLine reports them as unknown. The pointer refers to the static table and stays
// valid.
const ValueOption* findValueOption(const std::string& name) {
    for (const ValueOption& option : kValueOptions)
        if (name == option.name) return &option;
    return nullptr;
}

} // namespace

Start firstScene(const Options& options) {
    // makePlan calls this when --start is given or no recording is replayed; otherwise the
    // recording's scene is used.
    if (options.start) return *options.start;
    // Tests, benchmarks and replays rely on headless and offscreen runs starting in a game.
    return options.mode == Mode::Window ? Start::Intro : Start::Game;
}

const char* startName(Start start) {
    switch (start) {
    case Start::Intro: return "intro";
    case Start::Menu: return "menu";
    case Start::Game: return "game";
    }
    // Reached only by a value outside the enum, as each named scene returns above.
    return "game";
}

uint64_t framesForSeconds(double sec) {
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(sec > 0)) return 0;
    // Rounding rather than truncating keeps a quotient that falls just below a whole number from
    // losing a step. 0.5 s gives 30.
    const double frames = std::round(sec / orb::kFixedStep);
    // Compared as a double first: converting a value past the integer range is undefined.
    if (!(frames <= double(kMaxFrames))) return kMaxFrames + 1;
    return static_cast<uint64_t>(frames);
}

std::string helpText() {
    // The figures here are typed by hand: the 0.2 s reaction must follow Options and the 10 s
    // default must follow kDefaultHeadlessFrames. The attack names at the end come from the
    // ability list itself.
    return "usage: veltranix [options]\n"
           "  --headless          no window, no GL: fixed steps as fast as the CPU goes\n"
           "  --offscreen         real GL without a display (screenshots)\n"
           "  --seed N            seed the run with N instead of the clock (game k of the run\n"
           "                      draws from N + k)\n"
           "  --data-dir DIR      folder of the saved-data file \"GD\"\n"
           "  --assets DIR        the asset tree (default: the build's)\n"
           "  --seconds S         stop after S seconds of game time (S x 60 fixed steps)\n"
           "  --frames N          stop after N fixed steps\n"
           "  --record FILE       write the input (with frame numbers) to FILE at exit\n"
           "  --replay FILE       play the input recorded in FILE (its seed, length, forced\n"
           "                      attacks, level and first scene too)\n"
           "  --report FILE       write a JSON report (frames, gameTime, seed, events, score,\n"
           "                      level, stars, best, revives, games, scenes, stage,\n"
           "                      abilities, ship) to FILE at exit (\"-\": standard output)\n"
           "  --screenshot FILE   write a PNG of the frame at --at SECONDS (default: the last)\n"
           "  --at SECONDS        when to take the screenshot (a run with no length then stops)\n"
           "  --size WxH          window or offscreen frame in pixels (default 540x960); the\n"
           "                      game keeps a portrait view inside it, with bars around\n"
           "  --start WHERE       intro, menu or game: the first scene (default: a window\n"
           "                      starts at the intro, headless and offscreen runs in a game)\n"
           "  --autoplay [STYLE]  a built-in player plays through the screen halves and the\n"
           "                      arrows, presses replay when a game ends and play in the\n"
           "                      menu; STYLE dodge (default: watches the attacks and lives)\n"
           "                      or wander (holds and lets go at random)\n"
           "  --autoplay-reaction SECONDS\n"
           "                      how late the dodging player reacts (default 0.2, 0 to 1)\n"
           "  --level N           every game starts at level N (what the attacks make of it)\n"
           "  --ability A[,B...]  the boss plays only these attacks, in this order, in a loop\n"
           "                      (names below)\n"
           "  --quiet             no summary line at exit\n"
           "  --verbose           debug lines too (start-up, every service call)\n"
           "  --help              this text\n"
           "Headless and offscreen runs without --seconds/--frames/--replay stop after 10 s.\n" +
           abilityNamesLine();
}

ParseStatus parseCommandLine(const std::vector<std::string>& args, Options& out,
                             std::string& error) {
    // Options are gathered in a local copy, so `out` keeps its old content on Help and Error.
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Arguments are taken from left to right: help wins over a mistake that comes after it,
        // but a mistake before it is reported first.
        if (a == "--help" || a == "-h") return ParseStatus::Help;
        if (a == "--headless") {
            o.mode = Mode::Headless;
        } else if (a == "--offscreen") {
            o.mode = Mode::Offscreen;
        } else if (a == "--autoplay") {
            // Any other word after --autoplay is left for the next turn of the loop, so
            // "--autoplay fast" fails with "fast" as an unknown option.
            o.autoplay = true;
            // The style is optional: only these two words are taken as it.
            if (i + 1 < args.size() && (args[i + 1] == "dodge" || args[i + 1] == "wander"))
                o.autoplayStyle =
                    args[++i] == "dodge" ? AutoplayStyle::Dodge : AutoplayStyle::Wander;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (const ValueOption* option = findValueOption(a)) {
            // Checked before the index moves on, as the flag may be the last argument.
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return ParseStatus::Error;
            }
            // The next argument is consumed whatever it looks like, which is what lets "--seed -5"
            // work.
            if (!option->set(args[++i], o, error)) return ParseStatus::Error;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return ParseStatus::Error;
        }
    }
    // Replaces the default of true, which is meant for in-process callers. It is done after the
    // loop, when the final report path is known.
    o.wantReport = !o.reportPath.empty();
    out = o;
    return ParseStatus::Ok;
}

} // namespace Kiv::Run
