// Menu touch routing and MenuItemSprite image switching, driven through the real dispatcher.
#include "ui/Menu.h"

#include "engine/scene/SceneFixture.h"

#include "render/DrawNode.h"
#include "ui/MenuFocus.h"
#include "ui/MenuItem.h"

#include <string>
#include <vector>

namespace {

using orb::MenuItem;
using orb::MenuItemSprite;
using orb::RefPtr;
using orb::Vec2;

// A bare node with just a size, enough to stand in for a button image. The caller holds the
// reference, so a box passed as a temporary lives to the end of that full expression, and an item
// must have taken its own reference by then.
orb::RefPtr<orb::Node> box(float w, float h) {
    auto n = orb::Node::create();
    n->setContentSize({w, h});
    return n;
}

// A game-style button: records every call the menu makes, then runs the base behaviour.
class RecordingItem : public MenuItemSprite {
public:
    // Null until addItem fills it in. The overrides below use it unchecked, so an item built in
    // another way needs a log before the menu or a test calls it.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void selected() override {
        log->push_back(name + ":selected");
        MenuItemSprite::selected();
    }
    void unselected() override {
        log->push_back(name + ":unselected");
        MenuItemSprite::unselected();
    }
    // The name is logged before the base call because the base runs the item's action, and an
    // action may drop the menu and this item with it. Touch no member after that call.
    void activate() override {
        log->push_back(name + ":activate");
        MenuItemSprite::activate();
    }
};

// Fixture with two items in a menu and a listener behind it. A touch the menu claims shows up in
// `log` and perhaps `fired`; one it lets through shows up in `behindBegan`.
class MenuTest : public SceneTest {
protected:
    // An item 100 x 50 centred at `at`.
    RecordingItem* addItem(const std::string& name, Vec2 at) {
        // The action copies `name` but reaches the vectors through `this`, so the fixture must
        // outlive the item. With no selected or disabled image, the normal box serves for each
        // state.
        auto item = orb::createWithInit<RecordingItem>(box(100, 50).get(), nullptr, nullptr,
                                                       [this, name](MenuItem* sender) {
                                                           fired.push_back(name);
                                                           senders.push_back(sender);
                                                       });
        item->log = &log;
        item->name = name;
        item->setPosition(at);
        menu->addItem(item.get());
        // The local reference ends here, so the returned raw pointer is good for as long as
        // something else, such as the menu, keeps the item.
        return item.get();
    }
    void SetUp() override {
        SceneTest::SetUp();
        // A listener behind the menu: it only hears what the menu lets through.
        behind = orb::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, but the count goes up at the beginning of a touch, so
        // one whole tap adds 1.
        behind->onTouchBegan = [this](orb::Touch*, orb::Event*) {
            ++behindBegan;
            return true;
        };
        orb::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            behind.get(), 1);
        menu = orb::Menu::create();
        scene->addChild(menu.get());
        // Item a covers 50..150 x 75..125 and b covers 50..150 x 275..325. The touch points in the
        // tests are chosen against these boxes, with the gap between them at y 125..275.
        a = addItem("a", {100, 100});
        b = addItem("b", {100, 300});
    }
    RefPtr<orb::Menu> menu;
    RefPtr<orb::EventListenerTouchOneByOne> behind;
    int behindBegan = 0;
    // Not owning: a test that lets go of the menu must not use these afterwards.
    RecordingItem* a = nullptr;
    RecordingItem* b = nullptr;
    // `log` holds the calls made on the items, `fired` the actions that really ran. They differ
    // when activate() is called on an item that is disabled or has no action.
    std::vector<std::string> log, fired;
    std::vector<MenuItem*> senders;
};

using Log = std::vector<std::string>;

TEST_F(MenuTest, TapOnItemSelectsThenUnselectsThenActivatesWithSender) {
    orb::touchBegan({120, 110});
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), a);
    EXPECT_EQ(behindBegan, 0) << "a claimed touch is swallowed";
    // Unselecting comes before activating, so the action sees an item that is already back in its
    // normal state.
    orb::touchEnded({120, 110});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected", "a:activate"}));
    EXPECT_EQ(fired, (Log{"a"}));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], a);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(menu->isTrackingTouch());
}

