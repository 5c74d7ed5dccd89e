// Event routing: touch claiming and swallowing, draw-order priority, pausing, keys, custom.
#include "SceneFixture.h"

#include <string>

namespace {
using namespace orb;

using EventTest = SceneTest;

// Sends synthetic touches, keys, custom and focus events through the dispatcher and compares what
// the callbacks recorded with an expected string or count. A test builds nodes under the fixture's
// running scene, registers listeners on them or at a fixed priority, then feeds events in. The
// callbacks write to locals of the test through reference captures, so events have to be sent
// while those locals are alive. The string logs make order checkable as well as occurrence. The
// dispatcher is looked up from the Director on each call, so no test keeps a pointer to it across
// a Director reset.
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
        // At x = 50 this returns true and the touch goes no further. At x = 200 it returns false,
        // so the front listener hears neither the end nor any later part of that touch.
        return t->getLocation().x < 100; // only claims the left part
    };
    lf->onTouchEnded = [&](Touch*, Event*) { log += "f"; };
    auto lb = EventListenerTouchOneByOne::create();
    // Claims without asking for swallowing, so a touch taken here still travels on to the
    // all-at-once listener.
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
    // The scene is drawn before its children of z 0 and 1, so its listener comes after both of
    // theirs.
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    touchBegan({50, 50});
    touchEnded({50, 50});
    EXPECT_EQ(log, "Ff"); // claimed and swallowed by the front
    log.clear();
    touchBegan({200, 50}, 1);
    touchEnded({200, 50}, 1);
    // F declines, B claims, A1 is the all-at-once call with one finger, and b is the claimed end.
    // There is no entry for the all-at-once end because that listener sets no callback for it.
    EXPECT_EQ(log, "FBA1b"); // declined by the front: the back and the all-at-once hear it
}

// Node listeners hear in reverse draw order, whatever the depth: a child of negative z draws
// before its parent, siblings of one z in their order of arrival, and of one node's listeners
// the later registered hears first; negative fixed priorities hear before all of them, positive
// after. A z-order change takes effect at the next event. One table of keys and touches.
TEST_F(EventTest, NodeListenersHearInReverseDrawOrderAtAnyDepth) {
    // The tree draws as c, scene, a1, a, a2, b1, b, d: c and the two negative grandchildren come
    // before their own parents, and a goes before b because it was added first at the same z. Read
    // backwards, this gives the middle of the expected strings.
    auto a = Node::create(), a1 = Node::create(), a2 = Node::create(), b = Node::create(),
         c = Node::create(), d = Node::create(), b1 = Node::create();
    scene->addChild(a, 0);
    a->addChild(a1, -1);
    a->addChild(a2, 0);
    scene->addChild(b, 0);
    b->addChild(b1, -5);
    scene->addChild(c, -2);
    scene->addChild(d, 1);
    std::string heard;
    std::vector<RefPtr<EventListener>> keep;
    // Registers a touch and a key listener under one name, so both kinds of event can be held
    // against the same expected string. The priority counts only when node is null.
    auto listen = [&](const std::string& name, Node* node, int priority = 0) {
        auto touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [&heard, name](Touch*, Event*) {
            heard += name + " ";
            // Declining keeps the touch moving, so one touch passes through the whole list of
            // listeners.
            return false;
        };
        auto key = EventListenerKeyboard::create();
        key->onKeyPressed = [&heard, name](KeyCode, Event*) { heard += name + " "; };
        for (EventListener* l :
             {static_cast<EventListener*>(touch.get()), static_cast<EventListener*>(key.get())}) {
            if (node)
                dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
            else
                dispatcher()->addEventListenerWithFixedPriority(l, priority);
        }
        keep.push_back(touch);
        keep.push_back(key);
    };
    // Registration order is deliberately unlike the expected order. Only b and b-again depend on
    // it, since they share a node.
    listen("late", nullptr, 1);
    listen("c", c);
    listen("b", b);
    listen("b-again", b);
    listen("a2", a2);
    listen("scene", scene);
    listen("a1", a1);
    listen("b1", b1);
    listen("a", a);
    listen("d", d);
    listen("early", nullptr, -1);
    const std::string first = "early d b-again b b1 a2 a a1 scene c late ";
    const std::string second = "early b-again b b1 a2 a a1 scene c d late ";
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "keys" : "touches");
        auto hear = [&] {
            heard.clear();
            if (byKey) {
                keyPressed(KeyCode::Back);
            } else {
                // The touch is ended again so that the next call starts with that finger up.
                touchBegan({5, 5});
                touchEnded({5, 5});
            }
            return heard;
        };
        // The touch pass leaves d at -3, so the key pass has to put it back to 1 before it can
        // expect the first order.
        d->setLocalZOrder(1);
        EXPECT_EQ(hear(), first);
        d->setLocalZOrder(-3); // now drawn first of all
        // At -3, d is drawn even before c at -2, so it moves from the front of the node listeners
        // to their end, still ahead of the positive fixed priority.
        EXPECT_EQ(hear(), second);
    }
}

