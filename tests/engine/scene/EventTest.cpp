// Event routing: touch claiming and swallowing, draw-order priority, pausing, keys, custom.
#include "SceneFixture.h"

#include <string>

namespace {
using namespace orb;

using EventTest = SceneTest;

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

TEST_F(EventTest, TopmostOneByOneListenerClaimsAndSwallows) {
    auto back = Node::create(), front = Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    std::string log;
    auto lf = EventListenerTouchOneByOne::create();
    lf->setSwallowTouches(true);
    lf->onTouchBegan = [&](Touch* t, Event*) {
        log += "F";
        return t->getLocation().x < 100; // only claims the left part
    };
    lf->onTouchEnded = [&](Touch*, Event*) { log += "f"; };
    auto lb = EventListenerTouchOneByOne::create();
    lb->onTouchBegan = [&](Touch*, Event*) {
        log += "B";
        return true;
    };
    lb->onTouchEnded = [&](Touch*, Event*) { log += "b"; };
    auto all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        log += "A" + std::to_string(ts.size());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(lb, back);
    dispatcher()->addEventListenerWithSceneGraphPriority(lf, front);
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    touchBegan({50, 50});
    touchEnded({50, 50});
    EXPECT_EQ(log, "Ff"); // claimed and swallowed by the front
    log.clear();
    touchBegan({200, 50}, 1);
    touchEnded({200, 50}, 1);
    EXPECT_EQ(log, "FBA1b"); // declined by the front: the back and the all-at-once hear it
}

TEST_F(EventTest, PausedOrDetachedNodesHearNothing) {
    auto n = Node::create();
    scene->addChild(n);
    int began = 0, keys = 0;
    auto t = EventListenerTouchAllAtOnce::create();
    t->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++began; };
    auto k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode c, Event*) { keys += c == KeyCode::Back; };
    dispatcher()->addEventListenerWithSceneGraphPriority(t, n);
    dispatcher()->addEventListenerWithSceneGraphPriority(k, n);
    touchBegan({1, 1});
    touchEnded({1, 1});
    keyPressed(KeyCode::Back);
    n->pause();
    touchBegan({1, 1});
    touchEnded({1, 1});
    keyPressed(KeyCode::Back);
    n->resume();
    n->removeFromParentAndCleanup(false);
    keyPressed(KeyCode::Back);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(keys, 1);
}

TEST_F(EventTest, MovesAndEndsFollowTheClaimingListenerPerFinger) {
    auto n = Node::create();
    scene->addChild(n);
    std::string log;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { return t->getId() == 2; };
    l->onTouchMoved = [&](Touch* t, Event*) { log += "m" + std::to_string(t->getId()); };
    l->onTouchEnded = [&](Touch* t, Event*) { log += "e" + std::to_string(t->getId()); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    touchBegan({0, 0}, 1);
    touchBegan({5, 5}, 2);
    touchMoved({1, 1}, 1);
    touchMoved({6, 6}, 2);
    touchEnded({1, 1}, 1);
    touchEnded({6, 6}, 2);
    touchEnded({6, 6}, 2); // a second end for a finger already up is ignored
    EXPECT_EQ(log, "m2e2");
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

TEST_F(EventTest, CustomEventsReachListenersByNameWithUserData) {
    int got = 0;
    void* seen = nullptr;
    auto* l = dispatcher()->addCustomEventListener("loopComplete", [&](EventCustom* e) {
        ++got;
        seen = e->getUserData();
    });
    int payload = 7;
    dispatcher()->dispatchCustomEvent("complete", &payload);
    dispatcher()->dispatchCustomEvent("loopComplete", &payload);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(seen, &payload);
    dispatcher()->removeEventListener(l);
    dispatcher()->dispatchCustomEvent("loopComplete");
    EXPECT_EQ(got, 1);
}

TEST_F(EventTest, ListenersAddedDuringDispatchWaitForTheNextEvent) {
    int inner = 0;
    RefPtr<EventListenerKeyboard> second;
    auto first = EventListenerKeyboard::create();
    first->onKeyPressed = [&](KeyCode, Event*) {
        if (second) return;
        second = EventListenerKeyboard::create();
        second->onKeyPressed = [&](KeyCode, Event*) { ++inner; };
        dispatcher()->addEventListenerWithFixedPriority(second, 5);
    };
    dispatcher()->addEventListenerWithFixedPriority(first, 1);
    keyPressed(KeyCode::LeftArrow);
    EXPECT_EQ(inner, 0);
    keyPressed(KeyCode::LeftArrow);
    EXPECT_EQ(inner, 1);
}

} // namespace

namespace {
using namespace orb;

TEST_F(EventTest, InputObserverSeesTouchesThatListenersSwallow) {
    auto n = Node::create();
    scene->addChild(n);
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    std::string seen;
    dispatcher()->setInputObserver({[&](EventTouch::Code c, int id, Vec2) {
                                        seen += "t" + std::to_string(int(c)) + std::to_string(id);
                                    },
                                    [&](KeyCode, bool down) { seen += down ? "K" : "k"; }});
    touchBegan({1, 1}, 3);
    touchEnded({1, 1}, 3);
    touchEnded({1, 1}, 3); // no such finger any more: not an input
    keyPressed(KeyCode::Back);
    keyReleased(KeyCode::Back);
    dispatcher()->setInputObserver({});
    touchBegan({1, 1});
    EXPECT_EQ(seen, "t03t23Kk");
}

} // namespace
