// The player's saved data through the real executable, launched the way a player launches it:
// no --data-dir, HOME (with XDG_DATA_HOME set or not) at a scratch folder, one launch after
// another. The second launch shows the first one's best and stars and lists its scores, a
// setting survives, every file lands in one folder with its owner's rights whatever the umask,
// and the files earlier builds left in the old "orb" folder are brought over as a table of
// cases says, the old ones renamed, never deleted.
#include "app/OldSaves.h"
#include "support/ScratchDir.h"
#include "support/TestDir.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orb::Value;
using orb::ValueMap;
using orb::ValueVector;

struct Launch {
    int status = -1;
    nlohmann::json report;
    std::string stderrText;
};

// One launch with HOME at `home`, XDG_DATA_HOME at `xdg` (unset when empty) and `umask`.
Launch launch(const fs::path& home, const std::string& xdg, const std::string& args,
              const char* umask = "022") {
    static int n = 0;
    const fs::path out = home.parent_path() / ("launch-" + std::to_string(++n));
    const std::string cmd = std::string("umask ") + umask + "; env " +
                            (xdg.empty() ? "-u XDG_DATA_HOME" : "XDG_DATA_HOME='" + xdg + "'") +
                            " HOME='" + home.string() + "' " + VELTRANIX_EXE +
                            " --headless --quiet " + args + " --report '" + out.string() +
                            ".json' 2>'" + out.string() + ".err' >/dev/null";
    Launch l;
    l.status = std::system(cmd.c_str());
    l.report = nlohmann::json::parse(orbtest::readFile(out.string() + ".json"), nullptr, false);
    l.stderrText = orbtest::readFile(out.string() + ".err");
    return l;
}

// Lines of `text` that hold any of `parts`.
int linesWithAny(const std::string& text, std::initializer_list<const char*> parts) {
    int n = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        bool any = false;
        for (const char* p : parts)
            any = any || line.find(p) != std::string::npos;
        n += any;
        begin = end + 1;
    }
    return n;
}

std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.push_back(e.path());
    return out;
}

Value readPlist(const fs::path& path) {
    bool ok = false;
    Value v = orb::FileUtils::valueFromPlist(orbtest::readFile(path), &ok);
    return ok ? v : Value();
}

std::vector<int> scoresIn(const fs::path& path) {
    std::vector<int> out;
    const Value v = readPlist(path);
    if (v.getType() == Value::Type::Vector)
        for (const Value& e : v.asValueVector())
            out.push_back(e.asValueMap().at("score").asInt());
    return out;
}

void putPlist(const fs::path& path, const Value& v) {
    ASSERT_TRUE(orbtest::writeFile(path, orb::FileUtils::valueToPlist(v)));
}

Value scores(std::initializer_list<std::pair<int, const char*>> list) {
    ValueVector out;
    for (const auto& [s, date] : list)
        out.push_back(Value(ValueMap{{"score", Value(s)}, {"date", Value(date)}}));
    return Value(std::move(out));
}

