// The command line of `veltranix`: what --help lists is accepted, the rest refused with a
// reason; values become fixed steps, attack lists and the first scene.
#include "app/RunOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
namespace {

using namespace Kiv::Run;

// --- command line ------------------------------------------------------------------------

struct ParseCase {
    // The instantiation's name generator turns this into the last part of the test name, so it
    // must be unique among the rows and use only letters and digits, as GoogleTest requires.
    const char* name;
    // The arguments alone, without a program name in front; an empty list is a valid command line.
    std::vector<std::string> args;
    ParseStatus status;
};

// Carries no state of its own; GoogleTest builds a new instance for each row, so no row sees the
// options of another.
class CommandLine : public ::testing::TestWithParam<ParseCase> {};

// Only the status is compared, plus the presence of a reason on refusal; the parsed values and the
// wording of a reason are checked by the CommandLineValues tests below.
TEST_P(CommandLine, AcceptsWhatHelpListsAndRejectsTheRest) {
    Options o;
    std::string error;
    // The message is streamed after the parse has run, so when a row that should pass is refused,
    // the failure output shows the parser's own reason.
    EXPECT_EQ(parseCommandLine(GetParam().args, o, error), GetParam().status) << error;
    if (GetParam().status == ParseStatus::Error) {
        EXPECT_FALSE(error.empty());
    }
}

// Each row runs as its own test, for example
// Args/CommandLine.AcceptsWhatHelpListsAndRejectsTheRest/BadSeed, so one can be picked with a
// filter. A new option needs at least one accepted row here and one for each way its value can be
// malformed.
INSTANTIATE_TEST_SUITE_P(
    Args, CommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, ParseStatus::Ok},
        ParseCase{"Help", {"--headless", "--help"}, ParseStatus::Help},
        ParseCase{"Everything",
                  {"--headless", "--seed", "-5", "--data-dir", "d", "--assets", "a", "--frames",
                   "30", "--record", "r", "--report", "p", "--autoplay", "--quiet"},
                  ParseStatus::Ok},
        ParseCase{
            "Screenshot", {"--offscreen", "--screenshot", "s.png", "--at", "1.5"}, ParseStatus::Ok},
        ParseCase{"Unknown", {"--fast"}, ParseStatus::Error},
        ParseCase{"MissingValue", {"--seed"}, ParseStatus::Error},
        ParseCase{"BadSeed", {"--seed", "12x"}, ParseStatus::Error},
        ParseCase{"NegativeSeconds", {"--seconds", "-1"}, ParseStatus::Error},
        ParseCase{"ZeroFrames", {"--frames", "0"}, ParseStatus::Error},
        ParseCase{"BadAt", {"--at", "soon"}, ParseStatus::Error},
        ParseCase{"Abilities", {"--ability", "Rockets,Aim"}, ParseStatus::Ok},
        ParseCase{"UnknownAbility", {"--ability", "Rocket"}, ParseStatus::Error},
        ParseCase{"EmptyAbilityItem", {"--ability", "Rockets,"}, ParseStatus::Error},
        ParseCase{"NoAbility", {"--ability", ""}, ParseStatus::Error},
        // Malformed the way strtol and strtod would let pass.
        ParseCase{"BlankBeforeSeed", {"--seed", " 7"}, ParseStatus::Error},
        ParseCase{"PlusSeed", {"--seed", "+7"}, ParseStatus::Error},
        ParseCase{"BlankAfterSeed", {"--seed", "7 "}, ParseStatus::Error},
        ParseCase{"HexSeconds", {"--seconds", "0x10"}, ParseStatus::Error},
        ParseCase{"InfiniteSeconds", {"--seconds", "inf"}, ParseStatus::Error},
        // Out of range: nothing may round to 0 steps (no end) or overflow.
        ParseCase{"SecondsUnderAStep", {"--seconds", "0.008"}, ParseStatus::Error},
        ParseCase{"HugeSeconds", {"--seconds", "1e300"}, ParseStatus::Error},
        ParseCase{"HugeFrames", {"--frames", "99999999999999999999"}, ParseStatus::Error},
        ParseCase{"FramesPastAYear", {"--frames", "31536000000"}, ParseStatus::Error},
        ParseCase{"HugeAt", {"--at", "1e300"}, ParseStatus::Error},
        ParseCase{"Size", {"--offscreen", "--size", "1600x900"}, ParseStatus::Ok},
        ParseCase{"SizeOneSide", {"--size", "1600"}, ParseStatus::Error},
        ParseCase{"SizeZero", {"--size", "0x900"}, ParseStatus::Error},
        ParseCase{"SizeNegative", {"--size", "1600x-9"}, ParseStatus::Error},
        ParseCase{"SizeHuge", {"--size", "99999x900"}, ParseStatus::Error},
        ParseCase{"SizeBlank", {"--size", "1600x 900"}, ParseStatus::Error},
        ParseCase{"Start", {"--start", "menu", "--verbose"}, ParseStatus::Ok},
        ParseCase{"StartUnknown", {"--start", "title"}, ParseStatus::Error},
        ParseCase{"StartCapital", {"--start", "Intro"}, ParseStatus::Error},
        ParseCase{"StartMissing", {"--start"}, ParseStatus::Error},
        ParseCase{"AutoplayStyle", {"--autoplay", "wander", "--seed", "3"}, ParseStatus::Ok},
        ParseCase{
            "AutoplayReaction", {"--autoplay", "--autoplay-reaction", "0.3"}, ParseStatus::Ok},
        ParseCase{"AutoplayReactionTooLong", {"--autoplay-reaction", "2"}, ParseStatus::Error},
        ParseCase{"AutoplayReactionWord", {"--autoplay-reaction", "slow"}, ParseStatus::Error},
        ParseCase{"Level", {"--level", "15"}, ParseStatus::Ok},
        ParseCase{"LevelNegative", {"--level", "-1"}, ParseStatus::Error}),
    [](const auto& info) { return std::string(info.param.name); });