TEST_F(MenuTest, SlideOffUnselectsAndFiresNothing) {
    orb::touchBegan({100, 100});
    // y 200 lies in the gap between a and b, so the touch is on no item while the menu still
    // tracks it.
    orb::touchMoved({100, 200});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected"}));
    orb::touchEnded({100, 200});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected"}));
    EXPECT_TRUE(fired.empty());
}

// The moves go off a, back onto it (y 105 is inside 75..125), then to b's centre. The old item is
// unselected before the new one is selected, and the action belongs to the item under the finger
// at the end, not to the one first pressed.
TEST_F(MenuTest, SlideBackOnReselectsAndSlideOntoAnotherItemMovesTheSelection) {
    orb::touchBegan({100, 100});
    orb::touchMoved({100, 200});
    orb::touchMoved({100, 105});
    orb::touchMoved({100, 300});
    orb::touchEnded({100, 300});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected", "a:selected", "a:unselected", "b:selected",
                        "b:unselected", "b:activate"}));
    EXPECT_EQ(fired, (Log{"b"}));
}

TEST_F(MenuTest, LiftingOffTheItemWithoutAMoveFiresNothing) {
    orb::touchBegan({100, 100});
    // No move came before this, so the menu has to test the lifting point itself rather than trust
    // the item it last selected.
    orb::touchEnded({300, 600});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected"}));
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, TouchesThatTheMenuDoesNotTakePassThrough) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        Vec2 at;
    };
    // The lambdas capture `this` and read `a`, `menu` and `scene` when called, so they act on the
    // objects of the latest SetUp and not on those alive when the table was built.
    const std::vector<Case> cases = {
        {"off every item", [] {}, {300, 600}},
        {"disabled item", [this] { a->setEnabled(false); }, {100, 100}},
        {"invisible item", [this] { a->setVisible(false); }, {100, 100}},
        {"disabled menu", [this] { menu->setEnabled(false); }, {100, 100}},
        {"invisible menu", [this] { menu->setVisible(false); }, {100, 100}},
        {"invisible ancestor", [this] { scene->setVisible(false); }, {100, 100}},
        {"paused menu", [this] { menu->pause(); }, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the fixture that is already up, then builds a new one, so no case inherits a
        // disabled or hidden node. SetUp does not empty the vectors or the counter, hence the
        // clearing by hand. The final SetUp is paired with the framework's own TearDown.
        TearDown();
        log.clear();
        fired.clear();
        behindBegan = 0;
        SetUp();
        c.setup();
        orb::touchBegan(c.at);
        orb::touchEnded(c.at);
        EXPECT_EQ(behindBegan, 1);
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(fired.empty());
    }
}

TEST_F(MenuTest, OneTouchAtATime) {
    orb::touchBegan({100, 100}, 0);
    // The last argument is the touch id. Finger 1 lands on b, which would take it if the menu were
    // not already following finger 0.
    orb::touchBegan({100, 300}, 1);
    EXPECT_EQ(behindBegan, 1) << "the second finger is not the menu's";
    EXPECT_FALSE(b->isSelected());
    orb::touchEnded({100, 300}, 1);
    orb::touchMoved({100, 300}, 1); // a finger the menu never took
    orb::touchEnded({100, 100}, 0);
    EXPECT_EQ(fired, (Log{"a"}));
}

TEST_F(MenuTest, FrontMostItemWinsWhereItemsOverlap) {
    // b now covers 70..170 x 85..135, so (110, 105) is inside both items. At equal z order the
    // later added b wins; raising a to 5 turns that round.
    b->setPosition(120, 110);
    orb::touchBegan({110, 105});
    orb::touchEnded({110, 105});
    EXPECT_EQ(fired, (Log{"b"}));
    fired.clear();
    a->setLocalZOrder(5);
    orb::touchBegan({110, 105});
    orb::touchEnded({110, 105});
    EXPECT_EQ(fired, (Log{"a"}));
}

TEST_F(MenuTest, HitAreaFollowsTheItemScale) {
    // 100 x 50 at scale 2 covers 0..200 x 50..150 about its centre (100, 100).
    a->setScale(2);
    orb::touchBegan({195, 145});
    orb::touchEnded({195, 145});
    EXPECT_EQ(fired, (Log{"a"}));
    a->setScale(0.5f);
    // At scale 0.5 the item covers 75..125 x 87.5..112.5. x 140 would hit it at full size but now
    // misses. The count of 1 also shows that the tap at scale 2 was claimed.
    orb::touchBegan({140, 100});
    EXPECT_EQ(behindBegan, 1);
}

