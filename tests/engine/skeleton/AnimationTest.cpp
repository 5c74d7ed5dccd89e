// Pose and animation math on the hand-written fixtures (4.5 and 5.5 layouts must agree): bone
// transforms at and between keys, rotation direction, display switching, colour, events, time
// scale, backwards play, cross-fades, layers, pause.
#include "SkeletonTestUtil.h"
#include "support/LogCapture.h"

#include "skeleton/Armature.h"
#include "skeleton/SkeletonParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace orb::skeleton;
using orb::kPi;

namespace {

float deg(float rad) { return rad * 180.0f / kPi; }
float worldAngleDeg(const Bone* b) {
    return deg(std::atan2(b->getWorldMatrix().b, b->getWorldMatrix().a));
}
float wrap180(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

struct Recorder {
    std::vector<std::string> events; // "type:name"
    void operator()(const EventObject& e) {
        events.push_back(std::string(e.type) + ":" + std::string(e.name));
    }
    size_t count(const std::string& s) const { return std::count(events.begin(), events.end(), s); }
};

class Anim : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        data = parseDragonBonesData(orbtest::readFixture(GetParam()), GetParam());
        ASSERT_TRUE(data);
        arm = std::make_unique<Armature>(data, data->armatures[0], data->armatures[0].findSkin(""));
        arm->setEventCallback([this](const EventObject& e) { rec(e); });
        body = arm->getBone("body");
        armBone = arm->getBone("arm");
        ASSERT_TRUE(body && armBone);
    }
    // Advances in 1/100 s steps (exact in binary-ish terms is not needed; tolerances cover it).
    void run(float sec, float step = 0.01f) {
        const int n = static_cast<int>(std::lround(sec / step));
        for (int i = 0; i < n; ++i)
            arm->advanceTime(step);
    }
    std::shared_ptr<DragonBonesData> data;
    std::unique_ptr<Armature> arm;
    Bone* body = nullptr;
    Bone* armBone = nullptr;
    Recorder rec;
};

TEST_P(Anim, SetupPoseInEngineSpace) {
    EXPECT_FLOAT_EQ(body->getWorldPosition().x, 0);
    EXPECT_FLOAT_EQ(body->getWorldPosition().y, 50); // 50 above the origin (y up)
    EXPECT_FLOAT_EQ(armBone->getWorldPosition().x, 20);
    EXPECT_FLOAT_EQ(armBone->getWorldPosition().y, 50);
    const Slot* slot = arm->getSlot("arm");
    ASSERT_TRUE(slot);
    EXPECT_FLOAT_EQ(slot->getDisplayMatrix().tx, 30);
    EXPECT_EQ(arm->getSlot("fx")->getDisplayData(), nullptr);
    EXPECT_EQ(arm->getSlot("nope"), nullptr);
    EXPECT_EQ(arm->getSlots().front()->getName(), "body");
    EXPECT_EQ(arm->getDrawOrder().size(), arm->getSlots().size());
}

TEST_P(Anim, BoneTranslationAtAndBetweenKeys) {
    // "move": y 0 → 40 (down) linear over 0.5 s, then back to 0 eased in over 0.5 s.
    struct Row {
        float t, y;
    };
    const Row rows[] = {
        {0.0f, 50},
        {0.25f, 30},
        {0.5f, 10},
        {0.75f, 20 /* ease-in: 40·(1−0.25) below */},
        {0.9f, 50 - 40 * (1 - 0.8f * 0.8f)},
    };
    ASSERT_TRUE(arm->getAnimation()->fadeIn("move"));
    float at = 0;
    for (const Row& r : rows) {
        run(r.t - at);
        at = r.t;
        EXPECT_NEAR(body->getWorldPosition().y, r.y, 0.05f) << "t=" << r.t;
    }
}

TEST_P(Anim, MovingDownInTheDataMovesDownOnScreen) {
    const float before = body->getWorldPosition().y;
    arm->getAnimation()->fadeIn("move");
    run(0.3f);
    EXPECT_LT(body->getWorldPosition().y, before);
}

