// Transform matrices, easing curves and look-ups of the parsed skeleton data.
//
// Easing: negative values ease in (slow start), positive ease out (slow end), both as a blend of
// linear and quadratic progress; (1, 2] blends ease-out into ease-in-out. Curves are cubic
// Béziers from (0,0) to (1,1), solved for time by Newton steps with a bisection fallback.
#include "skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace orb::skeleton {

Affine Transform::toMatrix() const {
    return {
        scX * std::cos(skY), scX * std::sin(skY), -scY * std::sin(skX), scY * std::cos(skX), x, y};
}

namespace {

float bezier1(float p1, float p2, float s) {
    const float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

float solveCurve(const std::array<float, 4>& c, float t) {
    const float x1 = std::clamp(c[0], 0.0f, 1.0f), x2 = std::clamp(c[2], 0.0f, 1.0f);
    // Newton from s = t converges in a few steps on these curves; x(s) is monotonic for x1, x2 in
    // [0, 1], so bisection is the fallback where the slope vanishes.
    float s = t;
    for (int i = 0; i < 8; ++i) {
        const float err = bezier1(x1, x2, s) - t;
        if (std::fabs(err) < 1e-6f) return bezier1(c[1], c[3], s);
        const float u = 1 - s;
        const float slope = 3 * u * u * x1 + 6 * u * s * (x2 - x1) + 3 * s * s * (1 - x2);
        if (std::fabs(slope) < 1e-4f) break;
        s = std::clamp(s - err / slope, 0.0f, 1.0f);
    }
    float lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        s = 0.5f * (lo + hi);
        if (bezier1(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier1(c[1], c[3], 0.5f * (lo + hi));
}

} // namespace

float Tween::apply(float p) const {
    p = std::clamp(p, 0.0f, 1.0f);
    switch (kind) {
    case Kind::None: return 0;
    case Kind::Linear: return p;
    case Kind::Curve: return solveCurve(curve, p);
    case Kind::Easing: {
        const float e = std::clamp(easing, -1.0f, 2.0f);
        const float in = p * p, out = p * (2 - p);
        if (e <= 0) return p + (-e) * (in - p);
        if (e <= 1) return p + e * (out - p);
        const float inOut = p < 0.5f ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
        return out + (e - 1) * (inOut - out);
    }
    }
    return p;
}

int ArmatureData::findBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

int ArmatureData::findSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return static_cast<int>(i);
    return -1;
}

const SkinData* ArmatureData::findSkin(const std::string& n) const {
    if (skins.empty()) return nullptr;
    if (n.empty()) return &skins.front();
    for (const auto& s : skins)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimationData* ArmatureData::findAnimation(const std::string& n) const {
    for (const auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

const ArmatureData* DragonBonesData::findArmature(const std::string& n) const {
    if (armatures.empty()) return nullptr;
    if (n.empty()) return &armatures.front();
    for (const auto& a : armatures)
        if (a.name == n) return &a;
    return nullptr;
}

const TextureRegion* TextureAtlasData::findRegion(const std::string& n) const {
    for (const auto& r : regions)
        if (r.name == n) return &r;
    return nullptr;
}

} // namespace orb::skeleton