TEST_F(MenuTest, CancelOnlyUnselects) {
    orb::touchBegan({100, 100});
    orb::Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(0, {100, 100});
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected"}));
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, DisabledItemNeverFiresEvenWhenDisabledWhileHeld) {
    orb::touchBegan({100, 100});
    // The menu has already claimed the touch, so disabling the item must still leave it unselected
    // at the end, without running its action.
    a->setEnabled(false);
    orb::touchEnded({100, 100});
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, ActionMayRemoveTheMenuAndItsItem) {
    // Replaces the action from addItem. It drops both the scene's and the fixture's reference
    // while the menu is still handling the touch, so the menu and item code must survive losing
    // their owners in mid-call. `a` and `menu` are not used after this.
    a->setCallback([this](MenuItem*) {
        fired.push_back("removed");
        menu->removeFromParent();
        menu.reset();
    });
    orb::touchBegan({100, 100});
    orb::touchEnded({100, 100});
    EXPECT_EQ(fired, (Log{"removed"}));
    orb::touchBegan({100, 100});
    // The first touch was swallowed, so the single count comes from the second one, with the menu
    // gone.
    EXPECT_EQ(behindBegan, 1);
}

TEST_F(MenuTest, LeavingTheSceneMidTouchUnselects) {
    orb::touchBegan({100, 100});
    RefPtr<orb::Menu> keep = menu;
    menu->removeFromParent();
    // Checked before the touch ends: leaving the scene does the unselecting, and the later end
    // finds nothing to activate.
    EXPECT_FALSE(a->isSelected());
    orb::touchEnded({100, 100});
    EXPECT_TRUE(fired.empty());
    // Back in the tree it works again, with nothing stale from before.
    scene->addChild(keep.get());
    orb::touchBegan({100, 100});
    orb::touchEnded({100, 100});
    EXPECT_EQ(fired, (Log{"a"}));
}

// --- MenuItemSprite images -------------------------------------------------------------------

TEST(MenuItemSpriteTest, ShowsTheImageOfItsState) {
    struct Case {
        bool withSelected, withDisabled, enabled, held;
        int shown; // 0 normal, 1 selected, 2 disabled
    };
    // A state without its own image falls back to the normal one: row four is held with no
    // selected image, row five disabled with no disabled image, and both show 0.
    const Case cases[] = {
        {true, true, true, false, 0}, {true, true, true, true, 1},    {true, true, false, false, 2},
        {false, true, true, true, 0}, {true, false, false, false, 0}, {false, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "selected img " << c.withSelected << ", disabled img " << c.withDisabled
                     << ", enabled " << c.enabled << ", held " << c.held);
        auto n = box(10, 10), s = box(10, 10), d = box(10, 10);
        auto item = MenuItemSprite::create(n.get(), c.withSelected ? s.get() : nullptr,
                                           c.withDisabled ? d.get() : nullptr);
        ASSERT_TRUE(item);
        item->setEnabled(c.enabled);
        if (c.held) item->selected();
        orb::Node* imgs[] = {n.get(), s.get(), d.get()};
        for (int i = 0; i < 3; ++i) {
            // An image that was not handed to the item has no parent, and its visibility says
            // nothing about the item.
            if (!imgs[i]->getParent()) continue;
            EXPECT_EQ(imgs[i]->isVisible(), i == c.shown) << "image " << i;
        }
        if (c.held) {
            item->unselected();
            // Normal shows again unless the item is disabled and has an image for that. The held
            // rows are all enabled, so here it must be visible.
            EXPECT_EQ(n->isVisible(), c.enabled || !c.withDisabled);
        }
    }
}

