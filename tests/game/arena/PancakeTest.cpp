// The ring effect: refused input, timing of one animation and of replays, the border cap that
// turns a shrinking ring into a disc, colour and opacity rules, removal on finish.
#include "arena/Pancake.h"

#include "game/GameFixture.h"
#include "support/LogCapture.h"

#include "render/DrawNode.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace gametest {
namespace {

using Kiv::Other::Pancake;

constexpr orb::Color4F kRed{1, 0, 0, 1};
constexpr orb::Color4F kCrimson{1, 0, 0.3f, 1};
constexpr orb::Color4F kYellow{1, 1, 0, 1};

class PancakeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto scene = orb::Scene::create();
        parent = orb::Node::create();
        scene->addChild(parent.get());
        runOnly(scene.get());
        orb::stepFrames(1);
    }
    orb::RefPtr<Pancake> add(orb::RefPtr<Pancake> ring) {
        EXPECT_TRUE(ring);
        if (ring) parent->addChild(ring.get());
        return ring;
    }
    // The explosion's red ring: 0.05 W wide, 0.005 W growing to 0.2 W over 0.6 s.
    orb::RefPtr<Pancake> growingRing(bool removeOnFinish = false) {
        return add(
            Pancake::create(18.0f, 1.8f, 72.0f, kRed, kCrimson, 0.6f, 40, removeOnFinish, true));
    }
    // Steps one frame at a time until the ring is idle, calling `each` after every frame in which
    // it was still animating. Returns the frames stepped (gives up after 1000).
    int runToEnd(Pancake* ring, const std::function<void()>& each = {}) {
        int frames = 0;
        while (ring->isAnimating() && frames < 1000) {
            orb::stepFrames(1);
            ++frames;
            if (ring->isAnimating() && each) each();
        }
        return frames;
    }

    orb::RefPtr<orb::Node> parent;
};

struct BadRing {
    const char* name;
    int segments;
    float startRadius, endRadius;
    bool accepted;
};

class PancakeInput : public GameTest, public ::testing::WithParamInterface<BadRing> {};

// The vertex buffer holds 200 points and the formulas divide by the end radius and by
// 1 - start / end: input that would overrun or divide by zero is refused.
TEST_P(PancakeInput, CreateRefusesWhatTheFormulasCannotTake) {
    const BadRing& c = GetParam();
    orbtest::LogCapture log;
    auto one = Pancake::create(1, c.startRadius, c.endRadius, kRed, 1, c.segments, false, true);
    auto two =
        Pancake::create(1, c.startRadius, c.endRadius, kRed, kYellow, 1, c.segments, false, true);
    EXPECT_EQ(bool(one), c.accepted);
    EXPECT_EQ(bool(two), c.accepted);
    EXPECT_EQ(log.countTag("PANCAKE"), c.accepted ? 0u : 2u) << log.dump(); // one line each
    if (one) {
        EXPECT_FALSE(one->isVisible());
        EXPECT_FALSE(one->isAnimating());
        ASSERT_EQ(one->getChildrenCount(), 1u);
        EXPECT_EQ(one->getChildren()[0], one->getDrawNode());
    }
}

