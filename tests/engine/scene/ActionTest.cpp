// Action timing, composites, easing and interaction with pause and time scale.
#include "scene/Action.h"

#include "SceneFixture.h"

#include <algorithm>
#include <vector>

namespace {
using namespace orb;

using ActionTest = SceneTest;

// Frame (1-based) in which `fn` first ran; 0 if never within `frames`.
int frameOfCall(Node* n, ActionPtr wrap, int frames, bool* called) {
    // The action is started before the first step, so frame 1 is the frame that starts it. The
    // flag is read only after each whole frame, so the caller must pass it in as false and have
    // the callback inside wrap set it.
    n->runAction(wrap);
    for (int f = 1; f <= frames; ++f) {
        stepFrames(1);
        if (*called) return f;
    }
    return 0;
}

TEST_F(ActionTest, WaitFinishesAfterItsDurationStartingNextFrame) {
    auto n = Node::create();
    scene->addChild(n);
    bool called = false;
    int f =
        frameOfCall(n, sequence({delayTime(0.5), callFunc([&] { called = true; })}), 100, &called);
    // Started between frames = in frame 1; advances from frame 2; 30 frames of 1/60 s.
    EXPECT_EQ(f, 31);
}

TEST_F(ActionTest, LongChainsOfWaitsDoNotDrift) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<ActionPtr> steps;
    // 0.1 s is six frames, but neither 0.1 nor 1/60 is exact in binary. If each wait dropped its
    // remainder or ran over by a single frame, the hundred steps would add up to an error of as
    // much as 100 frames.
    for (int i = 0; i < 100; ++i)
        steps.push_back(delayTime(0.1));
    bool called = false;
    steps.push_back(callFunc([&] { called = true; }));
    // 100 × 0.1 s = 600 frames after the starting frame; carrying leftovers keeps it exact.
    EXPECT_EQ(frameOfCall(n, sequence(steps), 700, &called), 601);
}

TEST_F(ActionTest, ActionStartedDuringAFrameFirstAdvancesNextFrame) {
    auto n = Node::create();
    scene->addChild(n);
    // The wait is exactly one frame long, so its callback starts the move while the frame's
    // actions are being stepped. This is the case where a new action could wrongly be given time
    // in the same frame.
    n->runAction(sequence({delayTime(1.0 / 60.0), callFunc([&] {
                               n->runAction(moveBy(1.0, {60, 0}));
                           })}));
    stepFrames(2); // frame 1 starts the wait, frame 2 ends it and starts the move
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    stepFrames(1);
    EXPECT_NEAR(n->getPositionX(), 1.0f, 1e-4);
    // With the one frame already advanced this makes 60 frames, the whole second of the move.
    stepFrames(59);
    EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-4);
}

TEST_F(ActionTest, EasingCurvesHitTheirEndpointsAndKnownPoints) {
    struct Row {
        Ease e;
        float t, want;
    };
    // The inner points can be worked by hand: exponential-out at 0.1 is 1 − 2^−1 = 0.5, sine-out
    // at 0.5 is sin(π/4), and quadratic-in-out is 2·0.25² = 0.125 and 1 − 2·0.25² = 0.875. The end
    // rows matter for the exponentials: 1 − 2^−10 is 0.99902, outside the 1e-4 tolerance, so the
    // curve has to land on 1 itself.
    const Row rows[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::ExponentialOut, 0, 0},
        {Ease::ExponentialOut, 1, 1},
        {Ease::ExponentialOut, 0.1f, 0.5f},
        {Ease::ExponentialIn, 0, 0},
        {Ease::ExponentialIn, 0.9f, 0.499f},
        {Ease::ExponentialIn, 1, 1},
        {Ease::SineIn, 1, 1},
        {Ease::SineOut, 0.5f, 0.70710677f},
        {Ease::SineInOut, 0.5f, 0.5f},
        {Ease::QuadraticInOut, 0.25f, 0.125f},
        {Ease::QuadraticInOut, 0.75f, 0.875f},
        {Ease::BounceOut, 1, 1},
        {Ease::BounceOut, 0, 0},
        {Ease::ElasticIn, 0, 0},
        {Ease::ElasticIn, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.e) << " at " << r.t);
        EXPECT_NEAR(easeValue(r.e, r.t), r.want, 1e-4);
    }
    // Elastic-in swings below zero before the end; its period shapes the swing.
    EXPECT_LT(easeValue(Ease::ElasticIn, 0.85f, 0.3f), 0.0f);
    EXPECT_NE(easeValue(Ease::ElasticIn, 0.85f, 0.3f), easeValue(Ease::ElasticIn, 0.85f, 0.45f));
}