TEST(MenuItemSpriteTest, ImagesAreReplaceableAndTheNormalOneSetsTheSize) {
    auto first = box(40, 20), second = box(64, 32), sel = box(64, 32);
    auto item = MenuItemSprite::create(first.get(), nullptr, nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), (orb::Size{40, 20}));
    EXPECT_EQ(first->getParent(), item.get());

    item->setNormalImage(second.get());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), item.get());
    EXPECT_EQ(item->getNormalImage(), second.get());
    EXPECT_EQ(item->getContentSize(), (orb::Size{64, 32}));
    // With its anchor at (0, 0) the image fills the item from its corner, matching the size the
    // item took from it.
    EXPECT_EQ(second->getAnchorPoint(), (Vec2{0, 0}));

    item->selected();
    // The item is already selected, so the new image must take over at once, without waiting for
    // another selected() call. Removing it brings the normal image back in the same way.
    item->setSelectedImage(sel.get());
    EXPECT_TRUE(sel->isVisible());
    EXPECT_FALSE(second->isVisible());
    item->setSelectedImage(nullptr);
    EXPECT_EQ(sel->getParent(), nullptr);
    EXPECT_TRUE(second->isVisible());
    // Just the current normal image is left; replaced and removed images are no longer children.
    EXPECT_EQ(item->getChildrenCount(), 1u);
}

TEST(MenuItemSpriteTest, NeedsANormalImage) {
    EXPECT_FALSE(MenuItemSprite::create(nullptr, nullptr, nullptr));
}

TEST(MenuItemSpriteTest, ActivateRespectsEnabledAndMissingAction) {
    int calls = 0;
    auto n = box(10, 10);
    auto item = MenuItemSprite::create(n.get(), nullptr, nullptr, [&](MenuItem*) { ++calls; });
    item->activate();
    item->setEnabled(false);
    // Adds nothing while disabled, so the count stays at 1 from the first call.
    item->activate();
    EXPECT_EQ(calls, 1);
    item->setEnabled(true);
    item->setCallback({});
    item->activate(); // no action: nothing happens
    EXPECT_EQ(calls, 1);
}

} // namespace

// --- keyboard focus ------------------------------------------------------------------------

class MenuFocusTest : public MenuTest {
protected:
    // The items form two rows of two: b and c at y 300, a and d at about y 100. All four must
    // exist before setItems is called.
    void SetUp() override {
        MenuTest::SetUp();
        c = addItem("c", {250, 300}); // b's row
        d = addItem("d", {250, 108}); // a's row, a little off its line
        focus = orb::MenuFocus::create();
        focus->setItems({a, b, c, d});
        scene->addChild(focus.get());
        // A keyboard listener behind the menu hears what the focus lets through.
        keysBehind = orb::EventListenerKeyboard::create();
        keysBehind->onKeyPressed = [this](orb::KeyCode k, orb::Event*) {
            heardBehind.push_back("down " + std::to_string(int(k)));
        };
        keysBehind->onKeyReleased = [this](orb::KeyCode k, orb::Event*) {
            heardBehind.push_back("up " + std::to_string(int(k)));
        };
        orb::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            keysBehind.get(), 1);
    }
    // A key that passes through leaves two entries in `heardBehind`, one for the press and one for
    // the release.
    void tapKey(orb::KeyCode k) {
        orb::keyPressed(k);
        orb::keyReleased(k);
    }
    RecordingItem* c = nullptr;
    RecordingItem* d = nullptr;
    RefPtr<orb::MenuFocus> focus;
    RefPtr<orb::EventListenerKeyboard> keysBehind;
    Log heardBehind;
};

TEST_F(MenuFocusTest, ReadingOrderRowsFromTheTopLeftToRightSkippingUnusableItems) {
    // d's centre is 8 higher than a's, so a plain sort by height would put d first. The two count
    // as one row, and x then decides, giving a before d.
    EXPECT_EQ(focus->orderedItems(), (std::vector<MenuItem*>{b, c, a, d}));
    c->setEnabled(false);
    a->setVisible(false);
    EXPECT_EQ(focus->orderedItems(), (std::vector<MenuItem*>{b, d}));
    c->setEnabled(true);
    a->setVisible(true);
    d->removeFromParent(); // off the scene
    EXPECT_EQ(focus->orderedItems(), (std::vector<MenuItem*>{b, c, a}));
}

