// Tests of KivGameSounds against the recording null audio backend and the generated sounds: the
// instance limit and the preloads (exactly the generated files, tracks first), every generated
// effect played under its name, the two boom files, the saved sound switch, music replacement,
// sound off while music plays, and freezing the music with the app.
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "game/GameFixture.h"
#include "support/Assets.h"
#include "support/ScratchDir.h"

#include "audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using Op = orb::AudioRequest::Op;

// Each test drives KivGameSounds and then reads back the requests that the null backend recorded.
// SetUp must install that backend before an instance is built, because construction already sends
// preloads to the current engine. Tests clear the recorded list just before the step they measure.
// The engine, the saved sound switch and the random stream are shared by the whole process, so the
// fixture sets the first two and the random tests seed the third.
class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = gametest::freshWritableDir();
        previous_ = orb::setAudioEngine(orb::createNullAudioEngine());
        // The saved data is reached through a shared object and some tests end with the sound off,
        // so the switch is turned on before any instance is built.
        Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", true);
    }
    // Ownership goes round: SetUp moved the former engine into previous_, and this hands it back.
    void TearDown() override { orb::setAudioEngine(std::move(previous_)); }

    orb::AudioEngine& engine() { return *orb::getAudioEngine(); }
    const std::vector<orb::AudioRequest>& requests() { return orb::recordedRequests(engine()); }
    // The result is a copy, so it stays valid after the recorded list is cleared or grows.
    std::vector<orb::AudioRequest> requestsOf(Op op) {
        std::vector<orb::AudioRequest> out;
        for (const auto& r : requests())
            if (r.op == op) out.push_back(r);
        return out;
    }
    // A fresh instance built against this test's backend, with the construction requests
    // cleared so each test sees only what it asked for.
    KivGameSounds& sounds() {
        // The instance is built on the first call, and that call also drops requests recorded
        // earlier in the test. Later calls leave the list alone.
        if (!sounds_) {
            sounds_ = std::make_unique<KivGameSounds>();
            orb::clearRecordedRequests(engine());
        }
        return *sounds_;
    }

    std::string dir_;
    std::unique_ptr<orb::AudioEngine> previous_;
    std::unique_ptr<KivGameSounds> sounds_;
};

// What the game preloads is exactly what the generator wrote: every preloaded file exists in the
// generated tree and every generated sound is preloaded (a renamed or forgotten file fails here).
// The three music tracks come first, the menu's leading.
TEST_F(SoundsTest, ConstructionLimitsInstancesAndPreloadsEveryGeneratedSound) {
    // Built directly, because sounds() would clear the very preload requests this test examines.
    KivGameSounds built;
    EXPECT_EQ(engine().getMaxInstances(), 20);
    // The set is compared with the generated files whatever their order, while the vector keeps
    // the request order for the check that tracks come first.
    std::set<std::string> preloaded;
    std::vector<std::string> order;
    for (const auto& r : requestsOf(Op::Preload)) {
        EXPECT_TRUE(fs::is_regular_file(orbtest::assetPath(r.path)))
            << r.path << " is preloaded but was not generated";
        preloaded.insert(r.path);
        order.push_back(r.path);
    }
    std::set<std::string> generated;
    for (const std::string& name : orbtest::listDir(orbtest::assetPath("sounds")))
        if (fs::path(name).extension() == ".ogg") generated.insert("sounds/" + name);
    EXPECT_EQ(preloaded, generated);
    EXPECT_TRUE(requestsOf(Op::Play).empty());
    EXPECT_EQ(built.musicId(), -1);

    // Playing the menu music reveals its file, so the first preload can be compared with it
    // without naming the file here.
    built.playMusic(KivGameSounds::Music::Menu);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], requestsOf(Op::Play).back().path);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(order[i].find("POL-"), std::string::npos) << "tracks first: " << order[i];
}