TEST_F(ActionTest, RepeatRunsExactlyNTimesAndForeverKeepsGoing) {
    auto n = Node::create();
    scene->addChild(n);
    int count = 0, forever = 0;
    n->runAction(repeat(sequence({delayTime(0.1), callFunc([&] { ++count; })}), 3));
    n->runAction(repeatForever(sequence({delayTime(0.1), callFunc([&] { ++forever; })})));
    // After the starting frame, 120 frames are 2 s, or twenty rounds of six frames. The twentieth
    // round ends on the very last frame, so a loop that lost time between rounds would count 19.
    stepFrames(1 + 120);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(forever, 20);
    // The counted repeat has finished and left the node; the one still running is the endless one.
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(blink(1.0, 2)); // each blink: 0.25 s hidden, 0.25 s shown
    stepFrames(1);
    std::vector<bool> seen;
    // seen[i] is the state i + 1 frames after the starting frame. Index 5 is at 0.1 s (hidden), 20
    // at 0.35 s (shown), 35 at 0.6 s (hidden) and 59 at 1.0 s (shown again at the end).
    for (int f = 0; f < 60; ++f) {
        stepFrames(1);
        seen.push_back(n->isVisible());
    }
    EXPECT_FALSE(seen[5]);
    EXPECT_TRUE(seen[20]);
    EXPECT_FALSE(seen[35]);
    EXPECT_TRUE(seen[59]);
    int toggles = 0;
    for (size_t i = 1; i < seen.size(); ++i)
        toggles += seen[i] != seen[i - 1];
    // The first hiding happens before seen[0], so only three changes are left to count: shown,
    // hidden, shown.
    EXPECT_EQ(toggles, 3);
}

TEST_F(ActionTest, ValueTweenCallsEveryStepAndEndsAtTarget) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<float> values;
    n->runAction(valueTween(0.5, 10, 20, [&](float v) { values.push_back(v); }));
    stepSeconds(1);
    // 0.5 s gives 30 calls: none in the starting frame and none in the idle frames after the end.
    // Index 14 is therefore the 15th call, half way from 10 to 20.
    ASSERT_EQ(values.size(), 30u);
    EXPECT_NEAR(values[14], 15.0f, 1e-3);
    EXPECT_FLOAT_EQ(values.back(), 20.0f);
}

TEST_F(ActionTest, StopByTagStopsOnlyThoseActions) {
    auto n = Node::create();
    scene->addChild(n);
    for (int i = 0; i < 3; ++i) {
        ActionPtr a = delayTime(5);
        a->setTag(i == 0 ? 10 : 66);
        n->runAction(a);
    }
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(66), 2u);
    // The singular call stops one matching action even though two carry the tag; the plural call
    // below takes whatever is left. No frames are stepped, so the counts change through these
    // calls alone.
    n->stopActionByTag(66);
    EXPECT_EQ(n->getNumberOfRunningActionsByTag(66), 1u);
    n->stopAllActionsByTag(66);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_NE(n->getActionByTag(10), nullptr);
}

