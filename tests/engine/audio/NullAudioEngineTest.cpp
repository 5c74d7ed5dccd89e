// The null backend's bookkeeping: ids, states, the instance limit, one-shot expiry, loops,
// pause and resume, stop all, and the request log with Director frames; plus the process-wide
// engine slot.
#include "audio/internal/NullAudioEngine.h"

#include "audio/AudioEngine.h"
#include "scene/Director.h"
#include "scene/Stepper.h"

#include <gtest/gtest.h>

#include <set>

namespace orb {
namespace {

using Op = AudioRequest::Op;

// Drives the null audio backend through the AudioEngine interface, with time moving only when a
// test calls update, so no test waits or needs a device. Each test gets its own engine, whose
// one-shots last 0.5 s and whose log stamps come from the Director's frame counter. Most checks
// play sounds, change them by id, then compare states, the active count or the recorded requests.
// The last tests leave the fixture to cover an engine without a frame source and the process-wide
// engine slot.
class NullAudio : public ::testing::Test {
protected:
    // The Director is a singleton, so its frame count would carry over from earlier tests and
    // shift the absolute frames expected in the log. The lambda below reads the count at call
    // time, so resetting after the engine is built is early enough.
    void SetUp() override { Director::getInstance()->reset(); }
    std::unique_ptr<AudioEngine> audio_ =
        createNullAudioEngine(0.5f, [] { return Director::getInstance()->getTotalFrames(); });
};

// Each round frees ids in three ways (stop, expiry and stopAll) and plays again after each. The
// set lives across the rounds, so an id reused even much later fails the insert.
TEST_F(NullAudio, IdsAreNeverReused) {
    std::set<int> seen;
    auto fresh = [&](int id) {
        EXPECT_GE(id, 0);
        EXPECT_TRUE(seen.insert(id).second) << "id " << id << " came back";
    };
    for (int round = 0; round < 3; ++round) {
        int a = audio_->play2d("a.ogg");
        int b = audio_->play2d("b.ogg", true);
        fresh(a);
        fresh(b);
        audio_->stop(a);
        fresh(audio_->play2d("c.ogg"));
        audio_->update(1.0f); // one-shots expire
        fresh(audio_->play2d("d.ogg"));
        audio_->stopAll();
    }
}

TEST_F(NullAudio, OneShotsEndAfterTheirTimeOfUpdates) {
    // The boundary is inclusive: 0.25 + 0.24 = 0.49 s still plays, while 0.25 + 0.25 = 0.5 s has
    // ended. Updates of zero length never age a sound, however many there are.
    struct Row {
        std::vector<float> steps;
        AudioState expected;
    } rows[] = {
        {{}, AudioState::Playing},
        {{0.25f}, AudioState::Playing},
        {{0.25f, 0.24f}, AudioState::Playing},
        {{0.25f, 0.25f}, AudioState::Stopped},
        {{0.6f}, AudioState::Stopped},
        {{0.0f, 0.0f, 0.0f}, AudioState::Playing},
    };
    for (const auto& r : rows) {
        int id = audio_->play2d("hit.ogg");
        for (float dt : r.steps)
            audio_->update(dt);
        EXPECT_EQ(audio_->getState(id), r.expected) << "after " << r.steps.size() << " steps";
        audio_->stopAll();
    }
}

TEST_F(NullAudio, LoopsPlayUntilStopped) {
    int music = audio_->play2d("music.ogg", true, 0.8f);
    // A thousand seconds is 2000 times the one-shot length, so a loop that aged at all would have
    // ended.
    for (int i = 0; i < 1000; ++i)
        audio_->update(1.0f);
    EXPECT_EQ(audio_->getState(music), AudioState::Playing);
    EXPECT_EQ(audio_->getActiveCount(), 1);
    audio_->stop(music);
    EXPECT_EQ(audio_->getState(music), AudioState::Stopped);
    EXPECT_EQ(audio_->getActiveCount(), 0);
}

TEST_F(NullAudio, PausedTimeDoesNotCount) {
    int id = audio_->play2d("hit.ogg");
    audio_->update(0.4f);
    audio_->pause(id);
    EXPECT_EQ(audio_->getState(id), AudioState::Paused);
    // Ten seconds would end the sound twenty times over if paused time counted.
    audio_->update(10.0f);
    EXPECT_EQ(audio_->getState(id), AudioState::Paused);
    EXPECT_EQ(audio_->getActiveCount(), 1); // paused still holds its slot
    audio_->resume(id);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    // Only the 0.4 s before the pause was kept, so this makes 0.49 s and the next 0.01 s reaches
    // the 0.5 s limit.
    audio_->update(0.09f);
    EXPECT_EQ(audio_->getState(id), AudioState::Playing);
    audio_->update(0.01f);
    EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
}

TEST_F(NullAudio, PauseAllAndResumeAll) {
    int a = audio_->play2d("a.ogg");
    int b = audio_->play2d("b.ogg", true);
    audio_->pauseAll();
    EXPECT_EQ(audio_->getState(a), AudioState::Paused);
    EXPECT_EQ(audio_->getState(b), AudioState::Paused);
    // Long enough to expire the one-shot a, had pauseAll missed it.
    audio_->update(5.0f);
    audio_->resumeAll();
    EXPECT_EQ(audio_->getState(a), AudioState::Playing);
    EXPECT_EQ(audio_->getState(b), AudioState::Playing);
}

// With a limit of 3, the loop and two one-shots fill each slot. A further play must return
// kInvalidAudioId and leave the running sounds alone.
TEST_F(NullAudio, TheLimitRefusesWithoutStealing) {
    audio_->setMaxInstances(3);
    EXPECT_EQ(audio_->getMaxInstances(), 3);
    int loop = audio_->play2d("loop.ogg", true);
    int a = audio_->play2d("a.ogg");
    int b = audio_->play2d("b.ogg");
    EXPECT_EQ(audio_->play2d("c.ogg"), kInvalidAudioId);
    EXPECT_EQ(audio_->getActiveCount(), 3);
    // A paused instance keeps its slot too.
    audio_->pause(a);
    EXPECT_EQ(audio_->play2d("c.ogg"), kInvalidAudioId);
    EXPECT_EQ(audio_->getState(loop), AudioState::Playing); // the oldest is not stolen
    audio_->update(0.5f);                                   // b ends, paused a does not
    EXPECT_EQ(audio_->getState(b), AudioState::Stopped);
    EXPECT_EQ(audio_->getState(a), AudioState::Paused);
    // The loop and the paused a hold two slots, so c takes the third and d is refused again.
    EXPECT_GE(audio_->play2d("c.ogg"), 0);
    EXPECT_EQ(audio_->play2d("d.ogg"), kInvalidAudioId);

    audio_->setMaxInstances(0);
    // Clearing the slots first shows that the refusal comes from the limit of 0 and not from
    // sounds still held.
    audio_->stopAll();
    EXPECT_EQ(audio_->play2d("e.ogg"), kInvalidAudioId);
}

TEST_F(NullAudio, StopAllEndsEverything) {
    int ids[] = {audio_->play2d("a.ogg"), audio_->play2d("b.ogg", true), audio_->play2d("c.ogg")};
    // Gives stopAll one sound of each kind: a playing one-shot, a loop and a paused one-shot.
    audio_->pause(ids[2]);
    audio_->stopAll();
    for (int id : ids)
        EXPECT_EQ(audio_->getState(id), AudioState::Stopped);
    EXPECT_EQ(audio_->getActiveCount(), 0);
}

TEST_F(NullAudio, UnknownAndFinishedIdsAreIgnored) {
    int id = audio_->play2d("a.ogg");
    audio_->stop(id);
    // Covers an id that has finished, the invalid id and one that was never handed out. All report
    // Stopped, so callers cannot tell a finished sound from an unknown id by its state.
    for (int bad : {id, kInvalidAudioId, 12345}) {
        audio_->stop(bad);
        audio_->pause(bad);
        audio_->resume(bad);
        audio_->setVolume(bad, 0.3f);
        EXPECT_EQ(audio_->getState(bad), AudioState::Stopped);
    }
    EXPECT_EQ(audio_->getActiveCount(), 0);
    EXPECT_EQ(audio_->play2d(""), kInvalidAudioId);
}

TEST_F(NullAudio, VolumesAreClampedAndKeptPerInstance) {
    // The cast gives access to getVolume and holds because the fixture builds its engine with
    // createNullAudioEngine.
    auto* null = static_cast<NullAudioEngine*>(audio_.get());
    int a = audio_->play2d("a.ogg", true, 0.25f);
    // Volumes are limited to 0..1, so 3.0 is stored as 1.0 and the -1.0 below as 0.0.
    int b = audio_->play2d("b.ogg", true, 3.0f);
    int c = audio_->play2d("c.ogg", true, -1.0f);
    EXPECT_FLOAT_EQ(null->getVolume(a), 0.25f);
    EXPECT_FLOAT_EQ(null->getVolume(b), 1.0f);
    EXPECT_FLOAT_EQ(null->getVolume(c), 0.0f);
    audio_->setVolume(a, 0.75f);
    EXPECT_FLOAT_EQ(null->getVolume(a), 0.75f);
    EXPECT_FLOAT_EQ(null->getVolume(b), 1.0f);
}

TEST_F(NullAudio, PreloadAndUncache) {
    auto* null = static_cast<NullAudioEngine*>(audio_.get());
    EXPECT_TRUE(audio_->preload("boom.ogg"));
    EXPECT_FALSE(audio_->preload(""));
    EXPECT_TRUE(null->isPreloaded("boom.ogg"));
    int a = audio_->play2d("boom.ogg", true);
    int b = audio_->play2d("other.ogg", true);
    // Uncaching also ends the sounds playing from that path, even a loop, and leaves other paths
    // playing.
    audio_->uncache("boom.ogg");
    EXPECT_FALSE(null->isPreloaded("boom.ogg"));
    EXPECT_EQ(audio_->getState(a), AudioState::Stopped);
    EXPECT_EQ(audio_->getState(b), AudioState::Playing);
}

TEST_F(NullAudio, RecordsEveryRequestWithItsFrame) {
    // One slot is enough to have the second play refused while a holds it, which puts a failed
    // request in the log.
    audio_->setMaxInstances(1);
    stepFrames(3);
    int a = audio_->play2d("a.ogg", false, 0.5f);
    stepFrames(2);
    int refused = audio_->play2d("b.ogg", true);
    audio_->pause(a);
    audio_->resume(a);
    audio_->setVolume(a, 0.2f);
    stepFrames(1);
    audio_->preload("c.ogg");
    audio_->pauseAll();
    audio_->resumeAll();
    audio_->stop(a);
    audio_->stopAll();
    EXPECT_EQ(refused, kInvalidAudioId);

    // Frames follow the steps above: 3, then 3 + 2 = 5, then 5 + 1 = 6. The refused play is logged
    // with its path and loop flag but the invalid id. Fields an operation does not use keep their
    // defaults: empty path, invalid id, no loop, volume 1.0.
    struct Expected {
        Op op;
        std::string path;
        int id;
        bool loop;
        float volume;
        unsigned long frame;
    } expected[] = {
        {Op::Play, "a.ogg", a, false, 0.5f, 3},
        {Op::Play, "b.ogg", kInvalidAudioId, true, 1.0f, 5},
        {Op::Pause, "", a, false, 1.0f, 5},
        {Op::Resume, "", a, false, 1.0f, 5},
        {Op::SetVolume, "", a, false, 0.2f, 5},
        {Op::Preload, "c.ogg", kInvalidAudioId, false, 1.0f, 6},
        {Op::PauseAll, "", kInvalidAudioId, false, 1.0f, 6},
        {Op::ResumeAll, "", kInvalidAudioId, false, 1.0f, 6},
        {Op::Stop, "", a, false, 1.0f, 6},
        {Op::StopAll, "", kInvalidAudioId, false, 1.0f, 6},
    };
    const auto& log = recordedRequests(*audio_);
    // Must abort on a mismatch, because the loop runs to the log's size and would read past
    // expected if the log were longer.
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].op, expected[i].op);
        EXPECT_EQ(log[i].path, expected[i].path);
        EXPECT_EQ(log[i].id, expected[i].id);
        EXPECT_EQ(log[i].loop, expected[i].loop);
        EXPECT_FLOAT_EQ(log[i].volume, expected[i].volume);
        EXPECT_EQ(log[i].frame, expected[i].frame);
    }
    clearRecordedRequests(*audio_);
    EXPECT_TRUE(recordedRequests(*audio_).empty());
}

