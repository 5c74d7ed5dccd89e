// Node tree: draw order, transforms, cascades, walking and lifecycle.
#include "SceneFixture.h"

#include "scene/Action.h"

#include <string>
#include <vector>

namespace {
using namespace orb;

using NodeTest = SceneTest;

// Logs its name in place of drawing, so a visit leaves the draw order behind as a list. The log
// pointer must be set before the first visit, as draw uses it unchecked.
struct Recorder : Node {
    std::vector<std::string>* log = nullptr;
    void draw(Renderer*, const Affine&) override { log->push_back(getName()); }
};

RefPtr<Recorder> rec(const char* name, std::vector<std::string>* log) {
    auto r = makeRef<Recorder>();
    r->setName(name);
    r->log = log;
    return r;
}

TEST_F(NodeTest, DrawOrderFollowsZWithInsertionTiesAndNegativeBeforeParent) {
    std::vector<std::string> log;
    auto root = rec("root", &log);
    root->addChild(rec("a1", &log), 1);
    root->addChild(rec("neg", &log), -1);
    root->addChild(rec("a0", &log), 0);
    root->addChild(rec("b1", &log), 1);
    root->addChild(rec("b0", &log), 0);
    root->visit(nullptr, Affine::identity(), 255, Color3B::WHITE);
    // "neg" at z -1 comes before the parent itself. Equal z keeps insertion order, so a0 precedes
    // b0 and a1 precedes b1, although a1 was added first of all.
    EXPECT_EQ(log, (std::vector<std::string>{"neg", "root", "a0", "b0", "a1", "b1"}));

    log.clear();
    // Raising z from 0 to 5 puts a0 above both nodes at z 1, so the next visit must draw it last.
    root->getChildByName("a0")->setLocalZOrder(5);
    root->visit(nullptr, Affine::identity(), 255, Color3B::WHITE);
    EXPECT_EQ(log.back(), "a0");
}

TEST_F(NodeTest, TransformsConvertBetweenSpaces) {
    auto parent = Node::create();
    parent->setPosition(100, 200);
    parent->setRotation(90); // clockwise
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 0);
    parent->addChild(child);
    scene->addChild(parent);
    // Child's centre: parent-space (10,0) -> scaled (20,0) -> rotated clockwise (0,-20).
    Vec2 w = child->convertToWorldSpace({5, 10});
    EXPECT_NEAR(w.x, 100, 1e-4);
    EXPECT_NEAR(w.y, 180, 1e-4);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    // The box is measured in the parent's space: the parent's scale of 2 and its rotation leave
    // the width at 10 and the middle at x 10.
    Rect bb = child->getBoundingBox();
    EXPECT_NEAR(bb.size.width, 10, 1e-4);
    EXPECT_NEAR(bb.getMidX(), 10, 1e-4);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    parent->setColor({255, 0, 128});
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // The two opacities multiply: 128 * 128 / 255 is about 64.25, stored as 64. The child's own
    // colour is white, so the parent's comes through unchanged.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
    // The visit works out the opacity on its way down from the 255 passed in, and must arrive at
    // the same 64.
    parent->visit(nullptr, Affine::identity(), 255, Color3B::WHITE);
    EXPECT_EQ(child->visitOpacity(), 64);
}

TEST_F(NodeTest, WalkVisitsEachNodeBeforeItsChildren) {
    auto a = Node::create();
    a->setName("a");
    auto b = Node::create();
    b->setName("b");
    auto c = Node::create();
    c->setName("c");
    a->addChild(b);
    b->addChild(c);
    auto d = Node::create();
    d->setName("d");
    // Added after b but with a lower z, so the walk meets d first; c follows b because a subtree
    // is finished before its next sibling.
    a->addChild(d, -1);
    std::string order;
    a->walk([&](Node* n) { order += n->getName(); });
    EXPECT_EQ(order, "adbc");
}

TEST_F(NodeTest, EnterExitAndRemovalWithCleanup) {
    int enters = 0, exits = 0;
    auto n = Node::create();
    n->setOnEnterCallback([&] { ++enters; });
    n->setOnExitCallback([&] { ++exits; });
    auto holder = Node::create();
    // The holder isn't in the running scene yet, so the node must not enter. It does so once the
    // holder is added to the scene.
    holder->addChild(n);
    EXPECT_EQ(enters, 0);
    scene->addChild(holder);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(n->isRunning());
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    // A delay this long outlasts the two frames, so the count of zero below is due to the removal.
    n->runAction(delayTime(10));
    stepFrames(2);
    n->removeFromParent();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("tick"));
    stepFrames(2);
    // Two ticks from the frames before the removal and none from the two after it.
    EXPECT_EQ(ticks, 2);
}

TEST_F(NodeTest, DestroyingANodeForgetsItsSchedulingAndListeners) {
    auto* d = Director::getInstance();
    {
        auto n = Node::create();
        scene->addChild(n);
        n->scheduleUpdate();
        n->runAction(repeatForever(delayTime(0.1)));
        auto l = EventListenerKeyboard::create();
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        n->removeFromParent();
    }
    // These totals cover the whole scheduler and dispatcher, so they also catch entries that can
    // no longer be reached through the node, whose local reference ended with the block.
    EXPECT_EQ(d->getScheduler()->getTotalActions(), 0u);
    EXPECT_EQ(d->getEventDispatcher()->getListenerCount(), 0u);
    stepFrames(3); // nothing dangling runs
}

} // namespace