TEST_P(Anim, RotationTakesTheShorterWayAndScaleTweens) {
    // 170° → −170° (clockwise in the file) goes through 180°, not back through 0°.
    arm->getAnimation()->fadeIn("move");
    run(0.25f);
    EXPECT_NEAR(wrap180(worldAngleDeg(armBone)), -175, 0.1f);
    EXPECT_NEAR(armBone->getPose().scX, 1.25f, 1e-3);
    run(0.25f);
    EXPECT_NEAR(std::fabs(wrap180(worldAngleDeg(armBone))), 180, 0.1f);
    EXPECT_NEAR(armBone->getPose().scX, 1.5f, 1e-3);
}

TEST_P(Anim, ForcedDirectionWithExtraTurn) {
    // 0° → 90° clockwise plus one whole turn: halfway is 225° clockwise (−225° in y-up angles).
    arm->getAnimation()->fadeIn("curve");
    run(0.5f);
    EXPECT_NEAR(deg(armBone->getPose().skY), -225, 0.1f);
}

TEST_P(Anim, CurvesEaseTheTween) {
    arm->getAnimation()->fadeIn("curve");
    run(0.25f);
    EXPECT_NEAR(body->getWorldPosition().x, 50, 0.05f); // a straight curve is linear
    run(0.25f);
    EXPECT_NEAR(body->getWorldPosition().x, 100, 0.05f);
    run(0.25f);
    const float x = body->getWorldPosition().x;
    EXPECT_GT(x, 100);
    EXPECT_LT(x, 140); // slow start: behind the linear 150
    run(0.5f);         // completes (play once) and holds the end
    EXPECT_NEAR(body->getWorldPosition().x, 200, 0.05f);
    EXPECT_TRUE(arm->getAnimation()->isCompleted());
}

TEST_P(Anim, DisplayIndexSwitches) {
    Slot* slot = arm->getSlot("body");
    arm->getAnimation()->fadeIn("move");
    run(0.2f);
    EXPECT_EQ(slot->getDisplayIndex(), 0);
    EXPECT_EQ(slot->getDisplayData()->path, "parts/body");
    run(0.15f);
    EXPECT_EQ(slot->getDisplayIndex(), 1);
    EXPECT_EQ(slot->getDisplayData()->path, "parts/body_alt");
    run(0.7f); // next loop
    EXPECT_EQ(slot->getDisplayIndex(), 0);
}

TEST_P(Anim, ColourTweens) {
    const Slot* slot = arm->getSlot("arm");
    EXPECT_FLOAT_EQ(slot->getColor().aM, 0.5f); // setup colour
    arm->getAnimation()->fadeIn("move");
    run(0.5f);
    EXPECT_NEAR(slot->getColor().aM, 0.75f, 1e-3);
    EXPECT_NEAR(slot->getColor().rM, 0.5f, 1e-3);
    EXPECT_NEAR(slot->getColor().gM, 1.0f, 1e-3);
}

TEST_P(Anim, LoopingEventsOncePerLoop) {
    arm->getAnimation()->fadeIn("move"); // plays forever
    run(2.5f);
    EXPECT_EQ(rec.count("start:move"), 1u);
    EXPECT_EQ(rec.count("loopComplete:move"), 2u);
    EXPECT_EQ(rec.count("frameEvent:hit"), 3u); // at 0.2, 1.2, 2.2
    EXPECT_EQ(rec.count("complete:move"), 0u);
    ASSERT_GE(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0], "fadeIn:move");
    EXPECT_EQ(rec.events[2], "start:move");
}

TEST_P(Anim, CompleteAfterThePlayTimes) {
    AnimationState* s = arm->getAnimation()->fadeIn("once"); // 0.5 s, twice
    ASSERT_TRUE(s);
    EXPECT_EQ(s->playTimes, 2);
    run(0.3f);
    EXPECT_EQ(s->getCurrentPlayTimes(), 0);
    EXPECT_TRUE(s->isPlaying());
    run(1.0f);
    EXPECT_EQ(rec.count("loopComplete:once"), 2u);
    EXPECT_EQ(rec.count("complete:once"), 1u);
    EXPECT_EQ(rec.count("frameEvent:mid"), 2u);
    EXPECT_EQ(rec.events.back(), "complete:once");
    EXPECT_TRUE(s->isCompleted());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getCurrentPlayTimes(), 2);
    EXPECT_NEAR(body->getWorldPosition().x, 100, 1e-3); // holds the last pose
    run(1.0f);
    EXPECT_EQ(rec.count("complete:once"), 1u);
}

