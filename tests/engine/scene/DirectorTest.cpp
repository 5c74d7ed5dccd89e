// Director: deferred scene replacement and the no-border mapping.
#include "SceneFixture.h"

namespace {
using namespace orb;

using DirectorTest = SceneTest;

TEST_F(DirectorTest, ReplacementWaitsForTheNextFrameAndReleasesTheOldScene) {
    struct Probe : Scene {
        bool* gone;
        ~Probe() override { *gone = true; }
    };
    auto* d = Director::getInstance();
    d->reset();
    bool gone = false;
    int oldTicks = 0, newTicks = 0;
    {
        auto first = makeRef<Probe>();
        first->init();
        first->gone = &gone;
        first->schedule([&](float) { ++oldTicks; }, "t");
        d->runWithScene(first);
    }
    stepFrames(1);
    auto second = Scene::create();
    second->schedule([&](float) { ++newTicks; }, "t");
    d->replaceScene(second);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(d->hasPendingScene());
    stepFrames(1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(oldTicks, 1);
    EXPECT_EQ(newTicks, 1);
    EXPECT_EQ(d->getRunningScene(), second.get());
}

TEST_F(DirectorTest, NoBorderVisibleRectForScreenShapes) {
    struct Row {
        float fw, fh;
        float vw, vh, ox, oy;
    };
    const Row rows[] = {
        {360, 640, 360, 640, 0, 0},    // 9:16
        {1080, 2400, 288, 640, 36, 0}, // 9:20 phone: the sides are cut off
        {768, 1024, 360, 480, 0, 80},  // 3:4 tablet: top and bottom are cut off
        {1440, 2560, 360, 640, 0, 0},  // 9:16 at 4×
    };
    auto* d = Director::getInstance();
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.fw << "x" << r.fh);
        d->setFrameSize(r.fw, r.fh);
        d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
        EXPECT_NEAR(d->getVisibleSize().width, r.vw, 0.01);
        EXPECT_NEAR(d->getVisibleSize().height, r.vh, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().x, r.ox, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().y, r.oy, 0.01);
        // The frame's top-left pixel maps to the visible rect's top-left corner.
        Vec2 tl = d->convertFrameToDesign({0, 0});
        EXPECT_NEAR(tl.x, r.ox, 0.01);
        EXPECT_NEAR(tl.y, r.oy + r.vh, 0.01);
    }
}

// A window resized during play: the running scene keeps the area it was laid out for (its
// score in a corner stays on screen), the view taking that shape with bars; the next scene is
// fitted to the window afresh as it is made, before it reads the visible area. The owner here
// stands in for a window: `freshView` is the view it fits within its bounds.
TEST_F(DirectorTest, ASceneKeepsItsVisibleAreaThroughResizesUntilTheNextIsMade) {
    auto* d = Director::getInstance();
    Size freshView{540, 960};
    int refits = 0;
    int owner = 0;
    d->setViewOwner(&owner, [&] {
        ++refits;
        d->setFrameSize(freshView.width, freshView.height);
    });
    struct Release {
        const void* owner;
        ~Release() { Director::getInstance()->clearViewOwner(owner); }
    } release{&owner};
    auto expectVisible = [&](Size size, Vec2 origin, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(d->getVisibleSize().width, size.width, 0.01);
        EXPECT_NEAR(d->getVisibleSize().height, size.height, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().x, origin.x, 0.01);
        EXPECT_NEAR(d->getVisibleOrigin().y, origin.y, 0.01);
    };

    auto first = Scene::create();
    EXPECT_EQ(refits, 1) << "fitted as it is made";
    EXPECT_EQ(d->getKeptVisibleSize(), Size(360, 640));
    d->replaceScene(first);
    stepFrames(1);

    // The window becomes 900x500 (a 375x500 view when fitted afresh): the owner gives the kept
    // 9:16 shape instead, 281x500 with bars.
    freshView = {375, 500};
    d->setFrameSize(281, 500);
    expectVisible({360, 640}, {0, 0}, "resized during the scene");
    EXPECT_FLOAT_EQ(d->getFrameScaleX(), 281.0f / 360.0f) << "the whole area fits the frame";
    const Vec2 topLeft = d->convertFrameToDesign({0, 0});
    EXPECT_NEAR(topLeft.x, 0, 0.01);
    EXPECT_GE(topLeft.y, 640) << "the top of the area is on screen";
    EXPECT_LT(topLeft.y, 641);

    // The next scene gets the window's own shape, 3:4 (cropped to 360x480), and keeps it.
    auto second = Scene::create();
    EXPECT_EQ(refits, 2);
    expectVisible({360, 480}, {0, 80}, "the next scene");
    EXPECT_NEAR(d->getKeptVisibleSize().height, 480, 1e-3);
    d->replaceScene(second);
    stepFrames(1);
    d->setFrameSize(300, 1000);
    expectVisible({360, 480}, {0, 80}, "the next scene, resized");

    // Another owner's farewell changes nothing; once this one goes, the frame alone decides.
    int other = 0;
    d->clearViewOwner(&other);
    EXPECT_NEAR(d->getKeptVisibleSize().height, 480, 1e-3);
    d->clearViewOwner(&owner);
    EXPECT_EQ(d->getKeptVisibleSize(), Size());
    d->setFrameSize(1080, 2400);
    expectVisible({288, 640}, {36, 0}, "no owner: the frame's own area");
    Scene::create();
    EXPECT_EQ(refits, 2) << "no owner to refit";
}

TEST_F(DirectorTest, StoppedLoopStepsNothing) {
    auto* d = Director::getInstance();
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    d->stopAnimation();
    EXPECT_FALSE(d->stepFrame(float(kFixedStep)));
    d->startAnimation();
    EXPECT_TRUE(d->stepFrame(float(kFixedStep)));
    EXPECT_EQ(ticks, 1);
}

} // namespace
