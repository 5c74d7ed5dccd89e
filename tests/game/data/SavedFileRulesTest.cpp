// The one rule every kept file follows ("GD", "SETTINGS", "SCORES", "ACHIEVEMENTS"), as a table
// of damage cases run on each of the four through its real owner, launch after launch: a missing
// or damaged file with a good last copy is restored from it and written back at once, so the
// next launches find it again and the copy never loses what it held; bad files are kept aside.
// Also: a copy is not replaced by fewer entries unless they went on purpose, and a "GD" with
// more stars than a player can own is read as two.
#include "data/GD.h"
#include "data/SavedFile.h"
#include "data/Settings.h"
#include "game/GameFixture.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include "platform/FileUtils.h"
#include "platform/KivLocalRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using orb::Value;
using orb::ValueMap;
using orb::ValueVector;

struct KeptFile {
    const char* name;
    Value playerData;     // what the player had saved
    std::string expected; // what a launch shows of it
    // One launch: the owner reads the file and does what a launch does with it; what it shows.
    std::function<std::string()> launch;
};

ValueMap score(int s, const char* date) { return {{"score", Value(s)}, {"date", Value(date)}}; }

std::string scoresShown() {
    KivLocalRecords r;
    r.load();
    // The menu sends the saved best at every visit (what emptied the list once).
    r.submitScore(900);
    std::string out;
    for (const auto& s : r.getScores())
        out += (out.empty() ? "" : ",") + std::to_string(s.score);
    return out;
}

std::string achievementsShown() {
    KivLocalRecords r;
    r.load();
    r.unlock("level_3", 3); // already there: changes nothing
    std::string out;
    for (const auto& a : r.getAchievements())
        out += (out.empty() ? "" : ",") + a.name;
    return out;
}

std::vector<KeptFile> keptFiles() {
    return {
        {"GD",
         Value(
             ValueMap{{"SCORE", Value(900)}, {"CNT_STARS", Value(2)}, {"SOUND_ON", Value(false)}}),
         "900/2/0",
         [] {
             Kiv::GD::GDSaved gd;
             return std::to_string(gd.get("SCORE").asInt()) + "/" +
                    std::to_string(gd.get("CNT_STARS").asInt()) + "/" +
                    std::to_string(gd.get("SOUND_ON").asBool());
         }},
        {"SETTINGS",
         Value(ValueMap{{"MUSIC_VOLUME", Value(30)},
                        {"EFFECTS_VOLUME", Value(70)},
                        {"SHAKE", Value("half")},
                        {"REDUCED_FLASHING", Value(true)},
                        {"FULLSCREEN", Value(false)},
                        {"STEERED_SEC", Value(1.5)}}),
         "30/70/half/1",
         [] {
             Kiv::Settings s;
             return std::to_string(s.getMusicVolumePercent()) + "/" +
                    std::to_string(s.getEffectsVolumePercent()) + "/" +
                    Kiv::Settings::shakeName(s.getShake()) + "/" +
                    std::to_string(s.isReducedFlashing());
         }},
        {"SCORES",
         Value(ValueVector{Value(score(900, "2031-07-04T18:20:00Z")),
                           Value(score(800, "2031-07-03T18:20:00Z")),
                           Value(score(700, "2031-07-02T18:20:00Z"))}),
         "900,800,700", scoresShown},
        {"ACHIEVEMENTS",
         Value(ValueVector{Value(ValueMap{{"name", Value("level_3")},
                                          {"level", Value(3)},
                                          {"date", Value("2031-07-02T18:20:00Z")}}),
                           Value(ValueMap{{"name", Value("level_5")},
                                          {"level", Value(5)},
                                          {"date", Value("2031-07-03T18:20:00Z")}})}),
         "level_3,level_5", achievementsShown},
    };
}

class SavedFileRules : public ::testing::Test {
protected:
    void SetUp() override { dir_ = gametest::freshWritableDir(); }
    void put(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(orbtest::writeFile(dir_ + name, bytes));
    }
    Value parsed(const std::string& name) const {
        bool ok = false;
        Value v = orb::FileUtils::valueFromPlist(orbtest::readFile(dir_ + name), &ok);
        return ok ? v : Value();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ + name); }
    std::string dir_;
};

