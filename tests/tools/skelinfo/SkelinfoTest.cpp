// skelinfo as a program: the summary of each fixture, one-line failures on bad files, a
// rendered pose, and the generated asset tree's skeletons.
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "render/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(ORB_SOURCE_DIR) + "/tests/engine/skeleton/fixtures/";

struct Result {
    int code;
    std::string out, err;
};

using orbtest::readFile;

// Unlike `freshScratchDir`, this keeps what is already there, so the tests share one folder and
// files from an earlier run stay. A test that checks for an output has to remove the old one
// first.
std::string tmpDir() {
    const fs::path d = orbtest::scratchRoot() / "skelinfo";
    fs::create_directories(d);
    return d.string();
}

// `env` prefixes the command (variables for the child only).
Result run(const std::string& args, const std::string& env = "") {
    // Every run reuses these two files. Their contents are read into the Result before returning,
    // so a later run does not disturb an earlier Result.
    const std::string out = tmpDir() + "/out.txt", err = tmpDir() + "/err.txt";
    const std::string cmd =
        env + " " + std::string(SKELINFO_PATH) + " " + args + " >" + out + " 2>" + err;
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS has meaning only after a normal exit. Anything else becomes -1, which matches
    // none of the codes the tests expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Counts newline characters, so a message without a final newline counts as 0 lines, not 1.
size_t lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

class Summary : public ::testing::TestWithParam<const char*> {};

TEST_P(Summary, ListsArmaturesBonesSlotsAndAnimations) {
    const Result r = run(kFixtures + GetParam() + " " + kFixtures + "Test_tex.json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    // With exceptions off, malformed output gives a discarded value, so the failure can print what
    // the program wrote.
    ASSERT_FALSE(j.is_discarded()) << r.out;
    ASSERT_EQ(j["armatures"].size(), 1u);
    const auto& a = j["armatures"][0];
    EXPECT_EQ(a["name"], "Armature");
    // JSON arrays compare in order, so this pins the order of the bones as well as their names.
    EXPECT_EQ(a["bones"], nlohmann::json({"root", "body", "arm"}));
    EXPECT_EQ(a["slots"][0]["name"], "body");
    EXPECT_EQ(a["slots"][0]["displays"].size(), 2u);
    EXPECT_EQ(a["slots"][2]["name"], "fx");
    ASSERT_EQ(a["animations"].size(), 3u);
    const auto& move = a["animations"][0];
    EXPECT_EQ(move["name"], "move");
    EXPECT_DOUBLE_EQ(move["duration"].get<double>(), 1.0);
    EXPECT_EQ(move["playTimes"], 0);
    EXPECT_EQ(move["events"], nlohmann::json({"hit"}));
    EXPECT_DOUBLE_EQ(a["animations"][1]["duration"].get<double>(), 0.5);
    EXPECT_EQ(a["animations"][1]["playTimes"], 2);
    EXPECT_EQ(j["atlas"]["regions"], 4);
}

// Both fixtures go through the same expectations, so the two files must give the same values for
// everything checked above.
INSTANTIATE_TEST_SUITE_P(Skelinfo, Summary,
                         ::testing::Values("Test45_ske.json", "Test55_ske.json"));

TEST(Skelinfo, BadFilesFailWithOneLine) {
    const std::string t = tmpDir();
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before the program starts. This one stops in the middle of the armature object.
    std::ofstream(t + "/cut_ske.json") << R"({"version":"4.5","armature":[{"name":"A")";
    std::ofstream(t + "/old_ske.json") << R"({"version":"2.3","armature":[]})";
    std::ofstream(t + "/bad_tex.json") << R"({"SubTexture":[]})";
    const std::string atlas = kFixtures + "Test_tex.json", ske = kFixtures + "Test45_ske.json";
    struct Row {
        std::string args, needle;
    };
    // Each row breaks one thing and keeps the other inputs valid, so the needle shows that the
    // intended check rejected it. The last two use good files and ask for a name that does not
    // exist.
    const Row rows[] = {
        {t + "/cut_ske.json " + atlas, "not valid JSON"},
        {t + "/old_ske.json " + atlas, "unsupported version"},
        {ske + " " + t + "/bad_tex.json", "imagePath"},
        {t + "/missing_ske.json " + atlas, "no such file"},
        {ske + " " + atlas + " --render " + t + "/x.png --armature Nope", "no armature"},
        {ske + " " + atlas + " --render " + t + "/x.png --animation nope", "no animation"},
    };
    for (const Row& r : rows) {
        const Result res = run(r.args);
        EXPECT_EQ(res.code, 1) << r.args;
        EXPECT_EQ(lines(res.err), 1u) << res.err;
        EXPECT_NE(res.err.find(r.needle), std::string::npos) << res.err;
        EXPECT_TRUE(res.out.empty());
    }
    // Wrong usage exits with 2, apart from the 1 of bad input: here the atlas argument is absent,
    // and below an option is unknown.
    EXPECT_EQ(run(ske).code, 2);
    EXPECT_EQ(run(ske + " " + atlas + " --bogus").code, 2);
}

struct Counts {
    int red = 0, green = 0, blue = 0;
};

// The three tests exclude one another, so a pixel is counted at most once. Blue at half strength
// over a red body, about (128, 0, 128), fails the red test because 128 is not above 200, and
// passes the blue one.
Counts countColours(const orb::Image& img) {
    Counts c;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const int r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
        if (r > 200 && g < 40 && b < 40) ++c.red;
        if (g > 200 && r < 40 && b < 40) ++c.green;
        if (b > 60 && g < 40) ++c.blue; // the half-transparent arm, over body or background
    }
    return c;
}

TEST(Skelinfo, RendersAPose) {
    const std::string png = tmpDir() + "/pose.png";
    for (const char* ske : {"Test45_ske.json", "Test55_ske.json"}) {
        struct Row {
            const char* time;
            bool alt; // the body shows its second display from 0.3 s
        };
        for (const Row& row : {Row{"0.1", false}, Row{"0.5", true}}) {
            // Without this, an image left by the previous pose could pass for the new one.
            fs::remove(png);
            const Result r =
                run(kFixtures + ske + " " + kFixtures + "Test_tex.json --render " + png +
                    " --armature Armature --animation move --time " + row.time + " --size 128x128");
            // Exit code 3 skips instead of failing. The skip returns from the whole test, so the
            // remaining poses and fixtures are not tried either.
            if (r.code == 3) GTEST_SKIP() << "no offscreen GL here: " << r.err;
            ASSERT_EQ(r.code, 0) << r.err;
            orb::Image img;
            ASSERT_TRUE(img.loadFromFile(png));
            EXPECT_EQ(img.width, 128);
            const Counts c = countColours(img);
            // The image has 128 x 128 = 16384 pixels. The arm needs only a trace of blue, while
            // the body must cover more than 1000 pixels, about 6 %.
            EXPECT_GT(c.blue, 50) << ske << " t=" << row.time;
            if (row.alt) {
                EXPECT_GT(c.green, 1000) << ske;
                // Zero red proves that the second display replaced the first and was not drawn
                // over part of it.
                EXPECT_EQ(c.red, 0) << ske;
            } else {
                EXPECT_GT(c.red, 1000) << ske;
                EXPECT_EQ(c.green, 0) << ske;
            }
        }
    }
}

// The generated asset tree: every skeleton reads and holds "Armature".
TEST(Skelinfo, ReadsTheGeneratedSkeletons) {
    const fs::path db = orbtest::assetPath("db");
    // Iterating a missing folder would throw, so this stops first with a readable message.
    ASSERT_TRUE(fs::is_directory(db)) << "no generated skeletons at " << db;
    int seen = 0;
    for (const auto& dir : fs::directory_iterator(db)) {
        if (!dir.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            const std::string name = f.path().filename().string();
            // "_ske.json" has 9 characters. The length test comes first because `size() - 9` would
            // wrap around on a shorter name. Below, the same 9 are cut to find the atlas:
            // "Cat_ske.json" leaves "Cat", giving "Cat_tex.json".
            if (name.size() < 9 || name.substr(name.size() - 9) != "_ske.json") continue;
            const std::string atlas =
                f.path().string().substr(0, f.path().string().size() - 9) + "_tex.json";
            const Result r = run(f.path().string() + " " + atlas);
            ASSERT_EQ(r.code, 0) << f.path() << ": " << r.err;
            const auto j = nlohmann::json::parse(r.out, nullptr, false);
            ASSERT_FALSE(j.is_discarded());
            EXPECT_EQ(j["armatures"][0]["name"], "Armature") << f.path();
            ++seen;
        }
    }
    // A tree without skeleton files would otherwise pass with nothing checked.
    EXPECT_GT(seen, 0);
}

} // namespace