// With no frame source, requests are stamped with the loop's step: the number of updates so far.
TEST(NullAudioFrames, WithoutASourceTheUpdatesCount) {
    std::unique_ptr<AudioEngine> audio = createNullAudioEngine(0.5f);
    audio->play2d("a.ogg");
    audio->update(1.0f / 60);
    audio->update(1.0f / 60);
    audio->play2d("b.ogg");
    const auto& log = recordedRequests(*audio);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].frame, 0u);
    // Two updates came before the second play. The stamp counts calls, not the time passed to
    // them.
    EXPECT_EQ(log[1].frame, 2u);
}

// An engine that is not the null backend: it has no recording.
class SilentEngine final : public AudioEngine {
public:
    // Refuses each play, which agrees with the zero active count and the Stopped state reported
    // below.
    int play2d(const std::string&, bool, float, AudioGroup) override { return kInvalidAudioId; }
    void stop(int) override {}
    void pause(int) override {}
    void resume(int) override {}
    void stopAll() override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void setVolume(int, float) override {}
    bool preload(const std::string&) override { return false; }
    void uncache(const std::string&) override {}
    void setMaxInstances(int) override {}
    int getMaxInstances() const override { return 0; }
    AudioState getState(int) const override { return AudioState::Stopped; }
    int getActiveCount() const override { return 0; }
    void update(float) override {}
    const char* backendName() const override { return "silent"; }
};