// Every generated effect (each sounds/*.ogg that is not a music track) plays once, unlooped, at a
// volume in (0, 1], under its file's name, but for the three the game has always called otherwise:
// the two booms share "boom" (BoomPicksItsFileFromTheRandomStream) and big_cat.ogg is "bit_cat".
// A generated effect no name plays, or a name that plays no generated file, fails here.
TEST_F(SoundsTest, EveryGeneratedEffectPlaysOnceUnderItsName) {
    const std::map<std::string, std::string> otherName = {
        {"boom", ""}, {"boom_2", ""}, {"big_cat", "bit_cat"}};
    int effects = 0;
    for (const std::string& file : orbtest::listDir(orbtest::assetPath("sounds"))) {
        const fs::path p(file);
        if (p.extension() != ".ogg" || file.starts_with("POL-")) continue;
        const std::string stem = p.stem().string();
        const auto other = otherName.find(stem);
        const std::string name = other == otherName.end() ? stem : other->second;
        if (name.empty()) continue;
        SCOPED_TRACE(name);
        ++effects;
        orb::clearRecordedRequests(engine());
        sounds().play(name);
        const auto plays = requestsOf(Op::Play);
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].path, "sounds/" + file);
        EXPECT_GT(plays[0].volume, 0.0f);
        EXPECT_LE(plays[0].volume, 1.0f);
        EXPECT_FALSE(plays[0].loop);
        engine().update(1.0f); // let the one-shot finish so the instance limit never bites
    }
    EXPECT_GT(effects, 0) << "no generated effect found";
    orb::clearRecordedRequests(engine());
    for (const char* other : {"", "Click", "big_cat", "boom ", "music"})
        sounds().play(other);
    EXPECT_TRUE(requests().empty());
}

TEST_F(SoundsTest, BoomPicksItsFileFromTheRandomStream) {
    int plain = 0, second = 0;
    for (long seed = 1; seed <= 400; ++seed) {
        // The first draw after seeding is read in advance, then the same seed is set again so that
        // play() meets the same number. An odd draw gives boom.ogg and an even one boom_2.ogg.
        srand48(seed);
        const bool odd = lrand48() % 2 == 1;
        srand48(seed);
        // On the first pass this builds the instance after the seed is set, so construction must
        // not draw from the random stream or the expected file would be wrong.
        sounds();
        orb::clearRecordedRequests(engine());
        sounds().play("boom");
        const auto plays = requestsOf(Op::Play);
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0].path, odd ? "sounds/boom.ogg" : "sounds/boom_2.ogg") << seed;
        EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
        (plays[0].path == "sounds/boom.ogg" ? plain : second)++;
        engine().update(1.0f); // let the one-shot finish so the instance limit never bites
    }
    // Roughly even over many seeds.
    EXPECT_GT(plain, 140);
    // The counts add up to 400, so the two bounds together accept splits from 141/259 to 259/141.
    EXPECT_GT(second, 140);
}

TEST_F(SoundsTest, SoundOffSilencesEffectsAndMusic) {
    sounds().soundOff();
    EXPECT_FALSE(sounds().isSoundOn());
    // Switching off can itself record a StopAll, which must not be mistaken for a reaction to the
    // calls below.
    orb::clearRecordedRequests(engine());
    sounds().play("click");
    sounds().playMusic(KivGameSounds::Music::Menu);
    sounds().playMusic(KivGameSounds::Music::Game);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(sounds().musicId(), -1);
}

TEST_F(SoundsTest, TheSwitchIsSaved) {
    sounds().soundOff();
    // A new GDSaved object is asked instead of the shared one, so the switch must have been stored
    // and not just kept in memory.
    EXPECT_FALSE(Kiv::GD::GDSaved().get("SOUND_ON").asBool()) << "a restart reads it back";
    sounds().soundOn();
    EXPECT_TRUE(Kiv::GD::GDSaved().get("SOUND_ON").asBool());
    EXPECT_TRUE(requestsOf(Op::Play).empty()) << "soundOn starts no music by itself";
}