// A player's two launches: the first plays, the second only starts. Everything the game keeps
// is in the one folder, owner-readable even under a umask of 0777.
TEST(Launches, TheNextLaunchKnowsWhatTheLastOneSaved) {
    const struct Row {
        const char* label;
        bool xdg;
        const char* umask;
    } rows[] = {{"XDG_DATA_HOME unset", false, "022"},
                {"XDG_DATA_HOME set", true, "022"},
                {"umask 0777", false, "0777"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path root = orbtest::freshScratchDir("launches", row.label);
        const fs::path home = root / "home";
        fs::create_directories(home);
        const std::string xdg = row.xdg ? (home / "data").string() : "";
        const fs::path folder = (row.xdg ? home / "data" : home / ".local/share") / "veltranix";

        const Launch first = launch(home, xdg, "--autoplay --seed 3 --seconds 60", row.umask);
        ASSERT_EQ(first.status, 0) << first.stderrText;
        ASSERT_TRUE(first.report.is_object());
        const int best = first.report["best"].get<int>();
        const int stars = first.report["stars"].get<int>();
        EXPECT_GT(best, 0) << "the built-in player ends games within 60 s";
        // A setting changed between the launches, as the settings panel saves it.
        ValueMap settings = readPlist(folder / "SETTINGS").asValueMap();
        ASSERT_FALSE(settings.empty());
        settings["MUSIC_VOLUME"] = Value(30);
        putPlist(folder / "SETTINGS", Value(settings));

        const Launch second = launch(home, xdg, "--seconds 1", row.umask);
        ASSERT_EQ(second.status, 0) << second.stderrText;
        EXPECT_EQ(second.report["best"].get<int>(), best);
        EXPECT_EQ(second.report["stars"].get<int>(), stars);
        const std::vector<int> listed = scoresIn(folder / "SCORES");
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed.front(), best);
        EXPECT_EQ(readPlist(folder / "SETTINGS").asValueMap().at("MUSIC_VOLUME").asInt(), 30);

        for (const fs::path& f : filesUnder(home)) {
            EXPECT_EQ(f.parent_path(), folder) << f << " is outside the one folder";
            struct stat st {};
            ASSERT_EQ(::stat(f.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0600, 0600u) << f;
        }
        for (const char* name : {"GD", "GD.bak", "SETTINGS", "SCORES", "SCORES.bak"})
            EXPECT_TRUE(fs::exists(folder / name)) << name;
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0700, 0700u);
    }
}