// The slot is shared by the whole process, so this test relies on finding the null backend there
// and leaves a null backend behind.
TEST(AudioEngineSlot, NullUntilInstalledAndNeverEmpty) {
    AudioEngine* first = getAudioEngine();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->backendName(), "null");

    auto installed = std::make_unique<SilentEngine>();
    // Ownership moves into the slot on the next line, so the address is kept for the later
    // comparisons.
    AudioEngine* raw = installed.get();
    // The caller receives the replaced engine and owns it. Holding it here keeps first valid for
    // the check.
    std::unique_ptr<AudioEngine> previous = setAudioEngine(std::move(installed));
    EXPECT_EQ(previous.get(), first);
    EXPECT_EQ(getAudioEngine(), raw);
    // An engine that records nothing yields an empty list, so callers need not check the backend
    // first.
    EXPECT_TRUE(recordedRequests(*getAudioEngine()).empty());
    clearRecordedRequests(*getAudioEngine()); // harmless on other backends

    // Passing null hands back the silent engine but does not leave the slot empty: the next
    // getAudioEngine returns a null backend.
    std::unique_ptr<AudioEngine> back = setAudioEngine(nullptr);
    EXPECT_EQ(back.get(), raw);
    ASSERT_NE(getAudioEngine(), nullptr);
    EXPECT_STREQ(getAudioEngine()->backendName(), "null");
}

} // namespace
} // namespace orb
