// Scheduler: update priorities, timers, removal during callbacks.
#include "SceneFixture.h"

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

} // namespace
