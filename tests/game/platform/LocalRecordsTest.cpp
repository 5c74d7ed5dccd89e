// Tests of the desktop's local records: the leaderboard's order, its ties (the older entry
// first), the eleventh score dropping and the best sent again changing nothing; the files as
// written and read back; one row per damaged shape (kept aside, the last good copy read);
// achievements kept once with their level through the services facade; and a seeded autoplay
// run of several games leaving its best scores in "SCORES".
#include "app/RunDriver.h"
#include "data/GD.h"
#include "support/Assets.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/TestDir.h"

#include "platform/FileUtils.h"
#include "platform/KivLocalRecords.h"
#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

namespace {

using Score = KivLocalRecords::Score;

class LocalRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    void fresh() {
        dir_ = orbtest::freshTestDir("game").string() + "/";
        orb::FileUtils::getInstance()->setWritablePath(dir_);
        tick_ = 0;
    }
    // A clock that moves one second per call, so dates tell the entries apart.
    KivLocalRecords::Clock clock() {
        return [this] { return KivLocalRecords::isoDate(std::time_t(2000000000) + tick_++); };
    }
    std::vector<int> scoresOf(const KivLocalRecords& r) const {
        std::vector<int> out;
        for (const Score& s : r.getScores())
            out.push_back(s.score);
        return out;
    }
    orb::Value readValue(const std::string& name) const {
        bool ok = false;
        orb::Value v = orb::FileUtils::valueFromPlist(orbtest::readFile(dir_ + name), &ok);
        EXPECT_TRUE(ok) << name;
        return v;
    }
    void writeRaw(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }

    std::string dir_;
    int tick_ = 0;
};

TEST_F(LocalRecordsTest, ScoresGoInOrderTiesKeepTheOlderFirstAndTheEleventhDrops) {
    KivLocalRecords r(clock());
    r.load();
    EXPECT_FALSE(r.submitScore(0)) << "a fresh install's menu sends its best of 0";
    EXPECT_TRUE(r.getScores().empty());
    for (int s : {50, 120, 80, 80, 10})
        EXPECT_TRUE(r.submitScore(s)) << s;
    EXPECT_EQ(scoresOf(r), (std::vector<int>{120, 80, 80, 50, 10}));
    // The two 80s: the first submitted (the older date) stays first.
    EXPECT_LT(r.getScores()[1].date, r.getScores()[2].date);

    EXPECT_FALSE(r.submitScore(120)) << "the best sent again is not a new run";
    EXPECT_FALSE(r.submitScore(-1));
    for (int s : {70, 60, 40, 30, 20})
        r.submitScore(s);
    EXPECT_EQ(scoresOf(r), (std::vector<int>{120, 80, 80, 70, 60, 50, 40, 30, 20, 10}));
    EXPECT_FALSE(r.submitScore(5)) << "an eleventh below them all never enters";
    EXPECT_FALSE(r.submitScore(10)) << "a tie with the last would be eleventh";
    EXPECT_TRUE(r.submitScore(65));
    EXPECT_EQ(scoresOf(r), (std::vector<int>{120, 80, 80, 70, 65, 60, 50, 40, 30, 20}));
    EXPECT_TRUE(r.submitScore(500));
    EXPECT_EQ(r.getScores().front().score, 500);
    EXPECT_EQ(r.getScores().size(), KivLocalRecords::kMaxScores);
}

TEST_F(LocalRecordsTest, TheFileIsAnArrayOfScoreAndDateBestFirstAndReadsBack) {
    {
        KivLocalRecords r(clock());
        r.load();
        r.submitScore(7);
        r.submitScore(9);
    }
    const orb::Value file = readValue("SCORES");
    ASSERT_EQ(file.getType(), orb::Value::Type::Vector);
    ASSERT_EQ(file.asValueVector().size(), 2u);
    const orb::ValueMap& first = file.asValueVector()[0].asValueMap();
    EXPECT_EQ(first.at("score"), orb::Value(9));
    EXPECT_EQ(first.at("date"), orb::Value("2033-05-18T03:33:21Z"));
    EXPECT_EQ(orbtest::readFile(dir_ + "SCORES.bak"), orbtest::readFile(dir_ + "SCORES"));

    KivLocalRecords again(clock());
    again.load();
    EXPECT_EQ(scoresOf(again), (std::vector<int>{9, 7}));
    EXPECT_EQ(again.getScores()[1].date, "2033-05-18T03:33:20Z");
}