TEST_F(EventTest, PausedOrDetachedNodesHearNothing) {
    auto n = Node::create();
    scene->addChild(n);
    int began = 0, keys = 0;
    auto t = EventListenerTouchAllAtOnce::create();
    t->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++began; };
    auto k = EventListenerKeyboard::create();
    // Adds 1 for the Back key and 0 for any other key.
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
    // Resuming first means that the silence after the removal comes from being detached, not from
    // the pause. Passing false skips the cleanup, so the node is only taken out of the scene.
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
    // Finger 1 is declined and finger 2 claimed, so the later moves and ends of finger 1 must
    // leave no trace in the log.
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
    // The declined finger is counted while it is down too, so its end is needed to bring this to
    // zero.
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

// Several fingers in one event: one-by-one listeners hear them one at a time, all-at-once
// listeners hear them together, once, minus the fingers that were swallowed.
TEST_F(EventTest, AllAtOnceListenersHearEveryFingerOfAnEventInOneCall) {
    auto front = Node::create();
    scene->addChild(front, 1);
    std::string log;
    auto one = EventListenerTouchOneByOne::create();
    one->setSwallowTouches(true);
    one->onTouchBegan = [&](Touch* t, Event*) {
        log += "b" + std::to_string(t->getId());
        // Claims and swallows finger 2 only. Fingers 1 and 3 are left for the all-at-once
        // listener.
        return t->getId() == 2;
    };
    one->onTouchMoved = [&](Touch* t, Event*) { log += "m" + std::to_string(t->getId()); };
    one->onTouchEnded = [&](Touch* t, Event*) { log += "e" + std::to_string(t->getId()); };
    auto all = EventListenerTouchAllAtOnce::create();
    auto record = [&](const char* what) {
        // The label pointer is captured by value because the parameter of record is gone by the
        // time the callback runs. It points to a string literal, which stays valid.
        return [&log, what](const std::vector<Touch*>& ts, Event*) {
            log += std::string(" ") + what + ":";
            for (const Touch* t : ts)
                log += std::to_string(t->getId());
            log += " ";
        };
    };
    all->onTouchesBegan = record("B");
    all->onTouchesMoved = record("M");
    all->onTouchesEnded = record("E");
    dispatcher()->addEventListenerWithSceneGraphPriority(one, front);
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    Touch t1, t2, t3, stray;
    t1.setTouchInfo(1, {10, 10}, true);
    t2.setTouchInfo(2, {20, 20}, true);
    t3.setTouchInfo(3, {30, 30}, true);
    stray.setTouchInfo(9, {90, 90}, true);
    // The rows run in sequence and share the dispatcher's state: the fingers put down by the first
    // row are what later rows move and lift. The last field is the number still down after the
    // row, with swallowed fingers included.
    struct Row {
        EventTouch::Code code;
        std::vector<Touch*> touches;
        const char* heard;
        size_t down;
    } rows[] = {
        {EventTouch::Code::Began, {&t1, &t2, &t3}, "b1b2b3 B:13 ", 3},
        {EventTouch::Code::Moved, {&t3, &t2, &t1}, "m2 M:31 ", 3},
        {EventTouch::Code::Moved, {&stray, &t1, &t1}, " M:1 ", 3}, // unknown and repeated ids
        {EventTouch::Code::Ended, {&t3, &t1}, " E:31 ", 1},
        {EventTouch::Code::Ended, {&t2}, "e2", 0}, // swallowed: no all-at-once call at all
        {EventTouch::Code::Ended, {&t2}, "", 0},
    };
    for (const Row& r : rows) {
        log.clear();
        EventTouch event(r.code, r.touches);
        dispatcher()->dispatchEvent(&event);
        EXPECT_EQ(log, r.heard);
        EXPECT_EQ(dispatcher()->getActiveTouchCount(), r.down);
    }
}