TEST_F(ActionTest, PausedNodeActionsAndUpdatesDoNotAdvance) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto n = makeRef<Counter>();
    scene->addChild(n);
    n->scheduleUpdate();
    n->runAction(moveBy(1, {60, 0}));
    stepFrames(10); // updates run from frame 1, the move from frame 2
    n->pause();
    stepFrames(30);
    EXPECT_EQ(n->updates, 10);
    EXPECT_NEAR(n->getPositionX(), 9, 1e-3);
    n->resume();
    // The 30 paused frames must count for nothing: 9 + 51 = 60 frames finish the move, and 10 + 51
    // = 61 updates have run.
    stepFrames(51);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_EQ(n->updates, 61);
}

TEST_F(ActionTest, GlobalTimeScaleSlowsEverythingOnTheMainScheduler) {
    auto n = Node::create();
    scene->addChild(n);
    Director::getInstance()->getScheduler()->setTimeScale(0.65f);
    n->runAction(moveBy(1, {100, 0}));
    // 60 frames of real time become 0.65 s of scaled time, so the one-second move is 65% done.
    stepFrames(1 + 60);
    EXPECT_NEAR(n->getPositionX(), 65, 0.01);
}

TEST_F(ActionTest, PrivateSchedulerHasItsOwnScale) {
    auto main = Director::getInstance()->getScheduler();
    auto priv = Scheduler::create();
    // Once attached, priv is driven by main and gets time that main has already scaled, so the two
    // factors multiply.
    priv->attachTo(main);
    priv->setTimeScale(2.0f);
    main->setTimeScale(0.5f);
    auto a = Node::create(), b = Node::create();
    b->setScheduler(priv);
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(moveBy(10, {10, 0}));
    b->runAction(moveBy(10, {10, 0}));
    stepFrames(1 + 120);
    EXPECT_NEAR(a->getPositionX(), 1.0f, 1e-3); // 2 s × 0.5
    EXPECT_NEAR(b->getPositionX(), 2.0f, 1e-3); // 2 s × 0.5 × 2
    priv->detach();
}

TEST_F(ActionTest, RemoveSelfEndsTheSequenceAndReleasesTheNode) {
    struct Probe : Node {
        bool* gone;
        ~Probe() override { *gone = true; }
    };
    bool gone = false, after = false;
    {
        // The inner block drops the test's own reference, leaving the tree to keep the node alive.
        // Removing it from its parent must then destroy it, which the destructor reports through
        // gone.
        auto p = makeRef<Probe>();
        p->gone = &gone;
        scene->addChild(p);
        p->runAction(sequence({delayTime(0.1), removeSelf(), callFunc([&] { after = true; })}));
    }
    // The wait ends in frame 7 (one to start, six to run). The three frames after it would give
    // the last callback time to run if the sequence had outlived its node.
    stepFrames(10);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(after);
}

TEST_F(ActionTest, SpawnEndsWithItsLongestChildAndEasedMoveFollowsTheCurve) {
    auto n = Node::create();
    scene->addChild(n);
    bool done = false;
    n->runAction(
        sequence({spawn({moveTo(0.5, {50, 0}), fadeOut(1.0)}), callFunc([&] { done = true; })}));
    // The starting frame plus 59 frames of the fade: the move ended long ago, but the sequence may
    // not go on until the longer child is finished, in frame 61.
    stepFrames(60);
    EXPECT_FALSE(done);
    stepFrames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->getOpacity(), 0);

    auto m = Node::create();
    scene->addChild(m);
    m->runAction(eased(moveTo(1, {100, 0}), Ease::SineOut));
    // Half way in time, sine-out gives sin(π/4) ≈ 0.7071 of the 100 units.
    stepFrames(1 + 30);
    EXPECT_NEAR(m->getPositionX(), 70.71f, 0.05f);
}