TEST_P(Anim, PlayTimesOverride) {
    AnimationState* s = arm->getAnimation()->fadeIn("move", -1, 1);
    ASSERT_TRUE(s);
    run(1.5f);
    EXPECT_EQ(rec.count("loopComplete:move"), 1u);
    EXPECT_EQ(rec.count("complete:move"), 1u);
}

TEST_P(Anim, TimeScaleSetsThePassLength) {
    AnimationState* s = arm->getAnimation()->fadeIn("once", -1, 0);
    s->timeScale = s->getTotalTime() / 2.0f; // one pass in 2 s
    run(1.9f);
    EXPECT_EQ(rec.count("loopComplete:once"), 0u);
    EXPECT_NEAR(body->getWorldPosition().x, 95, 0.1f);
    run(0.2f);
    EXPECT_EQ(rec.count("loopComplete:once"), 1u);
    // The player's scale multiplies in.
    arm->getAnimation()->timeScale = 2;
    run(1.0f);
    EXPECT_EQ(rec.count("loopComplete:once"), 2u);
}

// The game's duration control at the real frame step: timeScale = duration / seconds must end
// the pass on the frame where the wanted seconds are up, not one frame late from rounding.
TEST_P(Anim, DurationControlEndsOnTheWantedFrame) {
    struct Case {
        const char* anim;
        float seconds;
        float sign; // −1 plays backwards
    };
    const Case cases[] = {{"move", 0.5f, 1},  {"move", 1.0f, 1},  {"move", 0.7f, 1},
                          {"move", 5.0f, 1},  {"once", 1.0f, 1},  {"once", 0.3f, 1},
                          {"once", 1.25f, 1}, {"once", 3.0f, 1},  {"move", 1.0f, -1},
                          {"once", 0.7f, -1}, {"once", 5.0f, -1}, {"move", 0.3f, -1}};
    const float dt = 1.0f / 60;
    for (const Case& c : cases) {
        SetUp();
        rec.events.clear();
        AnimationState* s = arm->getAnimation()->fadeIn(c.anim, -1, -1);
        ASSERT_TRUE(s);
        s->setPlayTimes(1);
        s->setTimeScale(c.sign * s->getTotalTime() / c.seconds);
        const int want = static_cast<int>(std::lround(c.seconds * 60));
        int frame = 0;
        const std::string complete = std::string("complete:") + c.anim;
        while (rec.count(complete) == 0 && frame < want + 10) {
            arm->advanceTime(dt);
            ++frame;
        }
        EXPECT_EQ(frame, want) << c.anim << " in " << c.seconds << " s, sign " << c.sign;
        EXPECT_TRUE(s->isCompleted());
    }
}

TEST_P(Anim, BackwardsPlay) {
    AnimationState* s = arm->getAnimation()->fadeIn("once", -1, 1);
    s->timeScale = -1;
    run(0.1f);
    EXPECT_NEAR(s->getCurrentTime(), 0.4f, 1e-3);
    EXPECT_NEAR(body->getWorldPosition().x, 80, 0.05f);
    run(0.28f);
    EXPECT_NEAR(body->getWorldPosition().x, 24, 0.05f);
    EXPECT_EQ(rec.count("frameEvent:mid"), 0u); // the key at 0.1 s is still ahead
    run(0.22f);
    EXPECT_EQ(rec.count("frameEvent:mid"), 1u);
    EXPECT_EQ(rec.count("complete:once"), 1u);
    EXPECT_NEAR(body->getWorldPosition().x, 0, 1e-3);
}

TEST_P(Anim, BackwardsLoopWraps) {
    AnimationState* s = arm->getAnimation()->fadeIn("once", -1, 0);
    s->timeScale = -2;
    run(0.3f); // 0.6 s of clip backwards: one wrap
    EXPECT_EQ(rec.count("loopComplete:once"), 1u);
    EXPECT_NEAR(s->getCurrentTime(), 0.4f, 1e-3);
}

