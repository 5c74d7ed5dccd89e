// Kiv::Func: angle normalisation and the sampled circle-polygon test.
//
// The precision of every step is deliberate (float inputs and lengths, double cosines and
// sums): contact right at the threshold must come out the same on every build, so the
// arithmetic is spelled out instead of left to the compiler. Pure functions.
#include "data/Func.h"

#include <cmath>
#include <numbers>

namespace Kiv::Func {

float getNormalizedDegreeAngle_0_360(float angleDeg) {
    float a = std::fabs(angleDeg);
    while (a > 360.0f)
        a -= 360.0f;
    return angleDeg < 0.0f ? 360.0f - a : a;
}

namespace {

// Sum of the angles under which `p` sees each edge; NaN when p sits on a vertex (0/0).
double edgeAngleSum(const orb::Vec2& p, const orb::Vec2* vertices, int count) {
    double sum = 0.0;
    for (int j = 0; j < count; ++j) {
        const orb::Vec2& v0 = vertices[j];
        const orb::Vec2& v1 = vertices[(j + 1) % count];
        const float a = p.distance(v0);
        const float b = p.distance(v1);
        const float e = v1.distance(v0);
        const double cosine =
            (double(a) * a + double(b) * b - double(e) * e) / (2.0 * double(a) * double(b));
        sum += std::fabs(std::acos(static_cast<float>(cosine)));
    }
    return sum;
}

} // namespace

bool isIntersectCirclePolygon(const orb::Vec2& center, float radius, const orb::Vec2* vertices,
                              int count) {
    if (count <= 0 || vertices == nullptr) return false;
    const int samples = radius == 0.0f ? 1 : 10;
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    double best = 0.0;
    for (int i = 0; i < samples; ++i) {
        const float t = twoPi * static_cast<float>(i) / static_cast<float>(samples);
        const orb::Vec2 p{center.x + static_cast<float>(radius * std::cos(double(t))),
                          center.y + static_cast<float>(radius * std::sin(double(t)))};
        const double sum = edgeAngleSum(p, vertices, count);
        // A NaN sum (sample on a vertex, or a cosine pushed past +-1 by rounding) never wins.
        if (sum > best) best = sum;
    }
    return static_cast<float>(best) > 6.28f;
}

} // namespace Kiv::Func