TEST_F(LocalRecordsTest, ReadableListsOutOfOrderOrTooLongArePutRight) {
    orb::ValueVector list;
    for (int s : {3, 9, 9, 1, 4, 8, 2, 7, 6, 5, 11, 0}) {
        orb::ValueMap m;
        m["score"] = orb::Value(s);
        m["date"] = orb::Value("d" + std::to_string(list.size()));
        list.emplace_back(std::move(m));
    }
    writeRaw("SCORES", orb::FileUtils::valueToPlist(orb::Value(list)));
    orbtest::LogCapture log;
    KivLocalRecords r(clock());
    r.load();
    EXPECT_EQ(scoresOf(r), (std::vector<int>{11, 9, 9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(r.getScores()[1].date, "d1") << "ties keep their order in the file";
    EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), 0u) << log.dump();
}

TEST_F(LocalRecordsTest, DamagedFilesAreKeptAsideAndTheLastGoodCopyRead) {
    const auto entry = [](orb::Value score, orb::Value date) {
        orb::ValueMap m;
        m["score"] = std::move(score);
        m["date"] = std::move(date);
        return orb::Value(orb::ValueVector{orb::Value(std::move(m))});
    };
    const struct {
        const char* name;
        std::string text;
    } shapes[] = {
        {"garbage", "not a list at all"},
        {"empty", ""},
        {"a dict at the top", orb::FileUtils::valueMapToPlist({{"score", 3}})},
        {"a score as text", orb::FileUtils::valueToPlist(entry(orb::Value("90"), orb::Value("d")))},
        {"no date", orb::FileUtils::valueToPlist(entry(orb::Value(90), orb::Value(4)))},
        {"an entry that is not a dict",
         orb::FileUtils::valueToPlist(orb::Value(orb::ValueVector{orb::Value(90)}))},
    };
    for (const auto& shape : shapes) {
        for (bool withCopy : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (withCopy ? ", with a copy" : ", no copy"));
            fresh();
            if (withCopy) {
                KivLocalRecords first(clock());
                first.load();
                first.submitScore(42);
            }
            writeRaw("SCORES", shape.text);
            orbtest::LogCapture log;
            KivLocalRecords r(clock());
            r.load();
            EXPECT_EQ(scoresOf(r), withCopy ? std::vector<int>{42} : std::vector<int>{});
            ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 1u) << log.dump();
            EXPECT_EQ(log.lines[0].tag, "RECORDS");
            EXPECT_NE(log.lines[0].line.find("'" + dir_ + "SCORES.damaged'"), std::string::npos)
                << log.lines[0].line;
            EXPECT_EQ(orbtest::readFile(dir_ + "SCORES.damaged"), shape.text);
            // The next game's score lands on the restored list.
            r.submitScore(12);
            EXPECT_EQ(scoresOf(r), withCopy ? (std::vector<int>{42, 12}) : std::vector<int>{12});
        }
    }
}

