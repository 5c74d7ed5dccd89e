// The SDL_mixer backend against a real (usually SDL's "dummy") audio device: playback ends and
// frees ids, loops, pause and resume, the limit, volumes, decode-once caching, bad files, OGG
// through the search paths, starts of one file in one frame sharing an instance, the mix as the
// device gets it (SDL's disk driver), a quiet ALSA probe, and the fallback to the null backend.
// Tests skip only when SDL cannot open audio at all. The dummy driver consumes samples in real
// time, so waits poll with a generous cap rather than asserting any duration.
#include "audio/internal/SdlMixerAudioEngine.h"

#include "TestSounds.h"
#include "support/Env.h"
#include "support/LogCapture.h"

#include "audio/AudioEngine.h"
#include "audio/internal/BusLimiter.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orb {
namespace {

namespace fs = std::filesystem;

fs::path soundDir() { return fs::path(ORB_TEST_TMP) / "audio"; }
std::string wavPath() { return (soundDir() / "short.wav").string(); }           // 0.1 s
std::string oggPath() { return (soundDir() / "sounds" / "tone.ogg").string(); } // 0.3 s
std::string garbagePath() { return (soundDir() / "garbage.ogg").string(); }

// Polls `done` (updating the engine) for up to ten seconds.
bool waitFor(AudioEngine& e, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        e.update(0.0f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class SdlMixer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Quiet and present in CI; a driver chosen by the caller is respected.
        orbtest::useDummyAudio();
        fs::create_directories(soundDir() / "sounds");
        ASSERT_TRUE(orbtest::writeTestWav(wavPath(), 0.1));
        ASSERT_TRUE(orbtest::writeTestOgg(oggPath(), 0.3));
        std::ofstream(garbagePath()) << "this is not a sound file";
    }
    void SetUp() override {
        std::string why;
        audio_ = SdlMixerAudioEngine::open(&why);
        if (!audio_) GTEST_SKIP() << "SDL cannot open audio: " << why;
        log_.emplace();
    }
    void TearDown() override {
        log_.reset();
        audio_.reset();
    }
    int audioLogs() const { return int(log_->countTag("AUDIO")); }

    std::unique_ptr<SdlMixerAudioEngine> audio_;
    std::optional<orbtest::LogCapture> log_;
};

TEST_F(SdlMixer, AOneShotEndsAndFreesItsId) {
    EXPECT_STREQ(audio_->backendName(), "sdl_mixer");
    int id = audio_->play2d(wavPath());
    ASSERT_GE(id, 0);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    EXPECT_EQ(audio_->getActiveCount(), 1);
    ASSERT_TRUE(waitFor(*audio_, [&] { return audio_->getState(id) == AudioState::Stopped; }));
    EXPECT_EQ(audio_->getActiveCount(), 0);
    int next = audio_->play2d(wavPath());
    EXPECT_GT(next, id); // the channel is reused, the id is not
    audio_->stop(id);    // a finished id is ignored
    EXPECT_EQ(audio_->getState(next), AudioState::Playing);
}

TEST_F(SdlMixer, ALoopOutlivesItsLengthUntilStopped) {
    int id = audio_->play2d(wavPath(), true);
    ASSERT_GE(id, 0);
    sleepMs(400); // four times the file's length
    audio_->update(0.4f);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    audio_->stop(id);
    EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    EXPECT_EQ(audio_->getActiveCount(), 0);
}

TEST_F(SdlMixer, PauseHoldsAndResumeFinishes) {
    int id = audio_->play2d(wavPath());
    ASSERT_GE(id, 0);
    audio_->pause(id);
    EXPECT_EQ(audio_->getState(id), AudioState::Paused);
    sleepMs(300);
    audio_->update(0.3f);
    EXPECT_EQ(audio_->getState(id), AudioState::Paused);
    EXPECT_EQ(audio_->getActiveCount(), 1);
    audio_->resume(id);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    EXPECT_TRUE(waitFor(*audio_, [&] { return audio_->getState(id) == AudioState::Stopped; }));
}

TEST_F(SdlMixer, PauseAllResumeAllStopAll) {
    int ids[] = {audio_->play2d(wavPath(), true), audio_->play2d(oggPath(), true)};
    for (int id : ids)
        ASSERT_GE(id, 0);
    audio_->pauseAll();
    for (int id : ids)
        EXPECT_EQ(audio_->getState(id), AudioState::Paused);
    audio_->resumeAll();
    for (int id : ids)
        EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    audio_->stopAll();
    for (int id : ids)
        EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    EXPECT_EQ(audio_->getActiveCount(), 0);
}

TEST_F(SdlMixer, TheLimitRefusesAndRecovers) {
    audio_->setMaxInstances(3);
    int a = audio_->play2d(wavPath(), true);
    int b = audio_->play2d(wavPath(), true);
    int c = audio_->play2d(oggPath(), true);
    for (int id : {a, b, c})
        ASSERT_GE(id, 0);
    EXPECT_EQ(audio_->play2d(wavPath(), true), kInvalidAudioId);
    EXPECT_EQ(audio_->getState(a), AudioState::Playing); // not stolen
    audio_->stop(b);
    int d = audio_->play2d(wavPath(), true);
    EXPECT_GT(d, c);
    audio_->stopAll();

    // More instances than the mixer had channels at first.
    audio_->setMaxInstances(40);
    for (int i = 0; i < 40; ++i)
        ASSERT_GE(audio_->play2d(wavPath(), true), 0) << i;
    EXPECT_EQ(audio_->getActiveCount(), 40);
    EXPECT_EQ(audio_->play2d(wavPath(), true), kInvalidAudioId);
    // Lowering the limit keeps what plays and refuses new plays until below it.
    audio_->setMaxInstances(20);
    EXPECT_EQ(audio_->getActiveCount(), 40);
    EXPECT_EQ(audio_->play2d(wavPath(), true), kInvalidAudioId);
}

// Channels that finished on their own give their slots back at the next play, with or without
// an update in between.
TEST_F(SdlMixer, FinishedOneShotsFreeTheirSlots) {
    audio_->setMaxInstances(2);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A frame apart: plays of one file in one frame would share an instance.
        ASSERT_GE(audio_->play2d(wavPath()), 0);
        audio_->update(0.0f);
        ASSERT_GE(audio_->play2d(wavPath()), 0);
        audio_->update(0.0f);
        EXPECT_EQ(audio_->play2d(wavPath()), kInvalidAudioId);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio_->getActiveCount() > 0 && std::chrono::steady_clock::now() < limit)
            sleepMs(5);
        ASSERT_EQ(audio_->getActiveCount(), 0);
    }
}

