// The game's settings file: the shipped file is read as it stands, a usable value replaces the
// default, and each kind of bad file or value keeps the default with exactly one log line.
#include "data/GameSettings.h"
#include "support/Assets.h"
#include "support/LogCapture.h"
#include "support/TestDir.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Kiv::GD::GameSettings;

// Two entry points are exercised: fromPlist takes text built in memory and reports a refusal
// through `why`, while load finds the file through FileUtils and reports through the log. This
// helper wraps a body in the XML header and one dict, so a case states only its keys. Tests that
// call load hold a FileUtilsState from before their first change to the shared FileUtils until
// they end.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

TEST(GameSettings, TheShippedFileGivesAStoreLink) {
    orbtest::FileUtilsState keep;
    orbtest::useGeneratedAssets();
    orbtest::LogCapture log;
    const GameSettings s = GameSettings::load();
    EXPECT_EQ(log.countTag("SETTINGS"), 0u) << log.dump();
    EXPECT_EQ(s.storeLink.rfind("https://", 0), 0u) << s.storeLink;
}

TEST(GameSettings, AUsableLinkReplacesTheDefault) {
    std::string why;
    const GameSettings s = GameSettings::fromPlist(
        plist("<key>STORE_LINK</key><string>https://store.example/x?id=1&amp;b=2</string>\n"
              "<key>SOMETHING_ELSE</key><integer>3</integer>\n"),
        why);
    EXPECT_TRUE(why.empty()) << why;
    // The XML escape `&amp;` must arrive decoded as a plain `&`, and the unrelated integer key
    // must not count as an error.
    EXPECT_EQ(s.storeLink, "https://store.example/x?id=1&b=2");
}

TEST(GameSettings, BadFilesAndValuesKeepTheDefault) {
    // In the "cut short" row the wrapper takes 68 characters before the body, so cutting at 90
    // leaves 22 of the body, ending on the `<` that would open the string tag.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"empty", ""},
        {"not xml", "STORE_LINK=https://store.example/x"},
        {"cut short", plist("<key>STORE_LINK</key><string>https://st").substr(0, 90)},
        {"no link", plist("<key>OTHER</key><string>x</string>\n")},
        {"empty link", plist("<key>STORE_LINK</key><string></string>\n")},
        {"a number", plist("<key>STORE_LINK</key><integer>5</integer>\n")},
        {"two lines", plist("<key>STORE_LINK</key><string>https://a.example\nrm -rf</string>\n")},
        {"a tab", plist("<key>STORE_LINK</key><string>https://a.example\t</string>\n")},
    };
    for (const auto& r : rows) {
        std::string why;
        const GameSettings s = GameSettings::fromPlist(r.text, why);
        EXPECT_FALSE(why.empty()) << r.name;
        EXPECT_EQ(s.storeLink, Kiv::GD::kDefaultStoreLink) << r.name;
    }
}

TEST(GameSettings, AMissingOrBadFileIsSaidOnceAndTheGameGoesOn) {
    orbtest::FileUtilsState keep;
    // The trailing slash matters because the file name is appended directly to `dir` further down.
    const std::string dir = orbtest::freshTestDir("settings").string() + "/";
    auto* files = orb::FileUtils::getInstance();
    files->setDefaultResourceRootPath(dir);
    files->setSearchPaths({});
    {
        orbtest::LogCapture log;
        EXPECT_EQ(GameSettings::load().storeLink, Kiv::GD::kDefaultStoreLink);
        EXPECT_EQ(log.countTag("SETTINGS"), 1u) << log.dump();
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load reads it.
    std::ofstream(dir + Kiv::GD::pathSettingsFile) << plist("<key>STORE_LINK</key><true/>\n");
    {
        orbtest::LogCapture log;
        EXPECT_EQ(GameSettings::load().storeLink, Kiv::GD::kDefaultStoreLink);
        EXPECT_EQ(log.countTag("SETTINGS"), 1u) << log.dump();
        EXPECT_EQ(log.count(Kiv::GD::pathSettingsFile), 1u) << log.dump();
    }
}

} // namespace