// Through the facade, as the game calls it: every game's score, the best sent again by the
// menu and the leaderboard button, achievements as the levels are reached, and the two views.
TEST_F(LocalRecordsTest, DesktopPluginKeepsScoresAndAchievementsAndOpensTheViews) {
    auto owned = std::make_unique<KivServicesDesktop>(clock());
    KivServicesDesktop* desktop = owned.get();
    auto previous = KivServices::setPlugin(std::move(owned));
    int boardViews = 0, achievementViews = 0;
    desktop->onShowLeaderboard = [&] { ++boardViews; };
    desktop->onShowAchievements = [&] { ++achievementViews; };

    auto& play = KivServices::getInstance()->getGooglePlay();
    using GP = KivServices::GooglePlay;
    play.lb_submitScore(GP::ID_LB::Best, 40);
    play.lb_submitScore(GP::ID_LB::Best, 90);
    play.lb_submitScore(GP::ID_LB::Best, 90); // the menu re-sending the saved best
    play.lb_submitScore(GP::ID_LB::Best, 60);
    play.lb_showLeaderboard(GP::ID_LB::Best);
    EXPECT_EQ(scoresOf(desktop->getRecords()), (std::vector<int>{90, 60, 40}));
    EXPECT_EQ(boardViews, 1);

    play.ach_unlockAchievement(GP::ID_ACH::Level3);
    play.ach_unlockAchievement(GP::ID_ACH::Level10);
    play.ach_unlockAchievement(GP::ID_ACH::Level3); // a later game reaching level 3 again
    play.ach_showAchievements();
    EXPECT_EQ(achievementViews, 1);
    const auto& ach = desktop->getRecords().getAchievements();
    ASSERT_EQ(ach.size(), 2u);
    EXPECT_EQ(ach[0].name, "level_3");
    EXPECT_EQ(ach[0].level, 3);
    EXPECT_EQ(ach[1].name, "level_10");
    EXPECT_EQ(ach[1].level, 10);
    EXPECT_LT(ach[0].date, ach[1].date);

    // Read back in a new process, and per data folder: another folder starts empty.
    KivLocalRecords reread(clock());
    reread.load();
    EXPECT_EQ(reread.getAchievements(), ach);
    const std::string first = dir_;
    orb::FileUtils::getInstance()->setWritablePath(first + "other/");
    EXPECT_TRUE(desktop->getRecords().getScores().empty());
    EXPECT_TRUE(desktop->getRecords().getAchievements().empty());
    orb::FileUtils::getInstance()->setWritablePath(first);
    EXPECT_EQ(scoresOf(desktop->getRecords()), (std::vector<int>{90, 60, 40}));

    KivServices::setPlugin(std::move(previous));
}

TEST(LocalRecordsDates, AreIsoEightSixOhOneInUtc) {
    EXPECT_EQ(KivLocalRecords::isoDate(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(KivLocalRecords::isoDate(951782400), "2000-02-29T00:00:00Z");
    const std::string now = KivLocalRecords::isoDate(std::time(nullptr));
    const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
    ASSERT_EQ(now.size(), shape.size()) << now;
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(now[i])) != 0
                                    : now[i] == shape[i])
            << now;
}

// Several seeded games played by the built-in player: "SCORES" lists their scores best first,
// at most ten, the first equal to the saved best. The wanderer plays them: its short games fill
// the board in a third of the steps that the dodging player needs for a few.
TEST_F(LocalRecordsTest, AutoplayRunOfSeveralGamesFillsTheBoard) {
    KivServices::setPlugin(nullptr); // the desktop plug-in, as a player's run has
    Kiv::Run::Options o;
    o.mode = Kiv::Run::Mode::Headless;
    o.seed = 3;
    o.autoplay = true;
    o.autoplayStyle = Kiv::Run::AutoplayStyle::Wander;
    o.frames = 60 * 60 * 2;
    o.dataDir = dir_;
    o.assetsDir = orbtest::assetDir().string();
    orbtest::FileUtilsState keepFiles;
    const Kiv::Run::RunResult result = Kiv::Run::runGame(o);
    ASSERT_EQ(result.exitCode, 0) << result.error;
    const size_t at = result.summary.find(" games,");
    ASSERT_NE(at, std::string::npos) << result.summary;
    const size_t from = result.summary.rfind(' ', at - 1) + 1;
    const int played = std::stoi(result.summary.substr(from, at - from));
    ASSERT_GE(played, 3) << "the run should end several games: " << result.summary;

    const orb::Value file = readValue("SCORES");
    const orb::ValueVector& list = file.asValueVector();
    ASSERT_FALSE(list.empty());
    EXPECT_LE(list.size(), KivLocalRecords::kMaxScores);
    // Ended games only: the one still running when the run stops is not on the board.
    EXPECT_LE(list.size(), size_t(played));
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].asValueMap().at("score").asInt(),
                  list[i].asValueMap().at("score").asInt());
    bool ok = false;
    const orb::ValueMap gd = orb::FileUtils::valueMapFromPlist(orbtest::readFile(dir_ + "GD"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(list[0].asValueMap().at("score"), gd.at("SCORE"));
}

} // namespace
