// Tests of the services facade through the recording plug-in: the start-up order, the names
// every enumeration maps to, arguments and answers passing through, the desktop plug-in's one
// line per call, and the share seam (desktop clipboard + log, recording double).
#include "game/ServiceCalls.h"
#include "support/LogCapture.h"

#include "platform/KivHost.h"
#include "platform/KivHostDesktop.h"
#include "platform/KivHostRecording.h"
#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "platform/KivServicesRecording.h"

#include <gtest/gtest.h>

namespace {

using Admob = KivServices::Admob;
using GooglePlay = KivServices::GooglePlay;
using Call = KivServiceCall;

// Every test here begins with a new recording plug-in behind the facade and looks at what reached
// it. rec_ is a plain pointer that nothing in this class deletes, so it must not be used once
// another plug-in has been set.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override { rec_ = KivServicesRecording::install(); }
    // Null brings the desktop plug-in back, so no recorder or prepared answer carries over into
    // the next test.
    void TearDown() override { KivServices::setPlugin(nullptr); }

    KivServices& services() { return *KivServices::getInstance(); }
    KivServicesRecording* rec_ = nullptr;
};

// Calls are compared as text so that a failed check prints readable lines. Comparing whole lists
// also checks the order and catches extra calls.
std::vector<std::string> describe(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        out.push_back(describeServiceCall(c));
    return out;
}

TEST_F(ServicesTest, InitStartsThePluginsInOrder) {
    services().init();
    // The same list opens the launch sequence in ServicesFlowTest, so a change to the start-up
    // order shows in both places.
    EXPECT_EQ(describe(rec_->calls), gametest::kServicesInitCalls);
}

TEST_F(ServicesTest, EnumerationsMapToTheConfiguredNames) {
    // The numeric values are pinned as well as the names, so reordering an enumeration fails here
    // even when the names still match.
    EXPECT_EQ(static_cast<int>(Admob::ID::GameOver), 0);
    EXPECT_EQ(static_cast<int>(Admob::ID::HomeBanner), 1);
    EXPECT_EQ(static_cast<int>(GooglePlay::ID_LB::Best), 0);
    EXPECT_EQ(services().getAdmob().name(Admob::ID::GameOver), "gameover");
    EXPECT_EQ(services().getAdmob().name(Admob::ID::HomeBanner), "homeBanner");
    EXPECT_EQ(services().getGooglePlay().name(GooglePlay::ID_LB::Best), "ldb1");
    const std::pair<GooglePlay::ID_ACH, const char*> achievements[] = {
        {GooglePlay::ID_ACH::Level3, "level_3"},   {GooglePlay::ID_ACH::Level5, "level_5"},
        {GooglePlay::ID_ACH::Level10, "level_10"}, {GooglePlay::ID_ACH::Level13, "level_13"},
        {GooglePlay::ID_ACH::Level15, "level_15"},
    };
    // The row's position is also its expected enumeration value: row 2 is Level10, which must
    // equal 2 and map to "level_10". The bound is written out, so it has to grow with the table.
    for (int i = 0; i < 5; ++i) {
        const auto& [id, name] = achievements[i];
        EXPECT_EQ(static_cast<int>(id), i);
        EXPECT_EQ(services().getGooglePlay().name(id), name);
        // Cleared on each pass because the comparison below expects exactly one call; without this
        // the second pass would find two.
        rec_->calls.clear();
        services().getGooglePlay().ach_unlockAchievement(id);
        // This compares the structured call rather than its text: the plug-in must receive the
        // configured name as its argument, not the enumeration's number.
        EXPECT_EQ(rec_->calls,
                  (std::vector<Call>{{"GooglePlay", "ach_unlockAchievement", {name}}}));
    }
}

TEST_F(ServicesTest, GameCallsForwardNamesAndArguments) {
    Admob& ads = services().getAdmob();
    GooglePlay& play = services().getGooglePlay();
    ads.cache(Admob::ID::HomeBanner);
    ads.show(Admob::ID::HomeBanner);
    ads.show(Admob::ID::GameOver);
    ads.cache(Admob::ID::GameOver);
    play.lb_submitScore(GooglePlay::ID_LB::Best, 431);
    play.lb_showLeaderboard(GooglePlay::ID_LB::Best);
    play.ach_showAchievements();
    services().getGoogleAnalytics().logEvent("game", "end", "score", 12);
    play.lb_getPlayerCenteredScores(GooglePlay::ID_LB::Best, 1, 2, 25);
    // Names appear in quotes and numbers without, so the text also shows which kind of value each
    // argument was passed as.
    EXPECT_EQ(describe(rec_->calls),
              (std::vector<std::string>{
                  "Admob.cache(\"homeBanner\")",
                  "Admob.show(\"homeBanner\")",
                  "Admob.show(\"gameover\")",
                  "Admob.cache(\"gameover\")",
                  "GooglePlay.lb_submitScore(\"ldb1\", 431)",
                  "GooglePlay.lb_showLeaderboard(\"ldb1\")",
                  "GooglePlay.ach_showAchievements()",
                  "GoogleAnalytics.logEvent(\"game\", \"end\", \"score\", 12)",
                  "GooglePlay.lb_getPlayerCenteredScores(\"ldb1\", 1, 2, 25)",
              }));
    // callsTo picks out one plug-in's calls. The nine calls above split into four for Admob, four
    // for GooglePlay and one for GoogleAnalytics.
    EXPECT_EQ(rec_->callsTo("Admob").size(), 4u);
    EXPECT_EQ(rec_->callsTo("GooglePlay").size(), 4u);
}