INSTANTIATE_TEST_SUITE_P(Rings, PancakeInput,
                         ::testing::Values(BadRing{"OneSegment", 1, 1, 2, true},
                                           BadRing{"FullBuffer", 200, 1, 2, true},
                                           BadRing{"Shrinking", 40, 12, 0.7f, true},
                                           BadRing{"NoSegments", 0, 1, 2, false},
                                           BadRing{"NegativeSegments", -3, 1, 2, false},
                                           BadRing{"OverrunsTheBuffer", 201, 1, 2, false},
                                           BadRing{"ZeroEndRadius", 40, 1, 0, false},
                                           BadRing{"EqualRadii", 40, 5, 5, false},
                                           BadRing{"ZeroToZero", 40, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PancakeTest, OneAnimationGrowsOverItsDurationThenHides) {
    auto ring = growingRing();
    orb::stepFrames(3);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(ring->getDrawNode()->getTriangleCount(), 0u); // idle rings draw nothing

    ring->run();
    EXPECT_TRUE(ring->isVisible());
    float lastRadius = 0, widest = 0, lastWidth = 0;
    int pointFrames = 0;
    const int frames = runToEnd(ring.get(), [&] {
        const float r = ring->getDrawn().radius, w = ring->getDrawn().width;
        // At progress 0 (before the first tween step) the ring is a point with no border.
        if (ring->getDrawn().progress == 0) {
            EXPECT_EQ(r, 0.0f);
            EXPECT_EQ(w, 0.0f);
            ++pointFrames;
            return;
        }
        EXPECT_GT(r, lastRadius);
        // Capped at 0.98 × R while the ring is small, then thinning from the line width.
        EXPECT_LE(w, 0.98f * r * 1.0001f);
        EXPECT_LE(w, 18.0f);
        if (w < widest) {
            EXPECT_LE(w, lastWidth) << "a thinning border never widens again";
        }
        EXPECT_GT(ring->getDrawNode()->getTriangleCount(), 0u);
        widest = std::max(widest, w);
        lastRadius = r;
        lastWidth = w;
    });
    // run() between frames counts as started in the next one: one frame, then the 0.6 s.
    EXPECT_EQ(frames, 1 + 36);
    EXPECT_EQ(pointFrames, 2);
    EXPECT_EQ(ring->getProgress(), 1.0f); // exactly: the radius ends at the end radius
    EXPECT_GT(widest, 0.5f * 18.0f);
    // Sine-in: slow at first, fastest at the end; the last drawn frame is close to the end.
    EXPECT_GT(lastRadius, 0.9f * 72.0f);
    EXPECT_LT(lastWidth, 0.1f * 18.0f);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(ring->getDrawNode()->getTriangleCount(), 0u);
    EXPECT_EQ(ring->getParent(), parent.get());
    EXPECT_EQ(ring->getNumberOfRunningActions(), 0u);
}

TEST_F(PancakeTest, SineInEasingIsSlowAtFirst) {
    auto ring = growingRing();
    ring->run();
    orb::stepFrames(1 + 18); // half the time
    // k + (1 - k) × (1 - cos(π/4)) with k = 0.025: about 0.31, far below the linear 0.51.
    EXPECT_NEAR(ring->getProgress(), 0.025 + 0.975 * (1 - std::cos(std::numbers::pi / 4)), 1e-4);
}

TEST_F(PancakeTest, SecondRunDuringAnAnimationChangesNothing) {
    auto ring = growingRing();
    ring->run();
    orb::stepFrames(20);
    const float before = ring->getProgress();
    ring->run();
    EXPECT_EQ(ring->getProgress(), before);
    orb::stepFrames(1);
    EXPECT_GT(ring->getProgress(), before); // not restarted from k
    EXPECT_EQ(runToEnd(ring.get()), 16);    // 1 + 36 frames in all, as without the second run
}

TEST_F(PancakeTest, ReplayAfterTheEndStartsFromKWithTheCurrentDuration) {
    auto ring = growingRing();
    ring->run();
    runToEnd(ring.get());
    ring->duration = 0.25f;
    ring->run();
    EXPECT_TRUE(ring->isVisible());
    orb::stepFrames(2);
    EXPECT_LT(ring->getProgress(), 0.1f); // back near k = 0.025
    EXPECT_EQ(2 + runToEnd(ring.get()), 1 + 15);
    EXPECT_EQ(ring->getProgress(), 1.0f);
}

TEST_F(PancakeTest, RemoveOnFinishLeavesTheParentOnlyThen) {
    auto kept = growingRing(false);
    auto removed = growingRing(true);
    kept->run();
    removed->run();
    orb::stepFrames(36);
    EXPECT_EQ(removed->getParent(), parent.get());
    orb::stepFrames(1);
    EXPECT_EQ(removed->getParent(), nullptr);
    EXPECT_EQ(removed->getReferenceCount(), 1u); // only this test holds it now
    EXPECT_EQ(kept->getParent(), parent.get());
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(PancakeTest, RemovedRingIsReleasedWithoutTrouble) {
    // Nobody but the parent holds the ring: its end step releases it from inside its own action.
    {
        auto ring = growingRing(true);
        ring->run();
    }
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    orb::stepFrames(40);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Ring 2 of an explosion: 0.1 wide, 0.034 shrinking to 0.002 (k = 17). The border is held at
// 0.98 × R, so the ring reads as a disc, until p falls to about 1.46; then it thins to 0. (At
// the explosion's own durations the sine-in tween crosses that band within its last frame; 3 s
// makes it visible.)
TEST_F(PancakeTest, ShrinkingRingIsADiscUntilItsBorderThins) {
    auto ring = add(Pancake::create(0.1f, 0.034f, 0.002f, kYellow, 3.0f, 40, false, true));
    ring->run();
    int capped = 0, thinned = 0;
    float lastRadius = 1e9f;
    runToEnd(ring.get(), [&] {
        const float p = ring->getDrawn().progress;
        const float r = ring->getDrawn().radius;
        const float w = ring->getDrawn().width;
        if (r == 0) return; // the first frame, before the tween's first step
        EXPECT_LT(r, lastRadius);
        lastRadius = r;
        if (p > 1.5f) {
            EXPECT_FLOAT_EQ(w, 0.98f * r) << "p " << p;
            ++capped;
        } else if (p < 1.44f) {
            EXPECT_LT(w, 0.98f * r) << "p " << p;
            EXPECT_NEAR(w, 0.1 * (p - 1) / 16, 1e-6);
            ++thinned;
        }
    });
    EXPECT_GT(capped, 150);
    EXPECT_GE(thinned, 2);
    EXPECT_LT(lastRadius, 0.0029f);
}

TEST_F(PancakeTest, FadingRingLosesItsAlphaAsItsColourMoves) {
    auto ring = growingRing();
    ring->run();
    float lastAlpha = 2;
    orb::Color4F last;
    runToEnd(ring.get(), [&] {
        const orb::Color4F c = ring->getDrawn().color;
        EXPECT_LE(c.a, lastAlpha);
        EXPECT_FLOAT_EQ(c.r, 1.0f); // red at both ends
        EXPECT_EQ(c.g, 0.0f);
        lastAlpha = c.a;
        last = c;
    });
    EXPECT_LT(last.a, 0.1f);
    EXPECT_NEAR(last.b, 0.3f, 0.03f); // nearly the end colour's blue
}

TEST_F(PancakeTest, RingWithoutFadeKeepsEqualAlphaToTheEnd) {
    // Ring 3 of an explosion: opaque; it vanishes only because its width reaches 0.
    auto ring = add(
        Pancake::create(36.0f, 7.2f, 0.72f, orb::Color4F{1, 1, 0.5f, 1}, 0.25f, 40, false, false));
    ring->run();
    int frames = 0;
    runToEnd(ring.get(), [&] {
        EXPECT_EQ(ring->getDrawn().color.a, 1.0f);
        EXPECT_EQ(ring->getDrawn().color.b, 0.5f);
        ++frames;
    });
    EXPECT_EQ(frames, 15); // 1 + 15 frames, the last of them ends it
}

} // namespace
} // namespace gametest
