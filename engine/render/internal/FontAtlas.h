// FontAtlas: one TTF font at one pixel size, its glyphs rasterised on demand into a shared
// texture (shelf-packed, grown by doubling its height when full).
//
// Internal to engine/render: labels use it; game code never includes it. SDL2_ttf does the
// rasterising (it needs no video subsystem). Atlases live in a process-wide registry keyed by
// (resolved font path, pixel size) until `purgeAll`. When the texture grows, glyph rectangles
// keep their pixel positions and `getGeneration` changes so labels redo their texture
// coordinates. Main thread only.
#pragma once

#include "base/Ref.h"
#include "render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace orb {

class FontAtlas {
public:
    struct Glyph {
        bool hasBitmap = false;
        int x = 0, y = 0, w = 0, h = 0; // atlas pixels, origin top-left
        int left = 0;                   // bitmap left edge relative to the pen, pixels
        int top = 0;                    // bitmap top edge above the baseline, pixels
        int advance = 0;                // pixels
    };

    // The atlas for `fontPath` (already resolved) at `pixelSize`; null (one log line) when the
    // font cannot be opened.
    static std::shared_ptr<FontAtlas> get(const std::string& fontPath, int pixelSize);
    // Drops every cached atlas (labels keep theirs alive until they go).
    static void purgeAll();

    // Use `get`; public for make_shared.
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The glyph for `codepoint`, rasterising it on first use; null when the font lacks it.
    const Glyph* glyph(uint32_t codepoint);
    // Kerning between two code points, pixels.
    int kerning(uint32_t left, uint32_t right) const;
    int ascent() const { return ascent_; }
    int lineSkip() const { return lineSkip_; }
    int pixelSize() const { return pixelSize_; }
    Texture* texture() const { return texture_.get(); }
    uint32_t getGeneration() const { return generation_; }

private:
    bool place(int w, int h, int& x, int& y);

    TTF_Font* font_ = nullptr;
    int pixelSize_ = 0;
    int ascent_ = 0, lineSkip_ = 0;
    RefPtr<Texture> texture_;
    int shelfX_ = 2, shelfY_ = 2, shelfH_ = 0; // start one padding in
    bool fullLogged_ = false;
    uint32_t generation_ = 1;
    std::unordered_map<uint32_t, Glyph> glyphs_;
};

} // namespace orb
