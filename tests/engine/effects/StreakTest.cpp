// MotionStreak recording, fading and strip output.
#include "engine/scene/SceneFixture.h"
#include "support/CaptureRenderer.h"

#include "render/MotionStreak.h"

#include <cmath>

namespace {

using orb::MotionStreak;
using orb::Vec2;

constexpr float kDt = 1.0f / 60.0f;

class StreakTest : public SceneTest {
protected:
    orb::RefPtr<MotionStreak> make(float fade = 0.5f, float minSeg = 2.0f, float stroke = 10.0f) {
        auto s = MotionStreak::create(fade, minSeg, stroke, orb::Color3B::WHITE, nullptr);
        scene->addChild(s.get());
        return s;
    }
    // Moves the streak by `step` per frame for `frames` frames, updating it each time.
    static void sweep(MotionStreak* s, Vec2 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            s->setPosition(s->getPosition() + step);
            s->update(kDt);
        }
    }
    orbtest::CaptureRenderer renderer;
};

TEST_F(StreakTest, RejectsNonPositiveFadeOrStroke) {
    EXPECT_FALSE(MotionStreak::create(0, 1, 10, orb::Color3B::WHITE, nullptr));
    EXPECT_FALSE(MotionStreak::create(0.5f, 1, 0, orb::Color3B::WHITE, nullptr));
    EXPECT_TRUE(MotionStreak::create(0.5f, 1, 10, orb::Color3B::WHITE, nullptr));
}

TEST_F(StreakTest, KeepsAPointOnlyAfterTheMinimumSegment) {
    struct Case {
        float stepX;
        int frames;
        size_t expectedPoints;
    };
    // The first update always records the start; later ones need 2 units of travel.
    const Case cases[] = {{0.5f, 3, 1}, {0.5f, 4, 2}, {3.0f, 5, 6}, {0, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stepX << " x " << c.frames);
        auto s = make();
        s->update(kDt);
        sweep(s.get(), {c.stepX, 0}, c.frames);
        EXPECT_EQ(s->getPointCount(), c.expectedPoints);
        s->removeFromParent();
    }
}

TEST_F(StreakTest, PointsFadeOutAfterTheFadeTime) {
    auto s = make(0.5f);
    sweep(s.get(), {5, 0}, 20);
    EXPECT_EQ(s->getPointCount(), 20u);
    EXPECT_NEAR(s->getPointLife(0), 0.5f - 19 * kDt, 1e-4);
    // Standing still: no new points, the old ones expire; the head alone is no ribbon.
    sweep(s.get(), {0, 0}, 31);
    EXPECT_EQ(s->getPointCount(), 1u);
    renderer.drawNode(s.get());
    EXPECT_TRUE(renderer.batches.empty()) << "nothing left to draw";
    sweep(s.get(), {5, 0}, 1);
    renderer.drawNode(s.get());
    EXPECT_EQ(renderer.batches.size(), 1u) << "moving again starts a new trail";
}

TEST_F(StreakTest, StripIsCentredOnThePathWithAlphaFallingTowardsTheTail) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast mode" : "normal mode");
        auto s = make(0.5f, 2.0f, 10.0f);
        s->setFastMode(fast);
        s->setBlendAdditive(true);
        s->setPosition(100, 200);
        sweep(s.get(), {4, 0}, 10);
        renderer.drawNode(s.get());
        ASSERT_EQ(renderer.batches.size(), 1u);
        const auto& b = renderer.batches[0];
        EXPECT_EQ(b.blend, orb::BlendFunc::ADDITIVE);
        const size_t m = s->getPointCount();
        ASSERT_EQ(b.vertices.size(), 2 * m);
        EXPECT_EQ(b.indices.size(), 6 * (m - 1));
        for (size_t k = 0; k < m; ++k) {
            EXPECT_NEAR(b.vertices[2 * k].pos.y, 205, 1e-3);
            EXPECT_NEAR(b.vertices[2 * k + 1].pos.y, 195, 1e-3);
            EXPECT_NEAR(b.vertices[2 * k].pos.x, s->getPoint(k).x, 1e-3);
            if (k > 0) {
                EXPECT_GE(b.vertices[2 * k].color.a, b.vertices[2 * k - 2].color.a);
            }
        }
        EXPECT_EQ(b.vertices.back().color, (orb::Color4B{255, 255, 255, 255}));
        EXPECT_LT(b.vertices.front().color.a, 255);
        s->removeFromParent();
    }
}