// Turning the time scale negative mid-play: the pose continues from where it is, a looping
// state keeps wrapping (and reporting it), a finite one counts the reversed pass as one pass.
TEST_P(Anim, ReversingMidPlay) {
    AnimationState* loop = arm->getAnimation()->fadeIn("once", -1, 0); // 0.5 s, body x = 200·t
    run(0.8f);                                                         // pass 1 at 0.3 s
    EXPECT_NEAR(body->getWorldPosition().x, 60, 0.05f);
    EXPECT_EQ(rec.count("loopComplete:once"), 1u);
    loop->timeScale = -1;
    run(0.01f);
    EXPECT_NEAR(body->getWorldPosition().x, 58, 0.05f);
    run(0.49f); // back through the key at 0.1 s and the start, on to 0.3 s of the pass before
    EXPECT_NEAR(loop->getCurrentTime(), 0.3f, 1e-3);
    EXPECT_EQ(rec.count("loopComplete:once"), 2u);
    EXPECT_EQ(rec.count("frameEvent:mid"), 3u); // 0.1 and 0.6 forwards, once backwards

    SetUp();
    rec.events.clear();
    AnimationState* thrice = arm->getAnimation()->fadeIn("once", -1, 3);
    run(0.8f);
    thrice->timeScale = -1;
    run(0.7f); // 0.3 s back to the start of the second pass, then the third pass backwards
    EXPECT_EQ(rec.count("complete:once"), 0u);
    EXPECT_TRUE(thrice->isPlaying());
    run(0.2f);
    EXPECT_EQ(rec.count("complete:once"), 1u);
    EXPECT_EQ(rec.count("loopComplete:once"), 3u);
    EXPECT_TRUE(thrice->isCompleted());
    EXPECT_NEAR(body->getWorldPosition().x, 0, 1e-3);
}

// Play times changed while playing: lowered below the passes played ends the state with one
// "complete"; raised after completion plays on and completes again.
TEST_P(Anim, PlayTimesChangedWhilePlaying) {
    AnimationState* s = arm->getAnimation()->fadeIn("once", -1, 0);
    run(1.7f); // 3.4 passes of 0.5 s
    s->setPlayTimes(1);
    run(0.05f);
    EXPECT_EQ(rec.count("complete:once"), 1u);
    EXPECT_TRUE(s->isCompleted());
    EXPECT_NEAR(body->getWorldPosition().x, 100, 1e-3); // the end pose
    run(0.5f);
    EXPECT_EQ(rec.count("complete:once"), 1u);

    s->setPlayTimes(2);
    EXPECT_FALSE(s->isCompleted());
    run(0.3f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->getCurrentTime(), 0.3f, 0.02f);
    run(0.25f);
    EXPECT_EQ(rec.count("complete:once"), 2u);
    EXPECT_TRUE(s->isCompleted());
}

// fadeIn and play pose the armature at once (no frame of the old pose), and raise no events
// until time passes.
TEST_P(Anim, FadeInPosesAtOnce) {
    EXPECT_NEAR(worldAngleDeg(armBone), 0, 1e-3);
    arm->getAnimation()->fadeIn("move");
    EXPECT_NEAR(worldAngleDeg(armBone), -170, 1e-3); // the first key, clockwise in the data
    arm->getAnimation()->play("once");
    EXPECT_NEAR(worldAngleDeg(armBone), 0, 1e-3);
    EXPECT_NEAR(body->getWorldPosition().x, 0, 1e-3);
    EXPECT_TRUE(rec.events.empty());
}

TEST_P(Anim, CrossFadeOnOneLayer) {
    Animation* anim = arm->getAnimation();
    AnimationState* move = anim->fadeIn("move");
    run(0.5f); // body y offset −40
    AnimationState* once = anim->fadeIn("once", 0.4f, 0);
    EXPECT_TRUE(move->isFadingOut());
    EXPECT_TRUE(once->isFadingIn());
    run(0.2f);
    EXPECT_EQ(rec.count("fadeOut:move"), 1u); // queued, delivered with the next step
    EXPECT_NEAR(move->getWeight(), 0.5f, 1e-3);
    EXPECT_NEAR(once->getWeight(), 0.5f, 1e-3);
    // "move" is frozen while fading out (y −40), "once" waits for its fade-in (x 0).
    EXPECT_NEAR(body->getWorldPosition().y, 50 - 20, 0.05f);
    EXPECT_NEAR(body->getWorldPosition().x, 0, 0.05f);
    run(0.21f);
    EXPECT_EQ(anim->getState("move"), nullptr);
    EXPECT_EQ(rec.count("fadeOutComplete:move"), 1u);
    EXPECT_EQ(rec.count("fadeInComplete:once"), 1u);
    EXPECT_EQ(anim->getStates().size(), 1u);
    EXPECT_NEAR(body->getWorldPosition().y, 50, 0.05f);
}

