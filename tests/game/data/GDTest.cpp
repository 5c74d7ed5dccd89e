// Tests of Kiv::GD: first launch, merge with an older file, unknown keys kept, values that
// survive a restart, keys asked for but never defaulted, one row per damaged-file shape (kept
// aside, values from the last good copy), dead temporaries cleared at launch, failing saves
// said once, and the whole-file replace that leaves only "GD" and its last good copy behind.
#include "data/GD.h"

#include "game/GameFixture.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using gametest::freshWritableDir;
using Kiv::GD::GDSaved;
using orbtest::listDir;

class GDTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = freshWritableDir(); }

    std::string gdPath() const { return dir_ + "GD"; }

    void writeRaw(const std::string& text) const {
        std::ofstream(gdPath(), std::ios::binary) << text;
    }

    void writeMap(const orb::ValueMap& map) const {
        ASSERT_TRUE(orb::FileUtils::getInstance()->writeValueMapToFile(map, gdPath()));
    }

    // The contents of `name` in the data folder as a map; fails the test when it is not a
    // valid plist.
    orb::ValueMap readFile(const std::string& name = "GD") const {
        const std::string text = orbtest::readFile(dir_ + name);
        bool ok = false;
        orb::ValueMap map = orb::FileUtils::valueMapFromPlist(text, &ok);
        EXPECT_TRUE(ok) << name << ": " << text;
        return map;
    }

    std::string dir_;
};

TEST_F(GDTest, FirstLaunchUsesDefaultsAndWritesTheFile) {
    orbtest::LogCapture log(orb::LogLevel::Debug);
    GDSaved saved;
    EXPECT_EQ(saved.get("SOUND_ON"), orb::Value(true));
    EXPECT_EQ(saved.get("SCORE"), orb::Value(0));
    EXPECT_EQ(saved.get("CNT_STARS"), orb::Value(0));
    EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), 0u) << "a first launch is not an error";

    const orb::ValueMap file = readFile();
    EXPECT_EQ(file, (orb::ValueMap{{"CNT_STARS", 0}, {"SCORE", 0}, {"SOUND_ON", true}}));
    EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD", "GD.bak"}));
    EXPECT_EQ(orbtest::readFile(dir_ + "GD.bak"), orbtest::readFile(gdPath()));
    EXPECT_EQ(GDSaved::filePath(), gdPath());
}

TEST_F(GDTest, OlderFileIsMergedWithDefaults) {
    writeMap({{"SCORE", 57}});
    GDSaved saved;
    EXPECT_EQ(saved.get("SCORE").asInt(), 57);
    EXPECT_TRUE(saved.get("SOUND_ON").asBool());
    EXPECT_EQ(saved.get("CNT_STARS").asInt(), 0);
    EXPECT_EQ(readFile(), (orb::ValueMap{{"CNT_STARS", 0}, {"SCORE", 57}, {"SOUND_ON", true}}));
}

TEST_F(GDTest, FileValuesWinOverDefaults) {
    writeMap({{"SOUND_ON", false}, {"SCORE", 1200}, {"CNT_STARS", 2}});
    GDSaved saved;
    EXPECT_FALSE(saved.get("SOUND_ON").asBool());
    EXPECT_EQ(saved.get("SCORE").asInt(), 1200);
    EXPECT_EQ(saved.get("CNT_STARS").asInt(), 2);
}

TEST_F(GDTest, UnknownKeysAreKeptAndWrittenBack) {
    writeMap({{"SCORE", 3}, {"LEGACY_NAME", "pilot"}, {"OLD_COUNT", 9}, {"OLD_FLAG", false}});
    GDSaved saved;
    saved.set("CNT_STARS", 1);
    const orb::ValueMap file = readFile();
    EXPECT_EQ(file.at("LEGACY_NAME"), orb::Value("pilot"));
    EXPECT_EQ(file.at("OLD_COUNT"), orb::Value(9));
    EXPECT_EQ(file.at("OLD_FLAG"), orb::Value(false));
    EXPECT_EQ(file.at("SCORE"), orb::Value(3));
    EXPECT_EQ(file.at("CNT_STARS"), orb::Value(1));
    EXPECT_EQ(saved.get("LEGACY_NAME").asString(), "pilot");
}

TEST_F(GDTest, SetValuesSurviveARestart) {
    {
        GDSaved saved;
        saved.set("CNT_STARS", 2);
        saved.set("SOUND_ON", false);
        saved.set("SCORE", 88);
    }
    GDSaved restarted;
    EXPECT_EQ(restarted.get("CNT_STARS").asInt(), 2);
    EXPECT_FALSE(restarted.get("SOUND_ON").asBool());
    EXPECT_EQ(restarted.get("SCORE").asInt(), 88);
}