// Each case on each file, then two more launches: what the player saved is shown every time,
// the file is back after the first, its copy still holds everything, and a damaged file's bytes
// are kept aside.
TEST_F(SavedFileRules, RecoveredFilesAreWrittenBackAndSurviveTheNextLaunches) {
    const struct Case {
        const char* label;
        bool main, mainDamaged, copy, copyDamaged;
        bool restored; // the player's data comes back
        int lines;     // at the first launch
    } cases[] = {
        {"missing, with a last good copy", false, false, true, false, true, 1},
        {"damaged, with a last good copy", true, true, true, false, true, 1},
        {"good, with a damaged copy", true, false, true, true, true, 1},
        {"damaged, with a damaged copy", true, true, true, true, false, 1},
        {"damaged, no copy", true, true, false, false, false, 1},
        {"missing, no copy (a first launch)", false, false, false, false, false, 0},
    };
    for (const KeptFile& file : keptFiles()) {
        const std::string good = orb::FileUtils::valueToPlist(file.playerData);
        const std::string bad = good.substr(0, good.size() / 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file.name) + ", " + c.label);
            dir_ = gametest::freshWritableDir();
            const std::string name = file.name, copy = name + Kiv::kLastGoodSuffix;
            if (c.main) put(name, c.mainDamaged ? bad : good);
            if (c.copy) put(copy, c.copyDamaged ? bad + "x" : good);
            for (int launch = 1; launch <= 3; ++launch) {
                SCOPED_TRACE("launch " + std::to_string(launch));
                orbtest::LogCapture log(orb::LogLevel::Info);
                const std::string shown = file.launch();
                if (c.restored) {
                    EXPECT_EQ(shown, file.expected);
                }
                EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), launch == 1 ? size_t(c.lines) : 0u)
                    << log.dump();
                ASSERT_TRUE(exists(name)) << "written back at once";
                ASSERT_TRUE(exists(copy));
                EXPECT_EQ(orbtest::readFile(dir_ + name), orbtest::readFile(dir_ + copy));
                if (c.restored) {
                    EXPECT_EQ(parsed(copy), file.playerData) << "the copy lost data";
                }
            }
            if (c.mainDamaged) {
                EXPECT_EQ(orbtest::readFile(dir_ + name + ".damaged"), bad);
            }
            if (c.copyDamaged) {
                EXPECT_EQ(orbtest::readFile(dir_ + copy + ".damaged"), bad + "x");
            }
        }
    }
}

// A good file holding fewer entries than its copy (an older build's mistake, a hand edit) does
// not shrink the copy when it is saved: one line, and the copy keeps what it held. Entries the
// owner drops on purpose (a list cut to its ten best) do go.
TEST_F(SavedFileRules, TheCopyIsNotReplacedByFewerEntriesUnlessOnPurpose) {
    Kiv::SavedFile file("SCORES", "RECORDS", "scores file");
    const Value three = keptFiles()[2].playerData;
    const Value one(ValueVector{Value(score(900, "2031-07-04T18:20:00Z"))});
    put("SCORES", orb::FileUtils::valueToPlist(one));
    put("SCORES.bak", orb::FileUtils::valueToPlist(three));
    orbtest::LogCapture log(orb::LogLevel::Info);
    ASSERT_EQ(file.load(KivLocalRecords::isScoresList).value, one);
    EXPECT_TRUE(file.write(one));
    EXPECT_TRUE(file.write(one));
    EXPECT_EQ(parsed("SCORES"), one);
    EXPECT_EQ(parsed("SCORES.bak"), three);
    EXPECT_EQ(log.countTag("RECORDS"), 1u) << log.dump();
    EXPECT_TRUE(file.write(one, Kiv::SavedFile::Fewer::Intended));
    EXPECT_EQ(parsed("SCORES.bak"), one);

    // Twelve scores in the file: the ten best are kept, and the copy follows them at once.
    ValueVector twelve;
    for (int i = 12; i >= 1; --i)
        twelve.push_back(Value(score(i * 10, "2031-07-04T18:20:00Z")));
    put("SCORES", orb::FileUtils::valueToPlist(Value(twelve)));
    put("SCORES.bak", orb::FileUtils::valueToPlist(Value(twelve)));
    KivLocalRecords records;
    records.load();
    EXPECT_EQ(records.getScores().size(), KivLocalRecords::kMaxScores);
    EXPECT_EQ(parsed("SCORES.bak").asValueVector().size(), KivLocalRecords::kMaxScores);
    EXPECT_EQ(parsed("SCORES"), parsed("SCORES.bak"));
}

// A player owns at most two stars; a hand-edited 42 would pay for 42 revives.
TEST_F(SavedFileRules, MoreThanTwoSavedStarsAreReadAsTwo) {
    for (const int stars : {3, 42}) {
        put("GD", orb::FileUtils::valueMapToPlist({{"CNT_STARS", Value(stars)}, {"SCORE", 57}}));
        orbtest::LogCapture log(orb::LogLevel::Info);
        Kiv::GD::GDSaved gd;
        EXPECT_EQ(gd.get("CNT_STARS").asInt(), 2) << stars;
        EXPECT_EQ(gd.get("SCORE").asInt(), 57);
        ASSERT_EQ(log.countTag("SAVE"), 1u) << log.dump();
        EXPECT_NE(log.lines[0].line.find(std::to_string(stars) + " stars"), std::string::npos);
        EXPECT_EQ(parsed("GD").asValueMap().at("CNT_STARS").asInt(), 2);
    }
    put("GD", orb::FileUtils::valueMapToPlist({{"CNT_STARS", Value(2)}}));
    orbtest::LogCapture log(orb::LogLevel::Info);
    Kiv::GD::GDSaved gd;
    EXPECT_EQ(gd.get("CNT_STARS").asInt(), 2);
    EXPECT_EQ(log.countTag("SAVE"), 0u);
}

} // namespace
