// RunOptions: parsing of the command line and its help text.
//
// Pure functions of the argument list: numbers are checked strictly (the whole text must be
// the number), later options override earlier ones, nothing is opened or run here.
#include "app/RunOptions.h"

#include "scene/Director.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Kiv::Run {
namespace {

bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "Attacks: Aim, Rockets, ...", wrapped to the help text's width.
std::string abilityNamesLine() {
    std::string out = "Attacks:", line = out;
    for (Kiv::Abilities::Id id : Kiv::Abilities::all()) {
        const std::string word = std::string(" ") + Kiv::Abilities::name(id);
        if (line.size() + word.size() > 78) {
            out += "\n ";
            line = " ";
        }
        out += word;
        line += word;
    }
    return out + "\n";
}

} // namespace

uint64_t framesForSeconds(double sec) {
    if (!(sec > 0)) return 0;
    return static_cast<uint64_t>(std::llround(sec / orb::kFixedStep));
}

std::string helpText() {
    return "usage: veltranix [options]\n"
           "  --headless          no window, no GL: fixed steps as fast as the CPU goes\n"
           "  --offscreen         real GL without a display (screenshots)\n"
           "  --seed N            seed every game's random draws with N instead of the clock\n"
           "  --data-dir DIR      folder of the saved-data file \"GD\"\n"
           "  --assets DIR        the asset tree (default: the build's)\n"
           "  --seconds S         stop after S seconds of game time (S x 60 fixed steps)\n"
           "  --frames N          stop after N fixed steps\n"
           "  --record FILE       write the input (with frame numbers) to FILE at exit\n"
           "  --replay FILE       play the input recorded in FILE (its seed and length too)\n"
           "  --report FILE       write a JSON report (frames, gameTime, seed, events, score,\n"
           "                      level, stars, stage, abilities, ship) to FILE at exit\n"
           "                      (\"-\": standard output)\n"
           "  --screenshot FILE   write a PNG of the frame at --at SECONDS (default: the last)\n"
           "  --at SECONDS        when to take the screenshot\n"
           "  --autoplay          a built-in player holds and releases the screen halves\n"
           "  --ability A[,B...]  the boss plays only these attacks, in this order, in a loop\n"
           "                      (names below)\n"
           "  --quiet             no summary line at exit\n"
           "  --help              this text\n"
           "Headless runs without --seconds/--frames/--replay stop after 10 s.\n" +
           abilityNamesLine();
}

ParseStatus parseCommandLine(const std::vector<std::string>& args, Options& out,
                             std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") return ParseStatus::Help;
        if (a == "--headless") {
            o.mode = Mode::Headless;
        } else if (a == "--offscreen") {
            o.mode = Mode::Offscreen;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--seed") {
            long n = 0;
            if (!value(v)) return ParseStatus::Error;
            if (!parseLong(v, n)) {
                error = "--seed wants a whole number, not '" + v + "'";
                return ParseStatus::Error;
            }
            o.seed = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return ParseStatus::Error;
            if (!parseDouble(v, s) || s <= 0) {
                error = "--seconds wants a positive number, not '" + v + "'";
                return ParseStatus::Error;
            }
            o.frames = framesForSeconds(s);
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return ParseStatus::Error;
            if (!parseLong(v, n) || n <= 0) {
                error = "--frames wants a positive whole number, not '" + v + "'";
                return ParseStatus::Error;
            }
            o.frames = static_cast<uint64_t>(n);
        } else if (a == "--at") {
            double s = 0;
            if (!value(v)) return ParseStatus::Error;
            if (!parseDouble(v, s) || s < 0) {
                error = "--at wants a number of seconds, not '" + v + "'";
                return ParseStatus::Error;
            }
            o.screenshotAtSec = s;
        } else if (a == "--ability") {
            if (!value(v)) return ParseStatus::Error;
            std::string why;
            if (!Kiv::Abilities::parseList(v, o.abilities, why)) {
                error = "--ability: " + why;
                return ParseStatus::Error;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return ParseStatus::Error;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return ParseStatus::Error;
        } else if (a == "--record") {
            if (!value(o.recordPath)) return ParseStatus::Error;
        } else if (a == "--replay") {
            if (!value(o.replayPath)) return ParseStatus::Error;
        } else if (a == "--report") {
            if (!value(o.reportPath)) return ParseStatus::Error;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotPath)) return ParseStatus::Error;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return ParseStatus::Error;
        }
    }
    out = o;
    return ParseStatus::Ok;
}

} // namespace Kiv::Run
