// Tests of Kiv::Settings, the player's "SETTINGS" file: defaults on a first launch, values that
// survive a restart, one row per bad value (clamped or defaulted, all said in one line and
// written back fixed), one row per damaged-file shape (kept aside, values from the last good
// copy), unknown keys kept, "GD" left alone, and the volumes reaching the audio engine's music
// and effects groups separately, for instances already playing too.
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Settings.h"
#include "game/GameFixture.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include "audio/internal/NullAudioEngine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using gametest::freshWritableDir;
using Kiv::Settings;

// Each test gets its own data folder and a silent audio engine, so files and volumes left by one
// test can't leak into the next. Tests plant a "SETTINGS" file with the write helpers, or let
// Settings create one, then build a Settings, which loads and repairs the file. They check its
// getters, the captured log and what readMap finds on disk. A restart is played by building a
// second Settings over the same folder. The volume test follows the values one step further, into
// the engine's groups.
class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshWritableDir();
        // setAudioEngine hands back the engine it replaces, and the fixture owns that one until
        // TearDown.
        previousAudio_ = orb::setAudioEngine(orb::createNullAudioEngine());
    }
    // Puts back the engine that was current before the test, whichever null engine the test ended
    // with.
    void TearDown() override { orb::setAudioEngine(std::move(previousAudio_)); }

    // Binary mode puts the damaged shapes on disk byte for byte. The stream is a temporary, so it
    // is flushed and closed at the end of the statement, before a Settings reads the file.
    void writeRaw(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    // Goes around Settings on purpose: its setters clamp, so a value such as 250 can only get into
    // the file this way. No "SETTINGS.bak" is written beside it.
    void writeMap(const orb::ValueMap& map) const {
        writeRaw("SETTINGS", orb::FileUtils::valueMapToPlist(map));
    }
    // A file that doesn't parse fails the test, but the helper still returns a map. EXPECT is used
    // because ASSERT needs a function returning void.
    orb::ValueMap readMap(const std::string& name = "SETTINGS") const {
        bool ok = false;
        orb::ValueMap map = orb::FileUtils::valueMapFromPlist(orbtest::readFile(dir_ + name), &ok);
        EXPECT_TRUE(ok) << name;
        return map;
    }
    // Looks the engine up on each call, so after a swap it answers for the new one. The current
    // engine must be a NullAudioEngine, or the cast gives null.
    orb::NullAudioEngine& audio() const {
        return *dynamic_cast<orb::NullAudioEngine*>(orb::getAudioEngine());
    }

    std::string dir_;
    std::unique_ptr<orb::AudioEngine> previousAudio_;
};

TEST_F(PlayerSettingsTest, FirstLaunchWritesTheDefaultsQuietly) {
    // Starts capturing before Settings is built, because loading is where a complaint would be
    // logged.
    orbtest::LogCapture log(orb::LogLevel::Debug);
    Settings s;
    EXPECT_EQ(s.getMusicVolumePercent(), 100);
    EXPECT_EQ(s.getEffectsVolumePercent(), 100);
    EXPECT_EQ(s.getShake(), Settings::Shake::Full);
    EXPECT_FALSE(s.isReducedFlashing());
    EXPECT_FALSE(s.isFullscreen());
    EXPECT_EQ(log.countAtLeast(orb::LogLevel::Info), 0u) << log.dump();
    // Compares the whole map, so a setting added to the defaults must be added here too.
    EXPECT_EQ(readMap(), (orb::ValueMap{{"EFFECTS_VOLUME", 100},
                                        {"FULLSCREEN", false},
                                        {"MUSIC_VOLUME", 100},
                                        {"REDUCED_FLASHING", false},
                                        {"SHAKE", "full"},
                                        {"STEERED_SEC", 0.0}}));
    EXPECT_EQ(orbtest::listDir(dir_), (std::vector<std::string>{"SETTINGS", "SETTINGS.bak"}));
}

TEST_F(PlayerSettingsTest, ChangesSurviveARestartAndSettersClamp) {
    {
        Settings s;
        s.setMusicVolumePercent(73); // between steps: the nearest one
        s.setEffectsVolumePercent(140);
        s.setShake(Settings::Shake::Half);
        s.setReducedFlashing(true);
        s.setFullscreen(true);
        EXPECT_EQ(s.getMusicVolumePercent(), 70);
        EXPECT_EQ(s.getEffectsVolumePercent(), 100);
        // The lower end is tried last, so 0 is the value that the restart below has to find.
        s.setEffectsVolumePercent(-20);
        EXPECT_EQ(s.getEffectsVolumePercent(), 0);
        s.addSteeredSec(1.25);
        // 1.25 + 2.0 = 3.25, and the negative amount after it changes nothing. These numbers are
        // exact in binary, so the total can be compared closely after its trip through the file.
        s.addSteeredSec(2.0);
        s.addSteeredSec(-4.0); // nothing to take back
    }
    Settings again;
    EXPECT_EQ(again.getMusicVolumePercent(), 70);
    EXPECT_EQ(again.getEffectsVolumePercent(), 0);
    EXPECT_EQ(again.getShake(), Settings::Shake::Half);
    EXPECT_FLOAT_EQ(again.getShakeScale(), 0.5f);
    EXPECT_TRUE(again.isReducedFlashing());
    EXPECT_TRUE(again.isFullscreen());
    EXPECT_DOUBLE_EQ(again.getSteeredSec(), 3.25);
}

