// Scheduler: update priorities, timers, removal during callbacks.
#include "SceneFixture.h"

#include "scene/Action.h"

#include <string>

namespace {
using namespace orb;

using SchedulerTest = SceneTest;

struct Named : Node {
    std::string* out = nullptr;
    void update(float) override { *out += getName(); }
};

TEST_F(SchedulerTest, UpdatesRunInPriorityOrderThenRegistrationOrder) {
    std::string out;
    const std::pair<const char*, int> defs[] = {{"c", 5}, {"a", -3}, {"d", 5}, {"b", 0}};
    for (auto [name, prio] : defs) {
        auto n = makeRef<Named>();
        n->setName(name);
        n->out = &out;
        scene->addChild(n);
        n->scheduleUpdateWithPriority(prio);
    }
    stepFrames(1);
    EXPECT_EQ(out, "abcd");
}

TEST_F(SchedulerTest, TimersHonourIntervalRepeatAndDelay) {
    auto n = Node::create();
    scene->addChild(n);
    int every = 0, limited = 0, once = 0;
    float onceDt = 0;
    n->schedule([&](float) { ++every; }, 0.25f, "every");
    n->schedule([&](float) { ++limited; }, 0.1f, 2, 0.5f, "limited"); // 3 runs from 0.5 s
    n->scheduleOnce(
        [&](float dt) {
            ++once;
            onceDt = dt;
        },
        1.0f, "once");
    stepSeconds(0.55);
    EXPECT_EQ(limited, 1);
    stepSeconds(2);
    EXPECT_EQ(every, 10);
    EXPECT_EQ(limited, 3);
    EXPECT_EQ(once, 1);
    EXPECT_FLOAT_EQ(onceDt, 1.0f);
    EXPECT_FALSE(n->isScheduled("once"));
    EXPECT_TRUE(n->isScheduled("every"));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    auto a = Node::create(), b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int ra = 0, rb = 0;
    a->schedule(
        [&](float) {
            ++ra;
            a->unschedule("x");
            b->unschedule("y");
        },
        "x");
    b->schedule([&](float) { ++rb; }, "y");
    stepFrames(5);
    EXPECT_EQ(ra, 1);
    EXPECT_EQ(rb, 0);
}

TEST_F(SchedulerTest, NodesOutsideTheRunningSceneAreFrozen) {
    auto n = Node::create();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "t");
    stepFrames(3);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    stepFrames(3);
    EXPECT_EQ(ticks, 3);
}

// Running an action again restarts it, also when the scheduler holds the only reference to
// it, and also on another node: it runs once, on the node it was last given to.
TEST_F(SchedulerTest, RerunningAnActionOnlyTheSchedulerHoldsRestartsIt) {
    auto a = Node::create(), b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    int steps = 0;
    {
        auto tween = valueTween(10, 0, 1, [&](float) { ++steps; });
        tween->setTag(5);
        a->runAction(tween.get());
    }
    stepFrames(3);
    EXPECT_EQ(steps, 2);
    Action* running = a->getActionByTag(5);
    ASSERT_NE(running, nullptr);
    a->runAction(running);
    stepFrames(2);
    EXPECT_EQ(steps, 3) << "restarted: it first advances on the next frame again";
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    b->runAction(running);
    stepFrames(3);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(running->getTarget(), b.get());
}

// Nodes that outlive the scheduler their entries were on (held while the Director was reset,
// with the old scheduler still kept alive): one moves to the new scheduler and leaves nothing
// on the old, the other loses its entries when the old one goes. Nothing dangles either way.
TEST_F(SchedulerTest, NodesOutliveTheSchedulerTheirEntriesWereOn) {
    auto* d = Director::getInstance();
    auto moved = Node::create(), left = Node::create();
    scene->addChild(moved);
    scene->addChild(left);
    for (Node* n : {moved.get(), left.get()}) {
        n->runAction(repeatForever(delayTime(0.1)));
        n->schedule([](float) {}, "t");
        n->removeFromParentAndCleanup(false); // off the scene, entries kept
    }
    RefPtr<Scheduler> old(d->getScheduler());
    d->reset();
    ASSERT_NE(d->getScheduler(), old.get());
    EXPECT_EQ(old->getTotalActions(), 2u);

    auto fresh = Scene::create();
    d->runWithScene(fresh);
    fresh->addChild(moved);
    int ticks = 0;
    moved->schedule([&](float) { ++ticks; }, "t");
    EXPECT_EQ(old->getTotalActions(), 1u) << "a node's entries live on one scheduler at a time";
    EXPECT_EQ(moved->getNumberOfRunningActions(), 0u);
    stepFrames(2);
    EXPECT_EQ(ticks, 2);

    old.reset();
    EXPECT_EQ(left->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(left->isScheduled("t"));
    left->runAction(delayTime(1));
    EXPECT_EQ(left->getNumberOfRunningActions(), 1u);
    left.reset();
    fresh->removeAllChildren();
    moved.reset();
    stepFrames(2);
    EXPECT_EQ(d->getScheduler()->getTotalActions(), 0u);
}

} // namespace
