// Menu buttons: the click, the press and release animations, the delayed action (0.468 s after
// release), touches that slide off, disabled items, image swaps. Touches go through the real
// dispatcher onto a button in a running scene.
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "render/Sprite.h"
#include "ui/MISprite.h"
#include "ui/MISpriteSimple.h"
#include "ui/Menu.h"

#include <utility>
#include <vector>

namespace gametest {
namespace {

using Kiv::UI::MISprite;
using Kiv::UI::MISpriteSimple;

// The button's own duration times 1.3, the same factor by which the 0.5 s given to
// MISprite::create further down becomes 0.65.
constexpr float kDelaySec = 0.36f * 1.3f; // 0.468 s
// An action started between two steps first advances in the second of them.
constexpr int kStartFrames = 1;

// Each test starts with the textures loaded and an empty running scene; addButton puts a button in
// it, and the button's callback leaves its traces in fired and lastSender.
class ButtonTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Must come before addButton, which fetches its texture by ID.
        Kiv::Textures::initAndPreload();
        scene = orb::Scene::create();
        runOnly(scene.get());
        orb::stepFrames(1);
    }

    // A button at `at` (scale 1) that counts its firings.
    MISpriteSimple* addButton(bool animated, orb::Vec2 at = {180, 320}) {
        // The local reference ends with this function, so the returned raw pointer relies on the
        // scene's hold on its child and is good only while the button stays in the scene.
        auto b = MISpriteSimple::create(
            Kiv::Textures::get(Kiv::Textures::ID::BtnShare),
            [this](orb::MenuItem* sender) {
                ++fired;
                lastSender = sender;
            },
            animated);
        EXPECT_TRUE(b);
        b->setPosition(at);
        scene->addChild(b.get());
        orb::stepFrames(1);
        return b.get();
    }

    // Held here for the whole test, since buttons are added to it after SetUp returns.
    orb::RefPtr<orb::Scene> scene;
    int fired = 0;
    orb::MenuItem* lastSender = nullptr;
};

TEST_F(ButtonTest, FiresOnceAFewTenthsAfterReleaseAnimatedOrNot) {
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "still");
        // Both rounds share one fixture, so the count starts again for the second button.
        fired = 0;
        MISpriteSimple* b = addButton(animated);
        // The first round's click stays in the log, so the check compares against this starting
        // count and not against 1.
        const int clicks = playsOf("sounds/click.ogg");
        orb::touchBegan({180, 320});
        // Long enough for the press animation to finish, so the scale read next is the resting
        // held value.
        orb::stepSeconds(0.5);
        EXPECT_EQ(playsOf("sounds/click.ogg"), clicks + 1);
        if (animated) {
            EXPECT_FLOAT_EQ(b->item->getScaleX(), 1.1f); // held
            EXPECT_FLOAT_EQ(b->item->getScaleY(), 1.1f);
        } else {
            EXPECT_FLOAT_EQ(b->item->getScaleX(), 1.0f);
        }
        orb::touchEnded({180, 320});
        EXPECT_EQ(fired, 0);
        orb::stepFrames(kStartFrames);
        // Brackets the delay: 0.448 s after the start frame nothing has fired, and at 0.488 s the
        // action has, with 0.468 in between. The 0.02 margin is a little more than one frame at 60
        // per second.
        orb::stepSeconds(kDelaySec - 0.02);
        EXPECT_EQ(fired, 0) << "fired before its delay";
        orb::stepSeconds(0.04);
        EXPECT_EQ(fired, 1);
        // The sender is the inner menu item, not the MISpriteSimple that wraps it.
        EXPECT_EQ(lastSender, b->item);
        EXPECT_FLOAT_EQ(b->item->getScaleX(), 1.0f); // released
        EXPECT_FLOAT_EQ(b->item->getScaleY(), 1.0f);
        orb::stepSeconds(1.0);
        EXPECT_EQ(fired, 1);
        // The next round's button sits at the same point, so this one must be gone or it could
        // take the touch.
        b->removeFromParent();
    }
}

// The scale over 0.5 s, one sample per frame.
std::vector<orb::Vec2> scaleTrace(orb::Node* n) {
    std::vector<orb::Vec2> out;
    for (int i = 0; i < 30; ++i) {
        orb::stepFrames(1);
        out.push_back({n->getScaleX(), n->getScaleY()});
    }
    return out;
}