TEST_F(SdlMixer, VolumesArePerInstance) {
    struct Row {
        float volume;
        int mixer;
    } rows[] = {{1.0f, 128}, {0.5f, 64}, {0.0f, 0}, {2.0f, 128}, {-1.0f, 0}};
    for (const auto& r : rows) {
        int id = audio_->play2d(wavPath(), true, r.volume);
        ASSERT_GE(id, 0);
        EXPECT_EQ(audio_->getChannelVolume(id), r.mixer) << r.volume;
    }
    int id = audio_->play2d(wavPath(), true, 0.25f);
    int other = audio_->play2d(wavPath(), true, 1.0f);
    audio_->setVolume(id, 0.75f);
    EXPECT_EQ(audio_->getChannelVolume(id), 96);
    EXPECT_EQ(audio_->getChannelVolume(other), 128);
    audio_->stop(id);
    EXPECT_EQ(audio_->getChannelVolume(id), -1);
}

// A group's volume multiplies its instances' own, reaches those already playing and leaves the
// other group alone; a later change of an instance's own volume keeps its group's share.
TEST_F(SdlMixer, GroupVolumesMultiplyTheirInstancesOnly) {
    const int music = audio_->play2d(wavPath(), true, 0.5f, AudioGroup::Music);
    const int effect = audio_->play2d(wavPath(), true, 1.0f, AudioGroup::Effects);
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    audio_->setGroupVolume(AudioGroup::Music, 0.5f);
    EXPECT_EQ(audio_->getChannelVolume(music), 32);
    EXPECT_EQ(audio_->getChannelVolume(effect), 128);
    audio_->setGroupVolume(AudioGroup::Effects, 0.25f);
    EXPECT_EQ(audio_->getChannelVolume(effect), 32);
    EXPECT_EQ(audio_->getChannelVolume(music), 32);
    audio_->setVolume(music, 1.0f);
    EXPECT_EQ(audio_->getChannelVolume(music), 64);
    const int later = audio_->play2d(wavPath(), true, 1.0f, AudioGroup::Music);
    EXPECT_EQ(audio_->getChannelVolume(later), 64);
    audio_->setGroupVolume(AudioGroup::Music, 0.0f);
    EXPECT_EQ(audio_->getChannelVolume(later), 0);
    audio_->setGroupVolume(AudioGroup::Music, 1.0f);
    audio_->setGroupVolume(AudioGroup::Effects, 1.0f);
}