TEST_F(PlayerSettingsTest, BadValuesAreFixedInOneLineAndWrittenBack) {
    // Each row lists the file's content, then what must come out of it. Volumes go to the nearest
    // ten, with 55 going up to 60 and 42 down to 40. Out-of-range numbers go to the nearer end,
    // and a wrong type gives the default. Keys absent from a row also read as defaults.
    const struct {
        const char* name;
        orb::ValueMap file;
        int music, effects;
        Settings::Shake shake;
        bool flashing;
    } cases[] = {
        {"between steps", {{"MUSIC_VOLUME", 55}}, 60, 100, Settings::Shake::Full, false},
        {"above the range", {{"MUSIC_VOLUME", 250}}, 100, 100, Settings::Shake::Full, false},
        {"below the range", {{"EFFECTS_VOLUME", -5}}, 100, 0, Settings::Shake::Full, false},
        {"a real", {{"EFFECTS_VOLUME", 33.3}}, 100, 30, Settings::Shake::Full, false},
        {"text for a volume", {{"MUSIC_VOLUME", "loud"}}, 100, 100, Settings::Shake::Full, false},
        {"a flag for a volume", {{"EFFECTS_VOLUME", true}}, 100, 100, Settings::Shake::Full, false},
        {"an unknown shake", {{"SHAKE", "wobbly"}}, 100, 100, Settings::Shake::Full, false},
        {"a number for the shake", {{"SHAKE", 1}}, 100, 100, Settings::Shake::Full, false},
        {"text for a flag", {{"REDUCED_FLASHING", "yes"}}, 100, 100, Settings::Shake::Full, false},
        {"text for the steered time",
         {{"STEERED_SEC", "long"}},
         100,
         100,
         Settings::Shake::Full,
         false},
        {"a negative steered time", {{"STEERED_SEC", -3}}, 100, 100, Settings::Shake::Full, false},
        {"several at once",
         {{"MUSIC_VOLUME", 1000}, {"EFFECTS_VOLUME", 42}, {"SHAKE", "half"}, {"FULLSCREEN", 3}},
         100,
         40,
         Settings::Shake::Half,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per row, so no "SETTINGS.bak" from the row before is there to be read or
        // listed.
        dir_ = freshWritableDir();
        writeMap(c.file);
        orbtest::LogCapture log;
        Settings s;
        EXPECT_EQ(s.getMusicVolumePercent(), c.music);
        EXPECT_EQ(s.getEffectsVolumePercent(), c.effects);
        EXPECT_EQ(s.getShake(), c.shake);
        EXPECT_EQ(s.isReducedFlashing(), c.flashing);
        // Holds for the row with FULLSCREEN 3 as well: a number isn't taken as true.
        EXPECT_FALSE(s.isFullscreen());
        EXPECT_EQ(s.getSteeredSec(), 0.0);
        // Exactly one line even for the row with several bad values, so problems are gathered
        // before they are logged.
        ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 1u) << log.dump();
        EXPECT_EQ(log.lines[0].tag, "SETTINGS");
        EXPECT_NE(log.lines[0].line.find(dir_ + "SETTINGS"), std::string::npos);
        // Written back fixed, so the next launch is quiet.
        EXPECT_EQ(readMap().at("MUSIC_VOLUME"), orb::Value(c.music));
        orbtest::LogCapture quiet;
        Settings again;
        EXPECT_EQ(quiet.countAtLeast(orb::LogLevel::Info), 0u) << quiet.dump();
        EXPECT_EQ(orbtest::listDir(dir_), (std::vector<std::string>{"SETTINGS", "SETTINGS.bak"}))
            << "a bad value is not a damaged file";
    }
}

TEST_F(PlayerSettingsTest, DamagedFileIsKeptAsideAndTheLastGoodCopyRead) {
    const struct {
        const char* name;
        std::string text;
    } shapes[] = {
        {"garbage", "this is not a property list"},
        {"empty", ""},
        {"truncated", orb::FileUtils::valueMapToPlist({{"MUSIC_VOLUME", 20}}).substr(0, 120)},
        {"an array at the top", orb::FileUtils::valueToPlist(orb::ValueVector{orb::Value(1)})},
    };
    for (const auto& shape : shapes) {
        for (bool withCopy : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (withCopy ? ", with a copy" : ", no copy"));
            dir_ = freshWritableDir();
            if (withCopy) {
                // Saving 20 the usual way leaves the last good copy. Since 20 differs from the
                // default 100, the result shows which source was used.
                Settings first;
                first.setMusicVolumePercent(20);
            }
            writeRaw("SETTINGS", shape.text);
            orbtest::LogCapture log;
            Settings s;
            EXPECT_EQ(s.getMusicVolumePercent(), withCopy ? 20 : 100);
            ASSERT_EQ(log.countAtLeast(orb::LogLevel::Info), 1u) << log.dump();
            EXPECT_EQ(log.lines[0].tag, "SETTINGS");
            // The closing quote is part of the search, so a longer name such as
            // "SETTINGS.damaged.2" wouldn't match.
            EXPECT_NE(log.lines[0].line.find("'" + dir_ + "SETTINGS.damaged'"), std::string::npos)
                << log.lines[0].line;
            EXPECT_EQ(orbtest::readFile(dir_ + "SETTINGS.damaged"), shape.text);
            EXPECT_EQ(readMap().at("MUSIC_VOLUME").asInt(), withCopy ? 20 : 100);
        }
    }
}