// The first extreme of the x scale (the largest when `widest`), then the opposite one after it.
std::pair<orb::Vec2, orb::Vec2> extremes(const std::vector<orb::Vec2>& t, bool widest) {
    // Strict comparison, so among equal samples the earliest wins.
    auto further = [widest](float a, float b) { return widest ? a > b : a < b; };
    size_t i = 0;
    for (size_t k = 1; k < t.size(); ++k)
        if (further(t[k].x, t[i].x)) i = k;
    // The second search starts at the first extreme and swaps the arguments to look the other way.
    // With x values 1.0, 1.2, 0.8, 1.1 and widest set, i stops at 1.2 and j at 0.8. If the first
    // extreme is the last sample, both results are that sample. The trace must not be empty.
    size_t j = i;
    for (size_t k = i + 1; k < t.size(); ++k)
        if (further(t[j].x, t[k].x)) j = k;
    return {t[i], t[j]};
}

TEST_F(ButtonTest, PressSquashesAndStretchesThenReleaseSpringsBack) {
    MISpriteSimple* b = addButton(true);
    constexpr float kTol = 0.03f; // the steps end between frames
    orb::touchBegan({180, 320});
    const auto press = scaleTrace(b->item);
    // The press goes wide first, then narrow, and settles at 1.1 in both axes.
    const auto [squash, stretch] = extremes(press, true);
    EXPECT_NEAR(squash.x, 1.2f, kTol);
    EXPECT_NEAR(squash.y, 0.7f, kTol);
    EXPECT_NEAR(stretch.x, 0.8f, kTol);
    EXPECT_NEAR(stretch.y, 1.2f, kTol);
    EXPECT_FLOAT_EQ(press.back().x, 1.1f);
    EXPECT_FLOAT_EQ(press.back().y, 1.1f);

    orb::touchEnded({180, 320});
    const auto release = scaleTrace(b->item);
    // The release goes narrow first, so the search must too: starting from the widest sample would
    // skip the 0.7 that comes before it.
    const auto [narrow, wide] = extremes(release, false);
    EXPECT_NEAR(narrow.x, 0.7f, kTol);
    EXPECT_NEAR(narrow.y, 1.2f, kTol);
    EXPECT_NEAR(wide.x, 1.2f, kTol);
    EXPECT_NEAR(wide.y, 0.9f, kTol);
    EXPECT_FLOAT_EQ(release.back().x, 1.0f);
    EXPECT_FLOAT_EQ(release.back().y, 1.0f);
}

TEST_F(ButtonTest, ATouchThatSlidesOffFiresNothing) {
    MISpriteSimple* b = addButton(true);
    orb::touchBegan({180, 320});
    orb::stepSeconds(0.4);
    // Far outside the button. The scale is checked before the finger lifts, so leaving the area
    // alone must start the release animation.
    orb::touchMoved({20, 20});
    orb::stepSeconds(0.4);
    EXPECT_FLOAT_EQ(b->item->getScaleX(), 1.0f); // the release animation played
    orb::touchEnded({20, 20});
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(ButtonTest, ADisabledItemNeverFires) {
    MISpriteSimple* b = addButton(true);
    // Set on the inner item, which receives both the touches and the direct call below.
    b->item->setEnabled(false);
    orb::touchBegan({180, 320});
    orb::touchEnded({180, 320});
    b->item->activate(); // even when asked directly
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(ButtonTest, ASecondPressWithinTheDelayRestartsTheWait) {
    addButton(false);
    orb::touchBegan({180, 320});
    orb::touchEnded({180, 320});
    // Counting from the first release, the second comes at 0.3 s. At 0.6 s the first wait would
    // have ended (0.468) but the second has not (0.768); by 0.9 s the action has fired once.
    orb::stepSeconds(0.3);
    orb::touchBegan({180, 320});
    orb::touchEnded({180, 320});
    orb::stepSeconds(0.3);
    EXPECT_EQ(fired, 0) << "the first press must not fire on its own schedule";
    orb::stepSeconds(0.3);
    EXPECT_EQ(fired, 1);
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 1);
}

// The owner's scale moves the hit area with the image.
TEST_F(ButtonTest, TheOwnersScaleAndPositionPlaceTheHitArea) {
    orb::Texture* tex = Kiv::Textures::get(Kiv::Textures::ID::BtnShare);
    ASSERT_NE(tex, nullptr);
    MISpriteSimple* b = addButton(false, {100, 100});
    // The scale is set on the owner, not the item. The button then reaches 30 points to each side
    // of x = 100, so the touch at 135 is outside and the one at 125 inside.
    b->setScale(60.0f / float(tex->getPixelsWide())); // 60 points wide
    orb::touchBegan({100 + 35, 100});
    orb::touchEnded({100 + 35, 100});
    orb::touchBegan({100 + 25, 100});
    orb::touchEnded({100 + 25, 100});
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, PausingTheButtonCancelsAPendingAction) {
    MISpriteSimple* b = addButton(false);
    orb::touchBegan({180, 320});
    orb::touchEnded({180, 320});
    // The wait runs as an action on a node below the button, so stopping actions on the button
    // alone would not reach it; the walk covers the whole subtree.
    b->walk([](orb::Node* n) {
        n->stopAllActions();
        n->pause();
    });
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 0);
    orb::touchBegan({180, 320}); // and a paused button takes no touch
    orb::touchEnded({180, 320});
    orb::stepSeconds(1.0);
    EXPECT_EQ(fired, 0);
}