TEST_P(Anim, CrossFadeWithoutPausesBlendsMovingStates) {
    Animation* anim = arm->getAnimation();
    anim->fadeIn("move");
    AnimationState* once = anim->fadeIn("once", 0.4f, 0, 0, "", FadeOutMode::SameLayerAndGroup,
                                        false, true, false, false);
    run(0.2f);
    // "once" advances during its fade: x = 40 at weight 0.5.
    EXPECT_NEAR(once->getCurrentTime(), 0.2f, 1e-3);
    EXPECT_NEAR(body->getWorldPosition().x, 20, 0.1f);
}

TEST_P(Anim, RepeatedFadeInKeepsOneState) {
    Animation* anim = arm->getAnimation();
    for (int i = 0; i < 50; ++i) {
        AnimationState* s = anim->fadeIn("move", -1, -1, 0, "", FadeOutMode::SameLayerAndGroup);
        ASSERT_TRUE(s);
        s->timeScale = (i % 2) ? -10.0f : 10.0f;
        run(0.05f);
    }
    EXPECT_EQ(anim->getStates().size(), 1u);
}

TEST_P(Anim, HigherLayerTakesTheWeight) {
    Animation* anim = arm->getAnimation();
    anim->fadeIn("move", -1, -1, 0);
    anim->fadeIn("once", -1, 0, 1);
    run(0.25f);
    EXPECT_NEAR(body->getWorldPosition().x, 50, 0.05f); // layer 1 ("once") owns body
    EXPECT_NEAR(body->getWorldPosition().y, 50, 0.05f); // nothing left for layer 0 on body
    EXPECT_NEAR(armBone->getPose().scX, 1.25f, 1e-3);   // layer 0 still drives "arm"
    EXPECT_EQ(anim->getStates().size(), 2u);
}

TEST_P(Anim, PauseAndResume) {
    Animation* anim = arm->getAnimation();
    AnimationState* s = anim->fadeIn("move");
    run(0.25f);
    const float y = body->getWorldPosition().y;
    anim->stop("move");
    EXPECT_FALSE(s->isPlaying());
    run(0.5f);
    EXPECT_FLOAT_EQ(body->getWorldPosition().y, y);
    EXPECT_EQ(rec.count("loopComplete:move"), 0u);
    anim->play();
    EXPECT_TRUE(s->isPlaying());
    run(0.25f);
    EXPECT_NEAR(body->getWorldPosition().y, 10, 0.05f);
}

TEST_P(Anim, PlayReplacesEverything) {
    Animation* anim = arm->getAnimation();
    anim->fadeIn("move", -1, -1, 0);
    anim->fadeIn("curve", -1, -1, 2);
    AnimationState* s = anim->play("once", -1);
    ASSERT_TRUE(s);
    EXPECT_EQ(anim->getStates().size(), 1u);
    EXPECT_EQ(s->playTimes, 2);
    EXPECT_EQ(anim->getLastAnimationState(), s);
    EXPECT_EQ(anim->play("missing"), nullptr);
    EXPECT_EQ(anim->getStates().size(), 1u);
}

TEST_P(Anim, UnknownAnimationIsNullWithALine) {
    orbtest::LogCapture log;
    EXPECT_EQ(arm->getAnimation()->fadeIn("nope"), nullptr);
    EXPECT_EQ(log.count("SKELETON"), 1u);
    EXPECT_FALSE(arm->getAnimation()->hasAnimation("nope"));
    EXPECT_TRUE(arm->getAnimation()->hasAnimation("move"));
}

TEST_P(Anim, FrameEventCarriesItsData) {
    const ActionData* got = nullptr;
    arm->setEventCallback([&](const EventObject& e) {
        if (std::string(e.type) == EventType::kFrameEvent) got = e.data;
        EXPECT_EQ(e.armature, arm.get());
        EXPECT_NE(e.animationState, nullptr);
    });
    arm->getAnimation()->fadeIn("move");
    run(0.3f);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->name, "hit");
}