TEST_F(StreakTest, FollowsItsWorldPositionAndLeavesTheTrailBehindWhenTheParentMoves) {
    auto holder = orb::Node::create();
    holder->setPosition(50, 50);
    scene->addChild(holder.get());
    auto s = MotionStreak::create(1.0f, 1.0f, 4.0f, orb::Color3B::WHITE, nullptr);
    holder->addChild(s.get());
    s->setPosition(10, 0);
    s->update(kDt);
    EXPECT_EQ(s->getPoint(0), (Vec2{60, 50}));
    holder->setPosition(150, 50);
    s->update(kDt);
    ASSERT_EQ(s->getPointCount(), 2u);
    EXPECT_EQ(s->getPoint(0), (Vec2{60, 50})) << "recorded points stay in world space";
    EXPECT_EQ(s->getPoint(1), (Vec2{160, 50}));
}

TEST_F(StreakTest, HeadIsDrawnAtTheCurrentPositionBeforeItBecomesAPoint) {
    auto s = make(0.5f, 10.0f, 4.0f);
    s->update(kDt);
    sweep(s.get(), {12, 0}, 1);
    sweep(s.get(), {3, 0}, 1); // too short for a point
    EXPECT_EQ(s->getPointCount(), 2u);
    renderer.drawNode(s.get());
    const auto& v = renderer.batches.at(0).vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[4].pos.x, 15, 1e-3);
}

TEST_F(StreakTest, HeadFollowsAMoveMadeAfterTheUpdate) {
    // The ship updates its streak first and moves it afterwards, every frame.
    auto s = make(0.5f, 1.0f, 4.0f);
    s->update(kDt);
    s->setPosition(10, 0);
    s->update(kDt);
    s->setPosition(20, 0);
    renderer.drawNode(s.get());
    const auto& v = renderer.batches.at(0).vertices;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[4].pos.x, 20, 1e-3);
}

TEST_F(StreakTest, MissingTextureFileGivesAnUntexturedRibbon) {
    auto s = MotionStreak::create(0.5f, 1, 4, orb::Color3B::WHITE, "no/such/streak.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getTexture(), nullptr);
}

TEST_F(StreakTest, PointStorageIsBoundedAndFixedAtCreation) {
    auto s = make(0.5f, 0.001f, 4.0f);
    const size_t cap = s->getPointCapacity();
    // Updates at 240 Hz record more points than the 60 Hz sizing plans for.
    for (int i = 0; i < 400; ++i) {
        s->setPosition(s->getPosition() + Vec2{1, 0});
        s->update(kDt / 4);
    }
    EXPECT_EQ(s->getPointCount(), cap);
    EXPECT_EQ(s->getPointCapacity(), cap);
    renderer.drawNode(s.get());
    EXPECT_EQ(renderer.batches.at(0).vertices.size(), 2 * cap);
}

// A trail that is only moved (rockets) advances itself with the scene; one whose owner calls
// update (the ship) is aged by that owner alone, once a frame, and stays frozen when the owner
// stops calling.
TEST_F(StreakTest, AdvancesItselfUntilAnOwnerDrivesIt) {
    struct Case {
        const char* name;
        bool ownerUpdates;
        float expectedHeadLife; // of the first point after 20 frames
    };
    for (const Case c : {Case{"moved only", false, 0.5f - 19 * kDt},
                         Case{"driven by its owner", true, 0.5f - 19 * kDt}}) {
        SCOPED_TRACE(c.name);
        auto s = make(0.5f);
        for (int i = 0; i < 20; ++i) {
            s->setPosition(s->getPosition() + Vec2{5, 0});
            if (c.ownerUpdates) s->update(kDt);
            orb::stepFrames(1);
        }
        EXPECT_EQ(s->isDrivenByOwner(), c.ownerUpdates);
        ASSERT_EQ(s->getPointCount(), 20u) << "one point per frame of travel";
        EXPECT_NEAR(s->getPointLife(0), c.expectedHeadLife, 1e-4) << "aged once per frame";
        s->removeFromParent();
    }
    // An owner that stops calling (a ship standing still) leaves its trail as it was.
    auto s = make(0.5f);
    sweep(s.get(), {5, 0}, 5);
    const float life = s->getPointLife(0);
    orb::stepSeconds(1.0);
    EXPECT_EQ(s->getPointCount(), 5u);
    EXPECT_FLOAT_EQ(s->getPointLife(0), life);
}

} // namespace