// Nine bees exploding in one frame: one instance, a little louder than one start; the next frame
// starts afresh; loops, other files and the other group never join.
TEST_F(SdlMixer, StartsOfOneFileInOneFrameShareAnInstance) {
    const int first = audio_->play2d(wavPath(), false, 0.5f);
    ASSERT_GE(first, 0);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(audio_->play2d(wavPath(), false, 0.5f), first) << i;
    EXPECT_EQ(audio_->getActiveCount(), 1);
    const int merged = audio_->getChannelVolume(first);
    EXPECT_EQ(merged, int(std::lround(mergedVolume(0.5f, 9) * 128)));
    EXPECT_GT(merged, 64);
    EXPECT_LT(merged, 128);

    const int loop = audio_->play2d(wavPath(), true, 0.5f);
    const int music = audio_->play2d(wavPath(), false, 0.5f, AudioGroup::Music);
    const int other = audio_->play2d(oggPath(), false, 0.5f);
    for (int id : {loop, music, other}) {
        EXPECT_GE(id, 0);
        EXPECT_NE(id, first);
    }
    EXPECT_EQ(audio_->getActiveCount(), 4);

    audio_->update(0.0f);
    const int next = audio_->play2d(wavPath(), false, 0.5f);
    EXPECT_GT(next, other);
    EXPECT_EQ(audio_->getChannelVolume(next), 64);
    audio_->stopAll();
}

TEST_F(SdlMixer, PreloadDecodesOnceForManyPlays) {
    EXPECT_TRUE(audio_->preload(oggPath()));
    EXPECT_TRUE(audio_->preload(oggPath()));
    EXPECT_EQ(audio_->getCachedCount(), 1);
    int ids[] = {audio_->play2d(oggPath()), audio_->play2d(oggPath(), true),
                 audio_->play2d(wavPath())};
    for (int id : ids)
        ASSERT_GE(id, 0);
    EXPECT_EQ(audio_->getCachedCount(), 2);
    // Dropping a sound that is playing ends its instances first.
    audio_->uncache(oggPath());
    EXPECT_EQ(audio_->getCachedCount(), 1);
    EXPECT_EQ(audio_->getState(ids[0]), AudioState::Stopped);
    EXPECT_EQ(audio_->getState(ids[1]), AudioState::Stopped);
    EXPECT_EQ(audio_->getState(ids[2]), AudioState::Playing);
    EXPECT_GE(audio_->play2d(oggPath()), 0); // decoded again on demand
}

TEST_F(SdlMixer, BadFilesFailWithOneLogLineEach) {
    const std::string missing = (soundDir() / "missing.ogg").string();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(audio_->preload(missing));
        EXPECT_EQ(audio_->play2d(missing), kInvalidAudioId);
        EXPECT_FALSE(audio_->preload(garbagePath()));
        EXPECT_EQ(audio_->play2d(garbagePath(), true), kInvalidAudioId);
        EXPECT_EQ(audio_->play2d(""), kInvalidAudioId);
    }
    EXPECT_EQ(audioLogs(), 3); // missing, garbage, empty name
    EXPECT_EQ(audio_->getActiveCount(), 0);
    EXPECT_EQ(audio_->getCachedCount(), 0);
}

TEST_F(SdlMixer, RelativeNamesGoThroughTheSearchPaths) {
    auto* fu = FileUtils::getInstance();
    const std::string oldRoot = fu->getDefaultResourceRootPath();
    const auto oldPaths = fu->getSearchPaths();
    fu->setDefaultResourceRootPath(soundDir().string());
    fu->addSearchPath("sounds");
    int id = audio_->play2d("tone.ogg", true);
    EXPECT_GE(id, 0);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    // The same file by its full name shares the decoded data.
    EXPECT_GE(audio_->play2d(oggPath()), 0);
    EXPECT_EQ(audio_->getCachedCount(), 1);
    fu->setDefaultResourceRootPath(oldRoot);
    fu->setSearchPaths(oldPaths);
}