// What earlier builds left in "orb" beside our folder, case by case: the launch's best and
// stars, our files afterwards, and what became of the old ones.
TEST(Launches, FilesOfTheOldFolderAreBroughtOverOnce) {
    const Value oldGD(ValueMap{{"SCORE", Value(57)}, {"CNT_STARS", Value(2)}});
    const Value ourGD(ValueMap{{"SCORE", Value(80)}, {"CNT_STARS", Value(1)}});
    const Value oldScores = scores({{57, "2031-07-01T10:00:00Z"}, {40, "2031-07-01T09:00:00Z"}});
    const Value ourScores = scores({{80, "2031-07-02T10:00:00Z"}, {57, "2031-07-01T10:00:00Z"}});
    const std::string garbage = "<plist version=\"1.0\"><dict><key>SCORE";
    const struct Row {
        const char* label;
        std::function<void(const fs::path& old, const fs::path& ours)> setUp;
        int best, stars;
        std::vector<int> listed;
        const char* says; // in the one SAVE line ("" = no line at all)
        bool oldRenamed;  // else the old GD is left as it was
    } rows[] = {
        {"only orb",
         [&](const fs::path& old, const fs::path&) {
             putPlist(old / "GD", oldGD);
             putPlist(old / "GD.bak", oldGD);
             putPlist(old / "SCORES", oldScores);
             putPlist(old / "SETTINGS", Value(ValueMap{{"MUSIC_VOLUME", Value(40)}}));
         },
         57,
         2,
         {57, 40},
         "GD (best 57, 2 stars), SETTINGS, SCORES (2 scores)",
         true},
        {"only the old last good copies",
         [&](const fs::path& old, const fs::path&) {
             putPlist(old / "GD.bak", oldGD);
             putPlist(old / "SCORES.bak", oldScores);
         },
         57,
         2,
         {57, 40},
         "GD (best 57, 2 stars), SCORES (2 scores)",
         true},
        {"only veltranix",
         [&](const fs::path&, const fs::path& ours) {
             putPlist(ours / "GD", ourGD);
             putPlist(ours / "SCORES", ourScores);
         },
         80,
         1,
         {80, 57},
         "",
         false},
        {"both, each with a better value",
         [&](const fs::path& old, const fs::path& ours) {
             putPlist(old / "GD", oldGD);
             putPlist(old / "SCORES", oldScores);
             putPlist(ours / "GD", ourGD);
             putPlist(ours / "SCORES", ourScores);
         },
         80,
         2,
         {80, 57, 40},
         "GD (best 80, 2 stars), SCORES (3 scores)",
         true},
        {"both, the old GD damaged",
         [&](const fs::path& old, const fs::path& ours) {
             ASSERT_TRUE(orbtest::writeFile(old / "GD", garbage));
             putPlist(ours / "GD", ourGD);
         },
         80,
         1,
         {},
         "cannot be read as a saved-data file and is left as it is",
         false},
        {"both, our GD damaged",
         [&](const fs::path& old, const fs::path& ours) {
             putPlist(old / "GD", oldGD);
             ASSERT_TRUE(orbtest::writeFile(ours / "GD", garbage));
         },
         57,
         2,
         {},
         "GD (best 57, 2 stars)",
         true},
        {"the old folder unreadable",
         [&](const fs::path& old, const fs::path& ours) {
             // A file where the folder should be: unreadable as a folder even for root.
             fs::create_directories(old.parent_path());
             ASSERT_TRUE(orbtest::writeFile(old, "not a folder"));
             putPlist(ours / "GD", ourGD);
         },
         80,
         1,
         {},
         "cannot be read; it is left as it is",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const fs::path root = orbtest::freshScratchDir("launches", row.label);
        const fs::path home = root / "home";
        const fs::path old = home / ".local/share" / Kiv::OldSaves::kOldFolderName;
        const fs::path ours = home / ".local/share/veltranix";
        fs::create_directories(ours);
        row.setUp(old, ours);
        const std::string oldGDBytes = orbtest::readFile(old / "GD");

        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE("launch " + std::to_string(n));
            const Launch l = launch(home, "", "--start menu --frames 30");
            ASSERT_EQ(l.status, 0) << l.stderrText;
            EXPECT_EQ(l.report["best"].get<int>(), row.best);
            EXPECT_EQ(l.report["stars"].get<int>(), row.stars);
            if (!row.listed.empty()) {
                EXPECT_EQ(scoresIn(ours / "SCORES"), row.listed);
            }
            // Said at the first launch; again only while the old file is left as it was.
            const bool said = *row.says != '\0' && (n == 1 || !row.oldRenamed);
            EXPECT_EQ(linesWithAny(l.stderrText, {"old save folder", "is left as it is"}),
                      said ? 1 : 0)
                << l.stderrText;
            if (said) {
                EXPECT_NE(l.stderrText.find(row.says), std::string::npos) << l.stderrText;
            }
        }
        if (row.oldRenamed) {
            EXPECT_FALSE(fs::exists(old / "GD"));
            EXPECT_TRUE(fs::exists(old / "GD.migrated") || fs::exists(old / "GD.bak.migrated"));
        } else if (!oldGDBytes.empty()) {
            EXPECT_EQ(orbtest::readFile(old / "GD"), oldGDBytes) << "left as it was";
        }
        if (std::string(row.label) == "only veltranix") {
            EXPECT_FALSE(fs::exists(old)) << "nothing makes the old folder";
        }
        if (std::string(row.label) == "only orb") {
            EXPECT_EQ(readPlist(ours / "SETTINGS").asValueMap().at("MUSIC_VOLUME").asInt(), 40);
        }
    }
}

// An explicit folder is the caller's: nothing is brought over from the old one.
TEST(Launches, AnExplicitDataFolderTakesNothingFromTheOldOne) {
    const fs::path root = orbtest::freshTestDir("launches");
    const fs::path home = root / "home";
    putPlist(home / ".local/share/orb/GD", Value(ValueMap{{"SCORE", Value(57)}}));
    const Launch l = launch(
        home, "", "--start menu --frames 30 --data-dir '" + (root / "chosen").string() + "'");
    ASSERT_EQ(l.status, 0) << l.stderrText;
    EXPECT_EQ(l.report["best"].get<int>(), 0);
    EXPECT_TRUE(fs::exists(home / ".local/share/orb/GD"));
    EXPECT_FALSE(fs::exists(home / ".local/share/veltranix"));
}

} // namespace