TEST_F(GDTest, KeyNeverDefaultedIsAddedEmptyAndWrittenNextTime) {
    GDSaved saved;
    const orb::Value v = saved.get("NEVER_SEEN");
    EXPECT_TRUE(v.isNull());
    EXPECT_FALSE(v.asBool());
    EXPECT_EQ(v.asInt(), 0);
    EXPECT_EQ(readFile().count("NEVER_SEEN"), 0u) << "get alone does not write";
    saved.set("SCORE", 1);
    const orb::ValueMap file = readFile();
    ASSERT_EQ(file.count("NEVER_SEEN"), 1u);
    EXPECT_FALSE(file.at("NEVER_SEEN").asBool());
    EXPECT_EQ(file.at("NEVER_SEEN").asInt(), 0);
}

// Each damaged shape, once with a last good copy beside it (a player with progress) and once
// without (defaults): the damaged bytes are kept aside, named in the one log line, and "GD"
// is a good file again.
TEST_F(GDTest, DamagedFileIsKeptAsideAndTheLastGoodCopyRestoresEverything) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const orb::ValueMap progress = {
        {"CNT_STARS", 2}, {"SCORE", 57}, {"SOUND_ON", false}, {"LEGACY_NAME", "pilot"}};
    const std::string good = orb::FileUtils::valueMapToPlist(progress);
    const std::pair<const char*, std::string> shapes[] = {
        {"empty", ""},
        {"short by three bytes", good.substr(0, good.size() - 3)},
        {"cut mid-dict", good.substr(0, good.size() / 2)},
        {"binary plist", std::string("bplist00\xd1\x01\x02UCOUNT\x10\x02\x08\x0b", 19)},
        {"text", "this is not a property list"},
        {"zero bytes", std::string(6, '\0')},
        {"array root", header + "<array><integer>1</integer></array></plist>"},
        {"no plist root", "<dict><key>SCORE</key><integer>5</integer></dict>"},
        {"two dicts", header + "<dict/><dict/></plist>"},
        {"key without value", header + "<dict><key>SCORE</key></dict></plist>"},
        {"value without key", header + "<dict><integer>5</integer></dict></plist>"},
    };
    const orb::ValueMap defaults = {{"CNT_STARS", 0}, {"SCORE", 0}, {"SOUND_ON", true}};
    for (const bool withCopy : {true, false}) {
        for (const auto& [what, text] : shapes) {
            SCOPED_TRACE(std::string(what) + (withCopy ? ", with a last good copy" : ", alone"));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            if (withCopy) {
                // A player's progress, saved the usual way; then the file goes bad.
                writeMap(progress);
                GDSaved before;
            }
            writeRaw(text);
            orbtest::LogCapture log(orb::LogLevel::Debug);
            GDSaved saved;
            const orb::ValueMap& want = withCopy ? progress : defaults;
            for (const auto& [key, value] : want)
                EXPECT_EQ(saved.get(key), value) << key;
            ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 1u) << log.dump();
            const orbtest::LoggedLine& line = log.lines.back();
            EXPECT_EQ(line.tag, "SAVE");
            EXPECT_NE(line.line.find("'" + dir_ + "GD.damaged'"), std::string::npos) << line.line;
            EXPECT_EQ(line.line.find("'" + dir_ + "GD.bak'") != std::string::npos, withCopy)
                << line.line;
            EXPECT_EQ(orbtest::readFile(dir_ + "GD.damaged"), text);
            EXPECT_EQ(readFile(), want);
            EXPECT_EQ(readFile("GD.bak"), want);
        }
    }
}

TEST_F(GDTest, EachDamagedLaunchKeepsItsOwnCopy) {
    for (const char* text : {"first bad", "second bad", "third bad"}) {
        writeRaw(text);
        GDSaved saved;
    }
    EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD", "GD.bak", "GD.damaged", "GD.damaged.2",
                                                       "GD.damaged.3"}));
    EXPECT_EQ(orbtest::readFile(dir_ + "GD.damaged"), "first bad");
    EXPECT_EQ(orbtest::readFile(dir_ + "GD.damaged.3"), "third bad");
}