// MISprite with all three images: held shows the selected one, released the normal one; the
// hooks receive the item.
TEST_F(ButtonTest, ItemSwapsImagesAndCallsItsHooks) {
    auto normal = orb::Sprite::createWithTexture(Kiv::Textures::get(Kiv::Textures::ID::BtnPlay));
    auto selected = orb::Sprite::createWithTexture(Kiv::Textures::get(Kiv::Textures::ID::BtnAch));
    auto disabled = orb::Sprite::createWithTexture(Kiv::Textures::get(Kiv::Textures::ID::BtnCrown));
    std::vector<std::string> hooks;
    orb::Node* hooked = nullptr;
    // This item is never added to a scene: selected() and unselected() are called directly, so
    // images and hooks are checked without touches or animation.
    auto item = MISprite::create(
        normal.get(), selected.get(), disabled.get(), [this](orb::MenuItem*) { ++fired; }, 0.5f,
        [&](orb::Node* n) {
            hooks.push_back("on");
            hooked = n;
        },
        [&](orb::Node*) { hooks.push_back("off"); });
    ASSERT_TRUE(item);
    // 0.5 × 1.3: the item stores the stretched delay, not the value passed in.
    EXPECT_FLOAT_EQ(item->activationDelay, 0.65f);
    // Opacity has to cascade from the item to its image for a fade of the item to show.
    EXPECT_TRUE(item->isCascadeOpacityEnabled());
    EXPECT_TRUE(normal->isCascadeOpacityEnabled());
    item->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(disabled->isVisible());
    item->unselected();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    // One call of each hook, in this order, for one press and release.
    EXPECT_EQ(hooks, (std::vector<std::string>{"on", "off"}));
    EXPECT_EQ(hooked, item.get());
    // Without a normal image no item is made, even when a selected one is given.
    EXPECT_FALSE(MISprite::create(nullptr, selected.get(), nullptr, {}, 0.36f, {}, {}));
}

TEST_F(ButtonTest, SetTextureReplacesTheImage) {
    MISpriteSimple* b = addButton(false);
    // Kept only to compare addresses; it is not followed after the swap, which takes the old image
    // out of the item.
    orb::Node* before = b->item->getNormalImage();
    orb::Texture* crown = Kiv::Textures::get(Kiv::Textures::ID::BtnCrown);
    b->setTexture(crown);
    // getNormalImage gives a plain node, so the cast also checks that the replacement is a sprite
    // before its texture is read.
    auto* now = dynamic_cast<orb::Sprite*>(b->item->getNormalImage());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, before);
    EXPECT_EQ(now->getTexture(), crown);
    // A count of 3 would mean the old image was still attached under the new one.
    EXPECT_EQ(b->item->getChildren().size(), 2u); // the new image and the activation node
}

} // namespace
} // namespace gametest
