// Tests of Kiv::Func: angle normalisation at and around whole turns, and the sampled
// circle-polygon test (inside, near an edge, overlapping yet unsampled, point tests, vertices).
#include "data/Func.h"

#include <gtest/gtest.h>

namespace {

using Kiv::Func::getNormalizedDegreeAngle_0_360;
using Kiv::Func::isIntersectCirclePolygon;
using orb::Vec2;

TEST(Func, NormalizedDegreeAngle) {
    // Results run from 0 to 360 with both ends possible: the positive whole turns 360 and 720 give
    // 360, while 0 and -360 give 0. Other angles wrap, so 725 - 2 × 360 = 5 and -725 + 3 × 360 =
    // 355.
    const std::pair<float, float> rows[] = {
        {-30.0f, 330.0f}, {725.0f, 5.0f},  {360.0f, 360.0f},  {720.0f, 360.0f},
        {-360.0f, 0.0f},  {0.0f, 0.0f},    {180.0f, 180.0f},  {-725.0f, 355.0f},
        {359.5f, 359.5f}, {-0.5f, 359.5f}, {1080.25f, 0.25f},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_NEAR(getNormalizedDegreeAngle_0_360(in), out, 1e-3f);
    }
}

TEST(Func, CirclePolygon) {
    const Vec2 square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Vec2 triangle[] = {{0, 0}, {4, 0}, {0, 3}};
    const Vec2 smallSquare[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    // The vertex count is kept apart from the pointer so that a row can pair real vertices with a
    // count of 0, or a null pointer with a count of 4; both must read as no hit.
    struct Row {
        const char* what;
        Vec2 center;
        float radius;
        const Vec2* poly;
        int count;
        bool hit;
    };
    // Samples lie on the rim, so radius 0 makes a row a plain point test. At radius 10 the rim is
    // far from the small square, whose corners are about 0.71 from the centre, and the answer is
    // false although the circle contains it.
    const Row rows[] = {
        {"all ten samples inside", {0, 0}, 0.5f, square, 4, true},
        {"three samples inside near the right edge", {1.4f, 0}, 0.5f, square, 4, true},
        {"overlapping but no sample inside", {1.6f, 0}, 0.5f, square, 4, false},
        {"far away", {10, 10}, 0.5f, square, 4, false},
        {"point inside", {0.2f, -0.3f}, 0.0f, square, 4, true},
        {"point outside", {2, 0}, 0.0f, square, 4, false},
        {"point on a vertex reads as not a number", {1, 1}, 0.0f, square, 4, false},
        {"polygon inside the circle, centre not sampled", {0, 0}, 10.0f, smallSquare, 4, false},
        {"point inside a triangle", {1, 1}, 0.0f, triangle, 3, true},
        {"rim sample inside a triangle", {-0.4f, 1}, 0.5f, triangle, 3, true},
        {"no vertices", {0, 0}, 0.5f, square, 0, false},
        {"null vertices", {0, 0}, 0.5f, nullptr, 4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(isIntersectCirclePolygon(r.center, r.radius, r.poly, r.count), r.hit);
    }
}

// The same square listed in the opposite order must give the same answers, so callers need not
// care which way round their vertices run.
TEST(Func, WindingDoesNotMatter) {
    const Vec2 cw[] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    EXPECT_TRUE(isIntersectCirclePolygon({1.4f, 0}, 0.5f, cw, 4));
    EXPECT_FALSE(isIntersectCirclePolygon({1.6f, 0}, 0.5f, cw, 4));
}

} // namespace