// A "GD" that is a folder can be neither read nor replaced: the values come from the last good
// copy, the folder is left alone, and the failing saves are reported once, naming the folder.
TEST_F(GDTest, SavesThatFailAreReportedOnceUntilOneSucceeds) {
    writeMap({{"CNT_STARS", 1}, {"SCORE", 300}});
    { GDSaved first; } // leaves its last good copy
    std::filesystem::remove(gdPath());
    std::filesystem::create_directories(gdPath() + "/inside");

    orbtest::LogCapture log(orb::LogLevel::Debug);
    GDSaved saved;
    EXPECT_EQ(saved.get("CNT_STARS").asInt(), 1);
    EXPECT_EQ(saved.get("SCORE").asInt(), 300);
    for (int i = 0; i < 5; ++i)
        saved.set("SCORE", 400 + i);
    EXPECT_EQ(saved.get("SCORE").asInt(), 404) << "memory keeps what the file could not";
    ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 2u) << log.dump();
    EXPECT_EQ(log.countTag("SAVE"), 2u) << "the unreadable file, then the first failed save";
    EXPECT_NE(log.lines[1].line.find("'" + dir_ + "'"), std::string::npos) << log.lines[1].line;
    EXPECT_NE(saved.getWriteError().find("'" + dir_ + "'"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(gdPath() + "/inside"));
    EXPECT_EQ(readFile("GD.bak").at("SCORE").asInt(), 300) << "the good copy is not touched";

    // Once the folder is gone the next save lands, and a later failure is news again.
    std::filesystem::remove_all(gdPath());
    saved.set("CNT_STARS", 2);
    EXPECT_EQ(saved.getWriteError(), "");
    EXPECT_EQ(readFile().at("SCORE").asInt(), 404);
    EXPECT_EQ(readFile("GD.bak").at("CNT_STARS").asInt(), 2);
    std::filesystem::remove(gdPath());
    std::filesystem::create_directories(gdPath());
    saved.set("CNT_STARS", 0);
    saved.set("CNT_STARS", 1);
    EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), 3u) << log.dump();
}

// A process killed inside a save leaves its temporary; the next launch clears those of "GD"
// and of its copy, and nothing else.
TEST_F(GDTest, LaunchRemovesTemporariesOfUnfinishedSaves) {
    const std::vector<std::string> stale = {".GD.tmp.a1B2c3", ".GD.tmp.XXXXXX",
                                            ".GD.bak.tmp.zz9900"};
    const std::vector<std::string> others = {".GD.tmp.toolong1", ".GD.tmp.", ".other.tmp.abcdef",
                                             "GD.tmp.abcdef", "notes.txt"};
    for (const auto& name : stale)
        ASSERT_TRUE(orbtest::writeFile(dir_ + name, "half a save"));
    for (const auto& name : others)
        ASSERT_TRUE(orbtest::writeFile(dir_ + name, "not ours"));
    std::filesystem::create_directories(dir_ + ".GD.tmp.folder");
    GDSaved saved;
    std::vector<std::string> want = {"GD", "GD.bak", ".GD.tmp.folder"};
    want.insert(want.end(), others.begin(), others.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(listDir(dir_), want);
}

// The real thing: a process saving as fast as it can is killed at an arbitrary moment. The
// next launch finds a good file (the last or an earlier save) and no temporary.
TEST_F(GDTest, KilledMidSaveLosesNothingAndLeavesNothing) {
    { GDSaved first; }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GDSaved saving;
            for (int i = 1;; ++i)
                saving.set("SCORE", i);
        }
        ::usleep(20000 + 7000 * attempt);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        orbtest::LogCapture log(orb::LogLevel::Debug);
        GDSaved relaunched;
        EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), 0u) << log.dump();
        EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD", "GD.bak"}));
        EXPECT_EQ(readFile(), readFile("GD.bak"));
    }
}

TEST_F(GDTest, EveryWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    GDSaved saved;
    for (int i = 1; i <= 5; ++i) {
        saved.set("SCORE", i * 10);
        EXPECT_EQ(readFile().at("SCORE").asInt(), i * 10);
        EXPECT_EQ(readFile("GD.bak").at("SCORE").asInt(), i * 10);
        EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD", "GD.bak"}));
    }
    // A reader holding the old file keeps a complete old copy: the new one arrives by rename,
    // never by truncating and rewriting the file in place.
    std::filesystem::create_hard_link(gdPath(), dir_ + "reader");
    saved.set("SCORE", 999);
    bool ok = false;
    std::ifstream in(dir_ + "reader", std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(orb::FileUtils::valueMapFromPlist(old, &ok).at("SCORE").asInt(), 50);
    EXPECT_TRUE(ok);
    EXPECT_EQ(readFile().at("SCORE").asInt(), 999);
}

TEST_F(GDTest, SharedHoldsTheThreeParts) {
    Kiv::GD::Shared* shared = Kiv::GD::Shared::getInstance();
    EXPECT_EQ(shared, Kiv::GD::Shared::getInstance());
    EXPECT_FLOAT_EQ(shared->getConst().value, 1.0f);
    shared->getStatic().level = 4;
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getStatic().level, 4);
    shared->getStatic().level = 0;
    EXPECT_STREQ(Kiv::GD::pathGDFile, "GD");
}

} // namespace