INSTANTIATE_TEST_SUITE_P(Skeleton, Anim, ::testing::Values("Test45_ske.json", "Test55_ske.json"));

// Main-timeline events at the very start and the very end of a loop, crossed by steps of every
// size, forwards and backwards: each fires once per pass, in playhead order around the wrap.
TEST(SkeletonEvents, KeysAtLoopBoundaries) {
    const std::string json =
        R"({"name":"E","version":"4.5","frameRate":10,"armature":[{"name":"Armature",)"
        R"("bone":[{"name":"root"}],"animation":[{"name":"loop","duration":10,"playTimes":0,)"
        R"("frame":[{"duration":5,"event":"first"},{"duration":5,"event":"half"},)"
        R"({"duration":0,"event":"last"}]}]}]})";
    auto data = parseDragonBonesData(json, "inline");
    ASSERT_TRUE(data);
    struct Case {
        float step, sign;
    };
    const Case cases[] = {{1.0f / 60, 1},  {0.1f, 1},  {0.25f, 1}, {0.3f, 1}, {0.7f, 1},
                          {1.0f / 60, -1}, {0.1f, -1}, {0.3f, -1}, {0.7f, -1}};
    for (const Case& c : cases) {
        Armature arm(data, data->armatures[0], nullptr);
        Recorder rec;
        arm.setEventCallback([&rec](const EventObject& e) { rec(e); });
        arm.getAnimation()->fadeIn("loop")->timeScale = c.sign;
        // 2.5 passes of 1 s: passes 0, 1 complete, pass 2 half done.
        const int n = static_cast<int>(std::lround(2.5 / c.step));
        for (int i = 0; i < n; ++i)
            arm.advanceTime(c.step);
        const std::string at = std::to_string(c.step) + (c.sign < 0 ? " backwards" : "");
        EXPECT_EQ(rec.count("loopComplete:loop"), 2u) << at;
        // Forwards "first" opens each of the three passes and "last" closes the two finished
        // ones; backwards the roles swap.
        EXPECT_EQ(rec.count(c.sign > 0 ? "frameEvent:first" : "frameEvent:last"), 3u) << at;
        EXPECT_EQ(rec.count(c.sign > 0 ? "frameEvent:last" : "frameEvent:first"), 2u) << at;
        // Around each wrap: the closing key, then loopComplete, then the opening key.
        const char* closing = c.sign > 0 ? "frameEvent:last" : "frameEvent:first";
        const char* opening = c.sign > 0 ? "frameEvent:first" : "frameEvent:last";
        for (size_t i = 0; i < rec.events.size(); ++i) {
            if (rec.events[i] != "loopComplete:loop") continue;
            ASSERT_GT(i, 0u);
            ASSERT_LT(i + 1, rec.events.size());
            EXPECT_EQ(rec.events[i - 1], closing) << at;
            EXPECT_EQ(rec.events[i + 1], opening) << at;
        }
    }
}

// The y flip of a whole chain, skew included: every world matrix equals the format's own
// (y-down, degrees) product conjugated by diag(1, −1): b, c and ty change sign.
TEST(SkeletonPose, YDownDataConjugatesToYUp) {
    struct T {
        float x, y, skX, skY, scX, scY;
    };
    const T chain[] = {{12, -30, 20, 20, 1, 1},
                       {5, 8, 35, -10, 1.5f, 0.5f},
                       {-7, 3, -120, 170, -1, 2},
                       {0, 0, 90, 45, 1, -1}};
    std::string json = R"({"version":"4.5","armature":[{"name":"A","bone":[)";
    for (size_t i = 0; i < std::size(chain); ++i) {
        const T& t = chain[i];
        json += (i ? "," : "") + std::string(R"({"name":"b)") + std::to_string(i) + "\"" +
                (i ? R"(,"parent":"b)" + std::to_string(i - 1) + "\"" : std::string()) +
                R"(,"transform":{"x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y) +
                R"(,"skX":)" + std::to_string(t.skX) + R"(,"skY":)" + std::to_string(t.skY) +
                R"(,"scX":)" + std::to_string(t.scX) + R"(,"scY":)" + std::to_string(t.scY) + "}}";
    }
    json += "]}]}";
    auto data = parseDragonBonesData(json, "inline");
    ASSERT_TRUE(data);
    Armature arm(data, data->armatures[0], nullptr);
    double w[6] = {1, 0, 0, 1, 0, 0}; // a b c d tx ty, y down
    for (size_t i = 0; i < std::size(chain); ++i) {
        const T& t = chain[i];
        const double r = kPi / 180.0;
        const double l[6] = {t.scX * std::cos(t.skY * r),
                             t.scX * std::sin(t.skY * r),
                             -t.scY * std::sin(t.skX * r),
                             t.scY * std::cos(t.skX * r),
                             t.x,
                             t.y};
        const double n[6] = {w[0] * l[0] + w[2] * l[1],        w[1] * l[0] + w[3] * l[1],
                             w[0] * l[2] + w[2] * l[3],        w[1] * l[2] + w[3] * l[3],
                             w[0] * l[4] + w[2] * l[5] + w[4], w[1] * l[4] + w[3] * l[5] + w[5]};
        std::copy(n, n + 6, w);
        const orb::Affine& m = arm.getBones()[i]->getWorldMatrix();
        EXPECT_NEAR(m.a, w[0], 1e-4) << i;
        EXPECT_NEAR(m.b, -w[1], 1e-4) << i;
        EXPECT_NEAR(m.c, -w[2], 1e-4) << i;
        EXPECT_NEAR(m.d, w[3], 1e-4) << i;
        EXPECT_NEAR(m.tx, w[4], 1e-3) << i;
        EXPECT_NEAR(m.ty, -w[5], 1e-3) << i;
    }
}