TEST_F(EventTest, CustomEventsReachListenersByNameWithUserData) {
    int got = 0;
    void* seen = nullptr;
    auto* l = dispatcher()->addCustomEventListener("loopComplete", [&](EventCustom* e) {
        ++got;
        seen = e->getUserData();
    });
    int payload = 7;
    // This name is the tail of the registered one. It must not match, so the count stays at 1
    // after both dispatches.
    dispatcher()->dispatchCustomEvent("complete", &payload);
    dispatcher()->dispatchCustomEvent("loopComplete", &payload);
    EXPECT_EQ(got, 1);
    // The listener gets the sender's own pointer, so the payload has to live for as long as the
    // dispatch runs.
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
        // Without this guard the second key press would replace the inner listener with a new one.
        if (second) return;
        second = EventListenerKeyboard::create();
        second->onKeyPressed = [&](KeyCode, Event*) { ++inner; };
        // Priority 5 comes after the running listener's 1, so a listener that joined at once would
        // still be reached by this same event. That is what makes the zero below meaningful.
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

// What is held, in press order, whoever listens: a key held by two sources is down until both
// let go and its new press makes it the latest; fingers landing together share a press in the
// event's order; a listener already sees what the event leaves held.
TEST_F(EventTest, HeldInputsAreKeptInPressOrder) {
    auto listener = EventListenerKeyboard::create();
    std::vector<EventDispatcher::HeldInput> seen;
    // Takes its snapshot from inside the release callback. The node is paused until near the end
    // of the test, so only the last release of the left arrow fills it.
    listener->onKeyReleased = [&](KeyCode, Event*) { dispatcher()->getHeldInputs(seen); };
    auto node = Node::create();
    scene->addChild(node);
    dispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), node.get());
    node->pause(); // held input is kept for listeners that hear nothing too
    // Writes the held inputs as one string: k and the key code for a key, t, the id, @ and the
    // whole-number x for a finger. A finger 2 at x = 20 reads t2@20.
    auto held = [] {
        std::vector<EventDispatcher::HeldInput> out;
        dispatcher()->getHeldInputs(out);
        std::string s;
        for (const auto& h : out)
            s += h.touch ? "t" + std::to_string(h.touchId) + "@" + std::to_string(int(h.location.x))
                         : "k" + std::to_string(int(h.key));
        return s;
    };
    const std::string left = "k" + std::to_string(int(KeyCode::LeftArrow));
    const std::string right = "k" + std::to_string(int(KeyCode::RightArrow));
    keyPressed(KeyCode::LeftArrow);
    keyPressed(KeyCode::RightArrow);
    EXPECT_EQ(held(), left + right);
    keyPressed(KeyCode::LeftArrow); // a second source: the latest press
    EXPECT_EQ(held(), right + left);
    keyReleased(KeyCode::LeftArrow);
    EXPECT_EQ(held(), right + left) << "one source still holds it";
    // Finger 2 is listed before finger 1 so that event order and id order differ. The move that
    // follows changes the x of finger 1 from 10 to 15 but not its place.
    const EventDispatcher::TouchPoint two[] = {{2, {20, 0}}, {1, {10, 0}}};
    dispatcher()->dispatchTouches(EventTouch::Code::Began, two, 2);
    dispatcher()->dispatchTouchMoved(1, {15, 0});
    EXPECT_EQ(held(), right + left + "t2@20t1@15");
    {
        std::vector<EventDispatcher::HeldInput> out;
        dispatcher()->getHeldInputs(out);
        EXPECT_EQ(out[2].press, out[3].press) << "one landing, one press";
        // Entry 1 is the left arrow, pressed before the fingers landed, so its press number is
        // lower.
        EXPECT_GT(out[2].press, out[1].press);
    }
    dispatcher()->dispatchTouchEnded(2, {20, 0});
    EXPECT_EQ(held(), right + left + "t1@15");
    EXPECT_FALSE(dispatcher()->isKeyDown(KeyCode::Space));
    keyReleased(KeyCode::Space); // never pressed: nothing changes
    node->resume();
    // The second release of the left arrow, matching its two presses, finally lets it go. The
    // right arrow and finger 1 remain, which are the two entries the listener sees.
    keyReleased(KeyCode::LeftArrow);
    EXPECT_FALSE(dispatcher()->isKeyDown(KeyCode::LeftArrow));
    ASSERT_EQ(seen.size(), 2u) << "the listener saw the release already applied";
    EXPECT_EQ(seen[0].key, KeyCode::RightArrow);
    Director::getInstance()->reset();
    // The reset leaves no key or finger held, although the right arrow and finger 1 were never
    // released.
    EXPECT_EQ(held(), "");
}

TEST_F(EventTest, InputObserverSeesTouchesThatListenersSwallow) {
    auto n = Node::create();
    scene->addChild(n);
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    std::string seen;
    // The observer is three callbacks, for touches, keys and focus. They write to the same string,
    // so the order across the kinds of input is checked as well.
    dispatcher()->setInputObserver({[&](EventTouch::Code c, int id, Vec2) {
                                        seen += "t" + std::to_string(int(c)) + std::to_string(id);
                                    },
                                    [&](KeyCode, bool down) { seen += down ? "K" : "k"; },
                                    [&](bool focused) { seen += focused ? "F" : "f"; }});
    touchBegan({1, 1}, 3);
    touchEnded({1, 1}, 3);
    touchEnded({1, 1}, 3); // no such finger any more: not an input
    keyPressed(KeyCode::Back);
    keyReleased(KeyCode::Back);
    // Focus changes are input too, and reach custom listeners of the focus event.
    bool heard = true;
    EventListenerCustom* focus =
        dispatcher()->addCustomEventListener(EventDispatcher::kFocusEvent, [&](EventCustom* e) {
            heard = *static_cast<bool*>(e->getUserData());
        });
    // The flag starts as true, so the first check passes only if the listener ran and read the
    // payload.
    dispatcher()->dispatchFocus(false);
    EXPECT_FALSE(heard);
    dispatcher()->dispatchFocus(true);
    EXPECT_TRUE(heard);
    dispatcher()->removeEventListener(focus);
    // With an empty observer in place, the touch after this adds nothing to the string.
    dispatcher()->setInputObserver({});
    touchBegan({1, 1});
    // t03 and t23 are the began and ended codes, 0 and 2, each followed by finger 3. K and k are
    // the key going down and up, f and F the focus lost and regained.
    EXPECT_EQ(seen, "t03t23KkfF");
}

} // namespace