TEST_F(SdlMixer, OnlyOneMixerBackendAtATime) {
    std::string why;
    EXPECT_EQ(SdlMixerAudioEngine::open(&why), nullptr);
    EXPECT_FALSE(why.empty());
}

// The mix as the device gets it, through SDL's disk driver: nine starts of a loud file in one
// frame and two more loud files on top would sum to four times full scale; the file written
// must stay below full scale and still be loud.
TEST(SdlMixerOutput, ALoudMomentNeverClips) {
    const fs::path dir = fs::path(ORB_TEST_TMP) / "audio-disk";
    fs::create_directories(dir);
    const std::string a = (dir / "loud_a.wav").string();
    const std::string b = (dir / "loud_b.wav").string();
    ASSERT_TRUE(orbtest::writeTestWav(a, 0.3, 0.9f));
    ASSERT_TRUE(orbtest::writeTestWav(b, 0.3, 0.9f));
    const std::string out = (dir / "mix.raw").string();
    fs::remove(out);
    int format = 0;
    {
        orbtest::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        orbtest::ScopedEnv file("SDL_DISKAUDIOFILE", out.c_str());
        std::string why;
        auto audio = SdlMixerAudioEngine::open(&why);
        if (!audio) GTEST_SKIP() << "no disk audio: " << why;
        int frequency = 0, channels = 0;
        Uint16 f = 0;
        ASSERT_NE(Mix_QuerySpec(&frequency, &f, &channels), 0);
        format = f;
        for (int i = 0; i < 9; ++i)
            audio->play2d(a, false, 0.5f);
        audio->play2d(b, false, 1.0f);
        audio->play2d(b, false, 1.0f, AudioGroup::Music);
        audio->play2d(a, true, 1.0f); // a loop on top of it all
        sleepMs(500);
    }
    std::ifstream in(out, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples;
    if (format == AUDIO_F32SYS) {
        samples.resize(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    } else {
        ASSERT_EQ(format, AUDIO_S16SYS);
        std::vector<int16_t> s16(bytes.size() / 2);
        std::memcpy(s16.data(), bytes.data(), s16.size() * 2);
        for (int16_t v : s16)
            samples.push_back(float(v) / 32768.0f);
    }
    ASSERT_GT(samples.size(), 44100u / 2) << "the disk driver wrote too little";
    float peak = 0;
    int clipped = 0;
    for (float v : samples) {
        peak = std::max(peak, std::fabs(v));
        clipped += std::fabs(v) >= 0.999f ? 1 : 0;
    }
    EXPECT_EQ(clipped, 0);
    EXPECT_LT(peak, 0.999f);
    EXPECT_GT(peak, 0.8f);
}

// A machine with no sound card: ALSA's probe prints its own lines to stderr unless silenced;
// the one line saying that there is no device is ours, and stderr gets nothing else.
TEST(SdlMixerOutput, AFailedAlsaProbePrintsNothingOfItsOwn) {
    const std::string err = (fs::path(ORB_TEST_TMP) / "alsa-stderr.txt").string();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    FILE* sink = std::fopen(err.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), STDERR_FILENO);
    std::string backend;
    orbtest::LogCapture log;
    {
        orbtest::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
        backend = createDefaultAudioEngine()->backendName();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(sink);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "");
    if (backend != "null") GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EQ(log.lines.size(), 1u) << log.dump();
}

TEST(DefaultAudioEngine, FallsBackToNullWithOneLogLine) {
    orbtest::LogCapture log;
    {
        orbtest::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        auto engine = createDefaultAudioEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_STREQ(engine->backendName(), "null");
        // The stand-in still keeps books.
        EXPECT_GE(engine->play2d("a.ogg"), 0);
    }
    ASSERT_EQ(log.lines.size(), 1u) << log.dump();
    EXPECT_EQ(log.lines[0].tag, "AUDIO") << log.dump();
}

TEST(DefaultAudioEngine, UsesTheMixerWhenADeviceOpens) {
    orbtest::useDummyAudio();
    std::string why;
    if (!SdlMixerAudioEngine::open(&why)) GTEST_SKIP() << "SDL cannot open audio: " << why;
    auto engine = createDefaultAudioEngine();
    EXPECT_STREQ(engine->backendName(), "sdl_mixer");
}

} // namespace
} // namespace orb