TEST(SkeletonZOrder, KeysReorderAndRestore) {
    const char* text = R"({"version":"5.5","frameRate":10,"armature":[{"name":"A",
        "bone":[{"name":"r"}],
        "slot":[{"name":"a","parent":"r"},{"name":"b","parent":"r"},{"name":"c","parent":"r"}],
        "animation":[{"name":"z","duration":4,"zOrder":{"frame":[
            {"duration":2},{"duration":2,"zOrder":[0,2]},{"duration":0}]}}]}]})";
    auto data = parseDragonBonesData(text, "z.json");
    ASSERT_TRUE(data);
    Armature arm(data, data->armatures[0], nullptr);
    auto order = [&] {
        std::string s;
        for (const Slot* sl : arm.getDrawOrder())
            s += sl->getName();
        return s;
    };
    arm.getAnimation()->fadeIn("z", -1, 0);
    arm.advanceTime(0.1f);
    EXPECT_EQ(order(), "abc");
    arm.advanceTime(0.2f);
    EXPECT_EQ(order(), "bca"); // "a" moved up by two
    arm.getAnimation()->play("z");
    arm.getAnimation()->stop();
    arm.getAnimation()->getLastAnimationState()->setCurrentTime(0);
    arm.invalidate();
    EXPECT_EQ(order(), "abc");
}

} // namespace

namespace {

TEST(SkeletonActions, PlayActionStartsTheNamedAnimation) {
    const char* text = R"({"version":"4.5","frameRate":10,"armature":[{"name":"A",
        "bone":[{"name":"r"}],
        "animation":[{"name":"intro","duration":4,"frame":[{"duration":2},
                       {"duration":2,"action":[["gotoAndPlay","idle"]]}]},
                     {"name":"idle","duration":10,"playTimes":0}]}]})";
    auto data = parseDragonBonesData(text, "actions.json");
    ASSERT_TRUE(data);
    Armature arm(data, data->armatures[0], nullptr);
    std::vector<std::string> seen;
    arm.setEventCallback([&](const EventObject& e) {
        seen.push_back(std::string(e.type) + ":" + std::string(e.name));
    });
    arm.getAnimation()->fadeIn("intro");
    for (int i = 0; i < 3; ++i)
        arm.advanceTime(0.1f);
    ASSERT_TRUE(arm.getAnimation()->getLastAnimationState());
    EXPECT_EQ(arm.getAnimation()->getLastAnimationState()->getName(), "idle");
    EXPECT_EQ(arm.getAnimation()->getState("intro"), nullptr); // faded out at once (same layer)
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "frameEvent:idle"), 0); // not a listener event
}

} // namespace