TEST_F(SoundsTest, MusicLoopsAtItsVolumeAndReplacesThePreviousTrack) {
    sounds().playMusic(KivGameSounds::Music::Game);
    const int first = sounds().musicId();
    // Asking for the same kind of music again starts a new instance with a new id, even if the
    // random choice lands on the same file.
    sounds().playMusic(KivGameSounds::Music::Game);
    const int second = sounds().musicId();
    EXPECT_NE(first, -1);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine().getActiveCount(), 1);
    EXPECT_EQ(engine().getState(first), orb::AudioState::Stopped);
    EXPECT_EQ(engine().getState(second), orb::AudioState::Playing);
    for (const auto& p : requestsOf(Op::Play)) {
        EXPECT_TRUE(fs::is_regular_file(orbtest::assetPath(p.path))) << p.path;
        // The random stream is not seeded here, so either game track is accepted.
        EXPECT_TRUE(p.path == "sounds/POL-savage-match-long.ogg" ||
                    p.path == "sounds/POL-space-bugs-long.ogg")
            << p.path;
        EXPECT_TRUE(p.loop);
        EXPECT_FLOAT_EQ(p.volume, 0.6f);
    }
    sounds().playMusic(KivGameSounds::Music::Menu);
    EXPECT_EQ(requestsOf(Op::Play).back().path, "sounds/POL-savage-match-short.ogg");
    EXPECT_EQ(engine().getActiveCount(), 1);
}

TEST_F(SoundsTest, GameTrackIsChosenByTheRandomStream) {
    for (long seed = 1; seed <= 20; ++seed) {
        srand48(seed);
        const long pick = lrand48() % 2;
        // Seeding again makes playMusic() see the number just read into `pick`. The list is not
        // cleared between passes, so the check looks at the last Play only.
        srand48(seed);
        sounds().playMusic(KivGameSounds::Music::Game);
        EXPECT_EQ(requestsOf(Op::Play).back().path, pick == 0 ? "sounds/POL-savage-match-long.ogg"
                                                              : "sounds/POL-space-bugs-long.ogg");
    }
}

TEST_F(SoundsTest, SoundOffStopsEverythingAndMenuMusicComesBackOnce) {
    sounds().playMusic(KivGameSounds::Music::Game);
    // With an effect running beside the music, a single StopAll has to end both instances.
    sounds().play("click");
    const int music = sounds().musicId();
    sounds().soundOff();
    EXPECT_EQ(requestsOf(Op::StopAll).size(), 1u);
    EXPECT_EQ(engine().getActiveCount(), 0);
    EXPECT_EQ(sounds().musicId(), music) << "the id is left as it was";

    orb::clearRecordedRequests(engine());
    sounds().soundOn();
    // The old music id is still held at this point, and it must neither block the new track nor
    // cause a second Play.
    sounds().playMusic(KivGameSounds::Music::Menu);
    const auto plays = requestsOf(Op::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "sounds/POL-savage-match-short.ogg");
    EXPECT_EQ(engine().getActiveCount(), 1);
}

TEST_F(SoundsTest, StopAndFreezeMusic) {
    // No track has started, so the id is -1 and all three calls must return without sending the
    // engine any request.
    sounds().frozeMusic(true);
    sounds().frozeMusic(false);
    sounds().stopMusic();
    EXPECT_TRUE(requests().empty()) << "nothing happens without music";

    sounds().playMusic(KivGameSounds::Music::Menu);
    // The id is kept in a local because stopMusic() resets musicId() to -1, and the stopped
    // instance is still looked up afterwards.
    const int id = sounds().musicId();
    sounds().frozeMusic(true);
    EXPECT_EQ(engine().getState(id), orb::AudioState::Paused);
    EXPECT_EQ(requestsOf(Op::Pause).back().id, id);
    sounds().frozeMusic(false);
    EXPECT_EQ(engine().getState(id), orb::AudioState::Playing);
    EXPECT_EQ(requestsOf(Op::Resume).back().id, id);
    sounds().stopMusic();
    EXPECT_EQ(sounds().musicId(), -1);
    EXPECT_EQ(engine().getState(id), orb::AudioState::Stopped);
    EXPECT_EQ(requestsOf(Op::Stop).back().id, id);
}

TEST_F(SoundsTest, SingletonIsStable) {
    // SetUp has already run, so if the first call builds the shared instance, its preloads go to
    // the null backend.
    EXPECT_EQ(KivGameSounds::getInstance(), KivGameSounds::getInstance());
}

} // namespace