TEST_F(ServicesTest, QueriesReturnThePluginsAnswers) {
    Admob& ads = services().getAdmob();
    GooglePlay& play = services().getGooglePlay();
    // With no answer prepared, the recorder gives false, 0 or an empty string. These checks must
    // come before the answers are filled in below.
    EXPECT_FALSE(ads.isAvailable(Admob::ID::GameOver));
    EXPECT_EQ(ads.getCurrBannerHeight(), 0);
    EXPECT_EQ(play.main_getPlayerId(), "");
    // Answers are keyed by plug-in and method alone; the ad's id is not part of the key.
    rec_->answers["Admob.isAvailable"] = true;
    rec_->answers["Admob.getCurrBannerHeight"] = 50;
    rec_->answers["GooglePlay.main_isSignedIn"] = true;
    rec_->answers["GooglePlay.main_getPlayerId"] = "p-42";
    EXPECT_TRUE(ads.isAvailable(Admob::ID::GameOver));
    EXPECT_EQ(ads.getCurrBannerHeight(), 50);
    EXPECT_TRUE(play.main_isSignedIn());
    EXPECT_EQ(play.main_getPlayerId(), "p-42");
}

TEST_F(ServicesTest, PlayerAccountDataIsReadFieldByField) {
    // The key names only the method, so this one answer serves all nine field reads. The fields
    // can therefore be told apart only by the arguments recorded below, not by their values.
    rec_->answers["GooglePlay.main_getPlayerAccountField"] = "v";
    const GooglePlay::PlayerAccountData d = services().getGooglePlay().main_getPlayerAccountData();
    std::vector<std::string> fields;
    for (const auto& c : rec_->calls) {
        // ASSERT rather than EXPECT, so that the test stops before args[0] is read from a call
        // that has no arguments.
        ASSERT_EQ(c.method, "main_getPlayerAccountField");
        ASSERT_EQ(c.args.size(), 1u);
        fields.push_back(c.args[0].asString());
    }
    EXPECT_EQ(fields,
              (std::vector<std::string>{"display_name", "name", "player_id", "title",
                                        "icon_image_uri", "hires_image_uri", "last_play_timestamp",
                                        "retrieved_timestamp", "server_auth_code"}));
    // The first and the last field read stand for the whole structure: both must have received the
    // plug-in's answer.
    EXPECT_EQ(d.display_name, "v");
    EXPECT_EQ(d.server_auth_code, "v");
}

// A plain TEST, because the ServicesTest fixture would put the recorder in place of the desktop
// plug-in whose log is wanted here.
TEST(ServicesDesktop, LogsOneDebugLinePerCall) {
    KivServices::setPlugin(nullptr); // the desktop plug-in
    // The capture has to be opened at Debug, the level of the lines checked below.
    orbtest::LogCapture log(orb::LogLevel::Debug);
    KivServices::getInstance()->getAdmob().cache(KivServices::Admob::ID::GameOver);
    KivServices::getInstance()->getGooglePlay().lb_submitScore(KivServices::GooglePlay::ID_LB::Best,
                                                               7);
    // A query logs a line too, which makes this the third one, and the desktop plug-in answers
    // that it is not connected.
    EXPECT_FALSE(KivServices::getInstance()->getGooglePlay().main_isConnected());
    ASSERT_EQ(log.lines.size(), 3u);
    for (const auto& l : log.lines) {
        EXPECT_EQ(l.level, orb::LogLevel::Debug);
        EXPECT_EQ(l.tag, "SERVICES");
    }
    EXPECT_NE(log.lines[0].line.find("Admob.cache(\"gameover\")"), std::string::npos);
    EXPECT_NE(log.lines[1].line.find("GooglePlay.lb_submitScore(\"ldb1\", 7)"), std::string::npos);
}

TEST(Host, DesktopCopiesToTheClipboardAndLogs) {
    std::vector<std::string> clipboard;
    // The desktop host is given its clipboard as a function, so the test can collect the text
    // without touching the system's clipboard.
    KivHost::set(std::make_unique<KivHostDesktop>([&](const std::string& text) {
        clipboard.push_back(text);
        return true;
    }));
    orbtest::LogCapture log(orb::LogLevel::Debug);
    KivHost::get().callShare("BEAT THIS: I scored 12 on #VELTRANIX \nlink");
    // The text must arrive unchanged, including the space and line break before the last word.
    EXPECT_EQ(clipboard, (std::vector<std::string>{"BEAT THIS: I scored 12 on #VELTRANIX \nlink"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].tag, "SERVICES");
    EXPECT_NE(log.lines[0].line.find("I scored 12"), std::string::npos);
    // The host's function refers to the local vector, so the host is replaced before that vector
    // goes out of scope.
    KivHost::set(nullptr);
}

TEST(Host, DesktopWithoutClipboardOnlyLogs) {
    // With null set, the host in use has no clipboard function from the test, and a share must
    // still leave its one log line.
    KivHost::set(nullptr);
    orbtest::LogCapture log(orb::LogLevel::Debug);
    KivHost::get().callShare("hello");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Host, RecordingKeepsSharesInOrder) {
    // rec is valid only until the host is replaced, so the shares are read before set(nullptr).
    KivHostRecording* rec = KivHostRecording::install();
    KivHost::get().callShare("one");
    KivHost::get().callShare("two");
    EXPECT_EQ(rec->shares, (std::vector<std::string>{"one", "two"}));
    KivHost::set(nullptr);
}

} // namespace