TEST_F(PlayerSettingsTest, UnknownKeysAreKeptAndGDIsNotTouched) {
    writeMap({{"MUSIC_VOLUME", 40}, {"LANGUAGE", "fr"}});
    Settings s;
    // Any change would do here: it makes Settings write the file again, which is when an unknown
    // key could get lost.
    s.setShake(Settings::Shake::Off);
    const orb::ValueMap file = readMap();
    EXPECT_EQ(file.at("LANGUAGE"), orb::Value("fr"));
    EXPECT_EQ(file.at("MUSIC_VOLUME"), orb::Value(40));
    EXPECT_EQ(file.at("SHAKE"), orb::Value("off"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "GD"));
}

TEST_F(PlayerSettingsTest, VolumesReachTheMusicAndEffectsGroupsSeparately) {
    Kiv::GD::Shared::getInstance()->getSaved().initGDFile();
    // The shared save is one object for the whole process, so the flag is set here instead of
    // relying on what an earlier test left.
    Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", orb::Value(true));
    Settings s;
    KivGameSounds sounds;
    // Both sounds start before the volumes change, so the checks below cover instances that are
    // already playing.
    sounds.playMusic(KivGameSounds::Music::Game);
    const int music = sounds.musicId();
    ASSERT_NE(music, orb::kInvalidAudioId);
    sounds.play("click");
    // The click is the latest request at this point; another sound played in between would give
    // the wrong id.
    const int click = audio().requests().back().id;
    ASSERT_NE(click, orb::kInvalidAudioId);

    s.setMusicVolumePercent(30);
    s.setEffectsVolumePercent(80);
    EXPECT_FLOAT_EQ(audio().getGroupVolume(orb::AudioGroup::Music), 0.3f);
    EXPECT_FLOAT_EQ(audio().getGroupVolume(orb::AudioGroup::Effects), 0.8f);
    // Already playing: the music at its own 0.6 times 30 %, the click at 1.0 times 80 %.
    EXPECT_FLOAT_EQ(audio().getEffectiveVolume(music), 0.6f * 0.3f);
    EXPECT_FLOAT_EQ(audio().getEffectiveVolume(click), 0.8f);

    s.setMusicVolumePercent(0);
    EXPECT_FLOAT_EQ(audio().getEffectiveVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(audio().getEffectiveVolume(click), 0.8f) << "effects keep their volume";

    // A new backend (a device plugged in) takes the player's volumes over.
    auto old = orb::setAudioEngine(orb::createNullAudioEngine());
    // No setter has run since the swap, so 0 and 0.8 can only have been carried over to the new
    // engine.
    EXPECT_FLOAT_EQ(audio().getGroupVolume(orb::AudioGroup::Music), 0.0f);
    EXPECT_FLOAT_EQ(audio().getGroupVolume(orb::AudioGroup::Effects), 0.8f);
}

TEST_F(PlayerSettingsTest, FullscreenWishIsHandedOnWhenApplied) {
    Settings s;
    std::vector<bool> wishes;
    // Assigning the callback doesn't call it: the list below holds one entry per setter call.
    // Whoever handles it must accept the same value twice in a row.
    s.onFullscreen = [&](bool on) { wishes.push_back(on); };
    s.setFullscreen(true);
    s.setMusicVolumePercent(50); // applying again hands the same wish on
    s.setFullscreen(false);
    EXPECT_EQ(wishes, (std::vector<bool>{true, true, false}));
}

TEST_F(PlayerSettingsTest, ReducedFlashingDimsFlashColours) {
    Settings s;
    const orb::Color3B rest(10, 20, 30), flash(250, 20, 130);
    EXPECT_EQ(s.flashColor(rest, flash), flash);
    s.setReducedFlashing(true);
    const orb::Color3B dim = s.flashColor(rest, flash);
    // The dimmed colour goes 30 % of the way from rest to flash: red 10 + 0.3 * 240 = 82, green
    // stays 20, blue 30 + 0.3 * 100 = 60.
    EXPECT_EQ(dim, orb::Color3B(82, 20, 60));
    // Covers rounding: 0.3 * 255 = 76.5 becomes 77.
    EXPECT_EQ(s.flashColor(orb::Color3B(0, 0, 0), orb::Color3B(255, 0, 100)),
              orb::Color3B(77, 0, 30));
}

} // namespace
