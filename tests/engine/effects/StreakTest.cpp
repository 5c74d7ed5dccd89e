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

// A shake moves a layer two levels above the streak after the trail was recorded. In world space
// only the head follows (the kink a shaken trail showed); in the parent's space the whole ribbon
// moves as one block.
TEST_F(StreakTest, ParentSpaceCarriesTheWholeTrailWhenAnAncestorMoves) {
    struct Case {
        const char* name;
        orb::StreakSpace space;
        bool tailFollows;
    };
    for (const Case c : {Case{"world", orb::StreakSpace::World, false},
                         Case{"parent", orb::StreakSpace::Parent, true}}) {
        SCOPED_TRACE(c.name);
        auto layer = orb::Node::create();
        scene->addChild(layer.get());
        auto holder = orb::Node::create();
        holder->setPosition(50, 50);
        layer->addChild(holder.get());
        orb::StreakDef def;
        def.minSegment = 1.0f;
        def.strokeWidth = 4.0f;
        def.fastMode = true; // edges fixed when recorded: a vertex moves only if its point does
        def.space = c.space;
        auto s = MotionStreak::create(def, nullptr);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->getSpace(), c.space);
        holder->addChild(s.get());
        s->setPosition(10, 0);
        sweep(s.get(), {4, 0}, 10);
        const Vec2 first = c.space == orb::StreakSpace::Parent ? Vec2{14, 0} : Vec2{64, 50};
        EXPECT_EQ(s->getPoint(0), first) << "recorded in the chosen space";

        renderer.drawNode(scene.get());
        const std::vector<orb::Vertex> before = renderer.batches.at(0).vertices;
        const Vec2 shake{30, -20};
        layer->setPosition(shake);
        renderer.drawNode(scene.get());
        const std::vector<orb::Vertex>& after = renderer.batches.at(0).vertices;
        const size_t recorded = 2 * s->getPointCount();
        ASSERT_EQ(before.size(), recorded) << "the head sat on the last point";
        ASSERT_GE(after.size(), recorded);
        for (size_t i = 0; i < recorded; ++i) {
            const Vec2 moved = after[i].pos - before[i].pos;
            const Vec2 expected = c.tailFollows ? shake : Vec2{};
            EXPECT_NEAR(moved.x, expected.x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(moved.y, expected.y, 1e-3) << "vertex " << i;
        }
        // Either way the head is drawn where the shaken streak now is.
        const Vec2 head = (after[after.size() - 2].pos + after.back().pos) * 0.5f;
        const Vec2 last = (before[recorded - 2].pos + before.back().pos) * 0.5f + shake;
        EXPECT_NEAR(head.x, last.x, 1e-3);
        EXPECT_NEAR(head.y, last.y, 1e-3);
        EXPECT_EQ(after.size() == recorded, c.tailFollows) << "a separate head only in world space";
        layer->removeFromParent();
    }
}

// In the parent's space the ribbon is drawn on the parent: a scaled, rotated parent scales and
// turns it, width included; moved to another parent, it starts afresh instead of jumping.
TEST_F(StreakTest, ParentSpaceDrawsWithTheParentsTransformAndRestartsUnderANewParent) {
    auto holder = orb::Node::create();
    holder->setPosition(100, 100);
    holder->setScale(2.0f);
    holder->setRotation(-90.0f); // a quarter turn counter-clockwise: +x points up
    scene->addChild(holder.get());
    orb::StreakDef def;
    def.minSegment = 1.0f;
    def.strokeWidth = 4.0f;
    def.space = orb::StreakSpace::Parent;
    auto s = MotionStreak::create(def, nullptr);
    holder->addChild(s.get());
    sweep(s.get(), {5, 0}, 4);
    renderer.drawNode(scene.get());
    const auto& v = renderer.batches.at(0).vertices;
    ASSERT_EQ(v.size(), 8u);
    // Point k sits at (5 + 5k, 0) on the holder: (100, 110 + 10k) on screen, 8 units wide.
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Vec2 mid = (v[2 * k].pos + v[2 * k + 1].pos) * 0.5f;
        EXPECT_NEAR(mid.x, 100, 1e-3);
        EXPECT_NEAR(mid.y, 110 + 10.0f * float(k), 1e-3);
        EXPECT_NEAR(v[2 * k].pos.distance(v[2 * k + 1].pos), 8, 1e-3);
    }

    auto other = orb::Node::create();
    scene->addChild(other.get());
    orb::RefPtr<MotionStreak> keep = s;
    s->removeFromParentAndCleanup(false);
    other->addChild(s.get());
    renderer.drawNode(scene.get());
    EXPECT_TRUE(renderer.batches.empty()) << "the old points belong to the old parent";
    s->update(kDt);
    EXPECT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getPoint(0), (Vec2{20, 0}));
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
