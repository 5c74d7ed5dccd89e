// Tests of Kiv::GD: first launch, merge with an older file, unknown keys kept, values that
// survive a restart, keys asked for but never defaulted, one row per corrupt-file shape, and
// the whole-file replace that leaves nothing but "GD" behind.
#include "data/GD.h"

#include "game/GameFixture.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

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

    // The file's contents as a map; fails the test when it is not a valid plist.
    orb::ValueMap readFile() const {
        std::ifstream in(gdPath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        bool ok = false;
        orb::ValueMap map = orb::FileUtils::valueMapFromPlist(text, &ok);
        EXPECT_TRUE(ok) << text;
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
    EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD"}));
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

TEST_F(GDTest, CorruptFileGivesDefaultsAndOneLogLine) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::pair<const char*, std::string> shapes[] = {
        {"empty", ""},
        {"text", "this is not a property list"},
        {"binary", std::string("\x00\xff\x13\x37\x00\x01", 6)},
        {"truncated", header + "<dict><key>SCORE</key><integer>5"},
        {"array root", header + "<array><integer>1</integer></array></plist>"},
        {"no plist root", "<dict><key>SCORE</key><integer>5</integer></dict>"},
        {"two dicts", header + "<dict/><dict/></plist>"},
        {"key without value", header + "<dict><key>SCORE</key></dict></plist>"},
        {"value without key", header + "<dict><integer>5</integer></dict></plist>"},
    };
    for (const auto& [what, text] : shapes) {
        SCOPED_TRACE(what);
        writeRaw(text);
        orbtest::LogCapture log(orb::LogLevel::Debug);
        GDSaved saved;
        EXPECT_TRUE(saved.get("SOUND_ON").asBool());
        EXPECT_EQ(saved.get("SCORE").asInt(), 0);
        EXPECT_EQ(saved.get("CNT_STARS").asInt(), 0);
        ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 1u);
        EXPECT_EQ(log.lines.back().tag, "SAVE");
        // The damaged file is replaced by a valid one holding the defaults.
        EXPECT_EQ(readFile(), (orb::ValueMap{{"CNT_STARS", 0}, {"SCORE", 0}, {"SOUND_ON", true}}));
    }
}

TEST_F(GDTest, EveryWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    GDSaved saved;
    for (int i = 1; i <= 5; ++i) {
        saved.set("SCORE", i * 10);
        EXPECT_EQ(readFile().at("SCORE").asInt(), i * 10);
        EXPECT_EQ(listDir(dir_), (std::vector<std::string>{"GD"}));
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