// Seconds are turned into steps at 60 per second and rounded to the nearest whole step, first
// through the parser and then by calling framesForSeconds directly.
TEST(CommandLineValues, SecondsBecomeFixedSteps) {
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--headless", "--seconds", "2.5", "--seed", "99"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.mode, Mode::Headless);
    // 2.5 s x 60 steps = 150.
    EXPECT_EQ(o.frames, 150u);
    EXPECT_EQ(o.seed, 99);
    EXPECT_FALSE(o.wantReport) << "no --report: no event lines kept";
    EXPECT_NE(helpText().find("--replay"), std::string::npos);
    // The same options object is parsed into again, so the checks after this look only at what
    // this command line sets.
    ASSERT_EQ(parseCommandLine({"--seconds", "0.009", "--size", "1600x900"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.frames, 1u) << "0.54 of a step rounds to one";
    // Stops the test when no size was stored, since the next two lines dereference the optional.
    ASSERT_TRUE(o.size);
    EXPECT_EQ(o.size->width, 1600);
    EXPECT_EQ(o.size->height, 900);
    // Zero and negative times give 0 steps, and so does 0.008 s (0.48 of a step). A time too long
    // to count gives kMaxFrames + 1, one past the limit, instead of overflowing in the conversion
    // to an integer.
    const struct {
        double sec;
        uint64_t frames;
    } rows[] = {{0, 0}, {-3, 0}, {0.008, 0}, {2.5, 150}, {1e300, kMaxFrames + 1}};
    for (const auto& r : rows)
        EXPECT_EQ(framesForSeconds(r.sec), r.frames) << r.sec;
}

TEST(CommandLineValues, AbilitiesKeepTheirOrderAndAnUnknownOneIsNamed) {
    using Kiv::Abilities::Id;
    Options o;
    std::string error;
    // A repeated name is kept: the list is a sequence, not a set, so three names give three
    // entries in the order typed.
    ASSERT_EQ(parseCommandLine({"--ability", "PortalRockets,Aim,PortalRockets"}, o, error),
              ParseStatus::Ok);
    EXPECT_EQ(o.abilities, (std::vector<Id>{Id::PortalRockets, Id::Aim, Id::PortalRockets}));
    // Names are matched with their case, so "lasers" is unknown although "Lasers" exists. The
    // capital form was not typed, so finding it in the message shows that the known names are
    // listed there.
    ASSERT_EQ(parseCommandLine({"--ability", "Aim,lasers"}, o, error), ParseStatus::Error);
    EXPECT_NE(error.find("'lasers'"), std::string::npos) << error;
    EXPECT_NE(error.find("Lasers"), std::string::npos) << "the known names are listed: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    // Every name the help lists is one the option takes.
    for (Id id : Kiv::Abilities::all())
        EXPECT_NE(helpText().find(Kiv::Abilities::name(id)), std::string::npos);
}

// Where a run begins: --start, else a window at the intro and every other run in a game.
TEST(CommandLineValues, FirstSceneFollowsStartElseTheMode) {
    // The first three rows leave the start unset, so the mode decides; the last three set one that
    // differs from their mode's default, so a start that was ignored would show.
    const struct {
        Mode mode;
        std::optional<Start> start;
        Start want;
    } rows[] = {{Mode::Window, {}, Start::Intro},
                {Mode::Headless, {}, Start::Game},
                {Mode::Offscreen, {}, Start::Game},
                {Mode::Window, Start::Game, Start::Game},
                {Mode::Headless, Start::Intro, Start::Intro},
                {Mode::Offscreen, Start::Menu, Start::Menu}};
    // The fields are set directly, without the parser, so these rows test firstScene alone.
    for (const auto& row : rows) {
        Options o;
        o.mode = row.mode;
        o.start = row.start;
        EXPECT_EQ(firstScene(o), row.want)
            << int(row.mode) << " " << (row.start ? int(*row.start) : -1);
    }
    // Next the parser's side: the lower-case word becomes the enum value, and verbose stays off
    // unless asked for.
    Options o;
    std::string error;
    ASSERT_EQ(parseCommandLine({"--start", "intro"}, o, error), ParseStatus::Ok);
    EXPECT_EQ(o.start, Start::Intro);
    EXPECT_FALSE(o.verbose);
    EXPECT_NE(helpText().find("--start"), std::string::npos);
    EXPECT_NE(helpText().find("--verbose"), std::string::npos);
}

} // namespace
} // namespace gametest