namespace {

std::unique_ptr<Armature> fixtureArmature(std::shared_ptr<DragonBonesData>& keep) {
    keep = parseDragonBonesData(orbtest::readFixture("Test45_ske.json"), "Test45_ske.json");
    return std::make_unique<Armature>(keep, keep->armatures[0], keep->armatures[0].findSkin(""));
}

TEST(SkeletonFadeOut, ModesPickWhichStatesFade) {
    struct Row {
        FadeOutMode mode;
        int layer;
        const char* group;
        bool fades[3]; // existing states: (layer 0, "g"), (layer 0, "h"), (layer 1, "g")
    };
    const Row rows[] = {
        {FadeOutMode::None, 0, "g", {false, false, false}},
        {FadeOutMode::SameLayer, 0, "x", {true, true, false}},
        {FadeOutMode::SameGroup, 5, "g", {true, false, true}},
        {FadeOutMode::SameLayerAndGroup, 0, "g", {true, false, false}},
        {FadeOutMode::All, 7, "z", {true, true, true}},
    };
    for (const Row& r : rows) {
        std::shared_ptr<DragonBonesData> data;
        auto arm = fixtureArmature(data);
        Animation* a = arm->getAnimation();
        AnimationState* old[3] = {
            a->fadeIn("move", 0, 0, 0, "g", FadeOutMode::None),
            a->fadeIn("once", 0, 0, 0, "h", FadeOutMode::None),
            a->fadeIn("curve", 0, 0, 1, "g", FadeOutMode::None),
        };
        a->fadeIn("move", 0.5f, 0, r.layer, r.group, r.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(old[i]->isFadingOut(), r.fades[i])
                << "mode " << int(r.mode) << " state " << i;
    }
}

TEST(SkeletonFadeOut, SingleKeepsARunningState) {
    std::shared_ptr<DragonBonesData> data;
    auto arm = fixtureArmature(data);
    AnimationState* s = arm->getAnimation()->fadeIn("move", 0, 0);
    EXPECT_EQ(arm->getAnimation()->fadeIn("move", 0, 0, 0, "", FadeOutMode::Single), s);
    EXPECT_EQ(arm->getAnimation()->getStates().size(), 1u);
}

TEST(SkeletonBlend, AdditiveStatesAddOnTop) {
    std::shared_ptr<DragonBonesData> data;
    auto arm = fixtureArmature(data);
    Animation* a = arm->getAnimation();
    a->fadeIn("move", 0, 0);
    a->fadeIn("once", 0, 0, 0, "", FadeOutMode::None, true);
    for (int i = 0; i < 25; ++i)
        arm->advanceTime(0.01f);
    const Bone* body = arm->getBone("body");
    EXPECT_NEAR(body->getWorldPosition().y, 30, 0.05f); // "move" keeps its full weight
    EXPECT_NEAR(body->getWorldPosition().x, 50, 0.05f); // "once" adds its offset
}

TEST(SkeletonBlend, DisplayControlOffLeavesSlotsAlone) {
    std::shared_ptr<DragonBonesData> data;
    auto arm = fixtureArmature(data);
    arm->getAnimation()->fadeIn("move", 0, 0, 0, "", FadeOutMode::SameLayerAndGroup, false, false);
    for (int i = 0; i < 50; ++i)
        arm->advanceTime(0.01f);
    EXPECT_EQ(arm->getSlot("body")->getDisplayIndex(), 0);
    EXPECT_NEAR(arm->getSlot("arm")->getColor().aM, 0.75f, 1e-3); // colour still animates
}

TEST(SkeletonPose, InheritRotationOff) {
    const char* text = R"({"version":"5.5","armature":[{"name":"A","bone":[
        {"name":"p","transform":{"skX":90,"skY":90}},
        {"name":"c","parent":"p","inheritRotation":false,"transform":{"x":10}}]}]})";
    auto data = parseDragonBonesData(text, "inherit.json");
    ASSERT_TRUE(data);
    Armature arm(data, data->armatures[0], nullptr);
    const Bone* c = arm.getBone("c");
    // Placed by the turned parent (10 px along its x, which points down on screen) ...
    EXPECT_NEAR(c->getWorldPosition().x, 0, 1e-4);
    EXPECT_NEAR(c->getWorldPosition().y, -10, 1e-4);
    // ... but not turned with it.
    EXPECT_NEAR(c->getWorldMatrix().a, 1, 1e-5);
    EXPECT_NEAR(c->getWorldMatrix().b, 0, 1e-5);
}

} // namespace