TEST_F(ActionTest, TintScaleRotateAndFadeReachTheirTargets) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(tintTo(0.5, {10, 20, 30}));
    n->runAction(scaleTo(0.5, 2.0f, 3.0f));
    n->runAction(rotateBy(0.5, 450));
    n->runAction(fadeTo(0.5, 100));
    stepFrames(1 + 30);
    EXPECT_EQ(n->getColor(), (Color3B{10, 20, 30}));
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);
    // The angle is not wrapped into one turn: 450 stays 450 and does not become 90.
    EXPECT_FLOAT_EQ(n->getRotation(), 450.0f);
    EXPECT_EQ(n->getOpacity(), 100);
}

} // namespace

namespace {
// A replayed action changed between runs ends where a fresh action of the new values would,
// inside composites too; the setters refuse other kinds of action and change nothing.
TEST_F(ActionTest, ReplayedActionsTakeTheirNewTargets) {
    auto n = Node::create();
    scene->addChild(n);
    IntervalPtr move = moveTo(0.5, {10, 0});
    IntervalPtr spin = rotateBy(0.5, 90);
    IntervalPtr grow = scaleTo(0.5, 2);
    float value = 0;
    IntervalPtr tween = valueTween(0.5, 0, 1, [&](float v) { value = v; });
    IntervalPtr fade = fadeTo(0.5, 255);
    IntervalPtr tint = tintTo(0.5, {255, 255, 255});
    // The composite holds the same action objects that the setters change below, and move sits one
    // level deeper, inside the easing wrapper. New values must reach the run through both layers.
    ActionPtr all = spawn({eased(move, Ease::SineIn), spin, grow, tween, fade, tint});
    struct Run {
        Vec2 to;
        float turnDeg, scale, from, toValue;
        uint8_t opacity;
        Color3B color;
    };
    // The first row mostly repeats the values the actions were built with, the second changes all
    // of them, and the third has moves, turns, scalings and tweens that go nowhere.
    const Run runs[] = {{{10, 0}, 90, 2, 0, 1, 255, {1, 2, 3}},
                        {{-4, 7}, -30, 0.5f, 5, -3, 40, {200, 0, 90}},
                        {{0, 0}, 0, 1, 2, 2, 0, {255, 255, 255}}};
    for (const Run& r : runs) {
        n->stopAllActions();
        // The start state is put back because the rotation is relative and would otherwise add to
        // the last run's angle. Opacity 128 and colour 9, 9, 9 differ from each row's targets, so
        // the fade and tint have to do real work.
        n->setPosition(0, 0);
        n->setRotation(0);
        n->setScale(1);
        n->setOpacity(128);
        n->setColor({9, 9, 9});
        EXPECT_TRUE(setMoveTarget(move.get(), r.to));
        EXPECT_TRUE(setRotateTarget(spin.get(), r.turnDeg));
        EXPECT_TRUE(setScaleTarget(grow.get(), r.scale, r.scale));
        EXPECT_TRUE(setTweenRange(tween.get(), r.from, r.toValue));
        EXPECT_TRUE(setFadeTarget(fade.get(), r.opacity));
        EXPECT_TRUE(setTintTarget(tint.get(), r.color));
        n->runAction(all);
        stepFrames(40);
        EXPECT_FLOAT_EQ(n->getPositionX(), r.to.x);
        EXPECT_FLOAT_EQ(n->getPositionY(), r.to.y);
        EXPECT_FLOAT_EQ(n->getRotation(), r.turnDeg);
        EXPECT_FLOAT_EQ(n->getScaleX(), r.scale);
        EXPECT_FLOAT_EQ(value, r.toValue);
        EXPECT_EQ(n->getOpacity(), r.opacity);
        EXPECT_EQ(n->getColor(), r.color);
    }
    IntervalPtr wait = delayTime(1);
    EXPECT_FALSE(setMoveTarget(spin.get(), {1, 1}));
    EXPECT_FALSE(setRotateTarget(move.get(), 1));
    // A composite is refused even though a scaling action is among its children.
    EXPECT_FALSE(setScaleTarget(all.get(), 1, 1));
    EXPECT_FALSE(setTweenRange(wait.get(), 0, 1));
    EXPECT_FALSE(setFadeTarget(tint.get(), 1));
    EXPECT_FALSE(setTintTarget(fade.get(), {1, 1, 1}));
    EXPECT_FALSE(setDuration(all.get(), 2));
    EXPECT_EQ(wait->getDuration(), 1.0);
}

// A replayed chain whose wait and eased move got new durations keeps time like a fresh one:
// the call at its end comes on the frame the new durations add up to, and the move is half
// way at its new middle.
TEST_F(ActionTest, ReplayedActionsTakeTheirNewDurations) {
    auto n = Node::create();
    scene->addChild(n);
    IntervalPtr wait = delayTime(0.5);
    // Here move is the easing wrapper, not the inner action, so a new duration set on it must also
    // govern the move inside. The linear curve keeps half the time equal to half the distance.
    IntervalPtr move = eased(moveBy(0.5, {60, 0}), Ease::Linear);
    int calls = 0;
    ActionPtr chain = sequence({wait, move, callFunc([&] { ++calls; })});
    struct Run {
        double waitSec, moveSec;
        int endFrame; // frames after the start until the call
    };
    const Run runs[] = {{0.5, 0.5, 60}, {0.25, 1.0, 75}, {0, 0.2, 12}, {1.0, 0, 60}};
    for (const Run& r : runs) {
        n->stopAllActions();
        n->setPosition(0, 0);
        calls = 0;
        EXPECT_TRUE(setDuration(wait.get(), r.waitSec));
        EXPECT_TRUE(setDuration(move.get(), r.moveSec));
        // The chain must add up its children's present durations rather than keep the sum from
        // when it was built.
        EXPECT_DOUBLE_EQ(chain->getDuration(), r.waitSec + r.moveSec);
        n->runAction(chain);
        stepFrames(1); // an action started in a frame first advances in the next
        // Frames from the start to the middle of the move: for 0.25 s and 1.0 s that is (0.25 +
        // 0.5)·60 = 45. With a zero-length move the middle is the end, 60, so it is capped at 59
        // to keep the step count below from going negative.
        const int half =
            std::min(r.endFrame - 1, static_cast<int>((r.waitSec + r.moveSec / 2) * 60 + 0.5));
        stepFrames(half);
        if (r.moveSec > 0) {
            EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f) << r.waitSec;
        }
        // This stops one frame short of the end, so the checks on either side of the last step pin
        // the call to a single frame.
        stepFrames(r.endFrame - half - 1);
        EXPECT_EQ(calls, 0) << r.waitSec << " " << r.moveSec;
        stepFrames(1);
        EXPECT_EQ(calls, 1) << r.waitSec << " " << r.moveSec;
        // A move of zero length still has to cover its whole distance.
        EXPECT_FLOAT_EQ(n->getPositionX(), 60.0f);
    }
}
} // namespace

namespace {
// A sequence that runs itself again from its last step (an attack that ends and is started
// again at once) starts over cleanly: its wait is whole again and its last step comes once per
// run, on time.
TEST_F(ActionTest, SequenceRestartedByItsOwnStepStartsOver) {
    auto n = Node::create();
    scene->addChild(n);
    std::vector<int> endFrames;
    int frame = 0;
    ActionPtr seq;
    // The callback captures seq by reference, so it sees the finished sequence although the
    // variable is still empty while the lambda is being built.
    seq = sequence({delayTime(0.25), callFunc([&] {
                        endFrames.push_back(frame);
                        // Only the first end restarts the sequence; the size check is what stops
                        // it from running for ever.
                        if (endFrames.size() == 1) n->runAction(seq);
                    })});
    n->runAction(seq);
    // The loop goes on well past the second end at frame 31, so a third, unwanted call would show
    // up in the list.
    for (frame = 1; frame <= 60; ++frame)
        stepFrames(1);
    // 15 frames of wait from frame 2; restarted in frame 16, it advances again from frame 17.
    EXPECT_EQ(endFrames, (std::vector<int>{16, 31}));
    seq.reset();
}
} // namespace
