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

// The running scene hears each change of its visible area (a window resized, the window mode
// switched), and only a change: a frame of the same shape at another size shows the same area.
TEST_F(DirectorTest, AChangedVisibleAreaIsAnnouncedToTheRunningScene) {
    auto* d = Director::getInstance();
    d->setFrameSize(540, 960);
    int heard = 0;
    d->getEventDispatcher()->addCustomEventListener(Director::kViewChangedEvent,
                                                    [&](EventCustom*) { ++heard; });
    const struct {
        Size frame;
        int heard; // in all, after this frame
        Size visible;
    } steps[] = {
        {{1080, 1920}, 0, {360, 640}}, // 9:16 again, larger
        {{375, 500}, 1, {360, 480}},   // 3:4
        {{750, 1000}, 1, {360, 480}},  // 3:4 again
        {{274, 640}, 2, {274, 640}},   // about 9:21
    };
    for (const auto& s : steps) {
        d->setFrameSize(s.frame.width, s.frame.height);
        EXPECT_EQ(heard, s.heard) << s.frame.width << "x" << s.frame.height;
        EXPECT_NEAR(d->getVisibleSize().width, s.visible.width, 0.5);
        EXPECT_NEAR(d->getVisibleSize().height, s.visible.height, 0.5);
    }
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