TEST_F(MenuFocusTest, ArrowsMoveAndWrapEnterPressesAndTheirKeysStopThere) {
    EXPECT_EQ(focus->getFocused(), nullptr);
    tapKey(orb::KeyCode::DownArrow); // nothing focused: the first
    EXPECT_EQ(focus->getFocused(), b);
    // The order is b, c, a, d. Down and Right step forward, Up and Left step back: Down from c
    // goes to a, next in order, although d is the one below it. Right from d wraps to b, and Left
    // from b wraps to d.
    const struct {
        orb::KeyCode key;
        MenuItem* then;
    } steps[] = {{orb::KeyCode::RightArrow, c}, {orb::KeyCode::DownArrow, a},
                 {orb::KeyCode::RightArrow, d}, {orb::KeyCode::RightArrow, b},
                 {orb::KeyCode::LeftArrow, d},  {orb::KeyCode::UpArrow, a}};
    for (const auto& s : steps) {
        tapKey(s.key);
        EXPECT_EQ(focus->getFocused(), s.then);
    }
    EXPECT_TRUE(heardBehind.empty());
    // The frame sits around the focused item.
    const orb::Rect frame = focus->getFrameRect();
    // Opposite corners of a in its own 100 x 50 space, turned into world points; both must lie in
    // the frame, while b's centre must not.
    EXPECT_TRUE(frame.containsPoint(a->convertToWorldSpace({0, 0})));
    EXPECT_TRUE(frame.containsPoint(a->convertToWorldSpace({100, 50})));
    EXPECT_FALSE(frame.containsPoint(b->convertToWorldSpace({50, 25})));

    tapKey(orb::KeyCode::Enter);
    // Enter gives the same sequence of calls as a tap by touch.
    EXPECT_EQ(log, (Log{"a:selected", "a:unselected", "a:activate"}));
    EXPECT_EQ(fired, (Log{"a"}));
    tapKey(orb::KeyCode::P); // not the focus's: it passes on
    EXPECT_EQ(heardBehind, (Log{"down " + std::to_string(int(orb::KeyCode::P)),
                                "up " + std::to_string(int(orb::KeyCode::P))}));
}

// A player who only clicks never sees the frame; it shows from the first key press (a gamepad's
// buttons are keys too), goes when a touch begins and comes back with the next key. It is a
// glowing outline: several additive passes round the focused item, not a box.
TEST_F(MenuFocusTest, TheFrameShowsOnlyWhileThePlayerIsOnTheKeys) {
    focus->setFocused(a);
    // A frame is stepped before each check so that the focus has had an update since the last
    // input.
    orb::stepFrames(1);
    EXPECT_FALSE(focus->isFrameShown()) << "nobody has pressed a key yet";
    tapKey(orb::KeyCode::P); // any key, even one the focus does not use
    orb::stepFrames(1);
    EXPECT_TRUE(focus->isFrameShown());
    orb::touchBegan({-500, -500}); // a click anywhere, on no item
    orb::touchEnded({-500, -500});
    orb::stepFrames(1);
    EXPECT_FALSE(focus->isFrameShown());
    EXPECT_EQ(focus->getFocused(), a) << "the focus itself stays";
    tapKey(orb::KeyCode::RightArrow);
    orb::stepFrames(1);
    EXPECT_TRUE(focus->isFrameShown());
    // Relies on the frame being the first child of the focus; the cast gives null if another kind
    // of node comes first.
    const auto* frame = dynamic_cast<const orb::DrawNode*>(focus->getChildren().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getBlendFunc(), orb::BlendFunc::ADDITIVE);
    EXPECT_GT(frame->getTriangleCount(), 4u * 4u * 8u) << "rounded corners, several passes";
}

TEST_F(MenuFocusTest, HiddenFocusTakesNoKeysAndEarlierPressesReleaseBehind) {
    // Held before the focus showed: its release is not the focus's to stop.
    focus->setVisible(false);
    // The press reached the listener behind, so its release must get there too, even though the
    // focus is visible by then. Otherwise that listener would think the key is still held.
    orb::keyPressed(orb::KeyCode::RightArrow);
    EXPECT_EQ(focus->getFocused(), nullptr);
    focus->setVisible(true);
    orb::keyReleased(orb::KeyCode::RightArrow);
    const std::string right = std::to_string(int(orb::KeyCode::RightArrow));
    EXPECT_EQ(heardBehind, (Log{"down " + right, "up " + right}));
    // Enter with nothing usable focused passes on too.
    tapKey(orb::KeyCode::Enter);
    // Two entries from the arrow key and two from Enter. Nothing was focused, since the arrow was
    // pressed while the focus was hidden.
    EXPECT_EQ(heardBehind.size(), 4u);
    EXPECT_TRUE(fired.empty());
}
