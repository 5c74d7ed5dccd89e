// BlendFunc: how a draw mixes with what is already in the framebuffer, as a GL factor pair.
//
// Factors are the plain GL enum values (so game code can write 0x0307 / 0x0301 without GL
// headers); the GL backend passes them to glBlendFunc unchanged and the counting backend only
// compares them. Every texture is premultiplied at load and every node premultiplies its vertex
// colour (rgb * opacity), so the source already carries its alpha once: NORMAL is
// (ONE, ONE_MINUS_SRC_ALPHA) and ADDITIVE is (ONE, ONE). A SRC_ALPHA source factor would apply the
// opacity a second time (a glow faded to opacity 150 would add 35 % instead of 59 %).
// Value type, no state; batching treats two equal pairs as the same blend state.
#pragma once

#include <cstdint>

namespace orb {

// GL blend factor values (GLES 2/3 share them).
namespace blend {
constexpr uint32_t kZero = 0;
constexpr uint32_t kOne = 1;
constexpr uint32_t kSrcColor = 0x0300;
constexpr uint32_t kOneMinusSrcColor = 0x0301;
constexpr uint32_t kSrcAlpha = 0x0302;
constexpr uint32_t kOneMinusSrcAlpha = 0x0303;
constexpr uint32_t kDstAlpha = 0x0304;
constexpr uint32_t kOneMinusDstAlpha = 0x0305;
constexpr uint32_t kDstColor = 0x0306;
constexpr uint32_t kOneMinusDstColor = 0x0307;
} // namespace blend

struct BlendFunc {
    uint32_t src = blend::kOne;
    uint32_t dst = blend::kOneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Premultiplied alpha: the default of every node.
    static const BlendFunc NORMAL;
    // Same pair as NORMAL, under the name other engines use for it.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Straight (non-premultiplied) alpha: (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    // Adds the (premultiplied) source, so weighted by its alpha once: (ONE, ONE).
    static const BlendFunc ADDITIVE;
    // Overwrites: (ONE, ZERO).
    static const BlendFunc DISABLE;
    // Colour inversion where the source is white: (ONE_MINUS_DST_COLOR, ONE_MINUS_SRC_COLOR).
    static const BlendFunc INVERT;
};

inline constexpr BlendFunc BlendFunc::NORMAL{blend::kOne, blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::kOne, blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::kSrcAlpha,
                                                              blend::kOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::kOne, blend::kOne};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::kOne, blend::kZero};
inline constexpr BlendFunc BlendFunc::INVERT{blend::kOneMinusDstColor, blend::kOneMinusSrcColor};

} // namespace orb
