// FontAtlas: SDL2_ttf glyph rasterising into a shelf-packed premultiplied white texture.
//
// A glyph surface from SDL2_ttf is one line high with the baseline at the font's ascent and the
// pen at x = max(0, -minx); we trim it to its inked box and remember that box relative to the pen.
#include "render/internal/FontAtlas.h"

#include "base/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace orb {

namespace {

// Turns code points into rectangles of a texture. A glyph is rasterised and trimmed on its first
// request, place reserves room for it on the current shelf, and its pixels are copied in through
// updatePixels. The shelf position only moves forward, so room once taken is not reused. Growth
// swaps in a new Texture object, so a pointer from texture() must be fetched again once the
// generation changes.
constexpr int kInitialSize = 512;
constexpr int kMaxHeight = 4096;
// Clear texels around each glyph, so linear sampling of a scaled-down label never picks up a
// neighbour.
constexpr int kPad = 2;

std::map<std::pair<std::string, int>, std::shared_ptr<FontAtlas>>& registry() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<FontAtlas>> r;
    return r;
}

bool ensureTTF() {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        ORB_LOGE("RENDER", "SDL_ttf init failed: %s", TTF_GetError());
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<FontAtlas> FontAtlas::get(const std::string& fontPath, int pixelSize) {
    // Clamped before the key is built, so sizes 0 and 1 share one atlas.
    pixelSize = std::clamp(pixelSize, 1, 1024);
    auto key = std::make_pair(fontPath, pixelSize);
    auto& reg = registry();
    if (auto it = reg.find(key); it != reg.end()) return it->second;
    if (!ensureTTF()) return nullptr;
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!font) {
        ORB_LOGW("RENDER", "cannot open font '%s': %s", fontPath.c_str(), TTF_GetError());
        return nullptr;
    }
    auto atlas = std::make_shared<FontAtlas>();
    atlas->font_ = font;
    atlas->pixelSize_ = pixelSize;
    atlas->ascent_ = TTF_FontAscent(font);
    atlas->lineSkip_ = TTF_FontLineSkip(font);
    // Size 96 starts at 512 square and 97 at 1024. The width is final, since growth doubles only
    // the height.
    const int side = pixelSize > 96 ? kInitialSize * 2 : kInitialSize;
    atlas->texture_ = Texture::createWithPixels(side, side, nullptr, true);
    reg.emplace(std::move(key), atlas);
    return atlas;
}

void FontAtlas::purgeAll() { registry().clear(); }

FontAtlas::~FontAtlas() {
    // Once SDL_ttf has shut down, the font must no longer be passed to it.
    if (font_ && TTF_WasInit() > 0) TTF_CloseFont(font_);
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
    const int side = texture_->getPixelsWide();
    // Wider than a whole empty shelf: at side 512 the limit is 508. Refused before the shelf
    // moves.
    if (w + 2 * kPad > side) return false;
    // Starts a new shelf below the tallest glyph of this one. At side 512 with shelfX_ = 490, a
    // glyph 30 wide needs 522, so it goes to x = 2; with shelfY_ = 2 and shelfH_ = 20 the new
    // shelf is at y = 24.
    if (shelfX_ + w + kPad > side) {
        shelfY_ += shelfH_ + kPad;
        shelfX_ = kPad;
        shelfH_ = 0;
    }
    // Loops because a tall glyph may need more than one doubling.
    while (shelfY_ + h + kPad > texture_->getPixelsHigh()) {
        const int oldH = texture_->getPixelsHigh();
        if (oldH * 2 > kMaxHeight) return false;
        // Grow downwards: old glyphs keep their pixel positions.
        std::vector<uint8_t> px(size_t(side) * size_t(oldH) * 2 * 4, 0);
        // The width is unchanged, so each old row keeps its offset and a straight copy is enough.
        std::copy(texture_->getPixels().begin(), texture_->getPixels().end(), px.begin());
        // Passed as premultiplied, since a second multiplication would darken the glyph edges.
        RefPtr<Texture> bigger = Texture::createWithPixels(side, oldH * 2, px.data(), true);
        bigger->setTexParameters(texture_->getTexParameters());
        texture_ = bigger;
        ++generation_;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const FontAtlas::Glyph* FontAtlas::glyph(uint32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    // A missing glyph is not cached, so each request asks the font again.
    if (!TTF_GlyphIsProvided32(font_, cp)) return nullptr;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv);
    g.advance = adv;
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
    // RGBA32 fixes the byte order as R, G, B, A on any platform, which puts alpha at offset 3
    // below.
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (s) {
        SDL_LockSurface(s);
        const auto* px = static_cast<const uint8_t*>(s->pixels);
        // An inverted box: if no pixel has ink, as for a space, x1 stays below x0 and nothing is
        // placed.
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y) {
            const uint8_t* row = px + size_t(y) * size_t(s->pitch);
            for (int x = 0; x < s->w; ++x) {
                if (row[x * 4 + 3] == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        int ax = 0, ay = 0;
        const bool inked = x1 >= x0;
        // Both ends are inclusive, hence the + 1: columns 3 to 10 are 8 wide.
        const bool placed = inked && place(x1 - x0 + 1, y1 - y0 + 1, ax, ay);
        if (inked && !placed && !fullLogged_) {
            fullLogged_ = true;
            ORB_LOGW("RENDER", "glyph atlas of %d px is full; further glyphs stay blank",
                     pixelSize_);
        }
        if (placed) {
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            std::vector<uint8_t> bmp(size_t(w) * size_t(h) * 4);
            for (int y = 0; y < h; ++y) {
                const uint8_t* row = px + size_t(y0 + y) * size_t(s->pitch);
                for (int x = 0; x < w; ++x) {
                    // White ink: premultiplied, every channel is the coverage.
                    const uint8_t a = row[(x0 + x) * 4 + 3];
                    uint8_t* d = bmp.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                    d[0] = d[1] = d[2] = d[3] = a;
                }
            }
            // Must follow place, which may have replaced texture_.
            texture_->updatePixels(ax, ay, w, h, bmp.data());
            g.hasBitmap = true;
            g.x = ax;
            g.y = ay;
            g.w = w;
            g.h = h;
            // Removes the pen offset within the surface. With minx = -2 the pen is at column 2, so
            // ink from column 0 gives left = -2.
            g.left = x0 - std::max(0, -minx);
            // Rows count down from the ascent line: ascent 20 and first inked row 6 give top = 14.
            g.top = ascent_ - y0;
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    // Blank and unplaced glyphs are cached too, with their advance, and are not tried again. The
    // pointer survives later insertions, because unordered_map does not move its elements.
    return &glyphs_.emplace(cp, g).first->second;
}

int FontAtlas::kerning(uint32_t left, uint32_t right) const {
    return TTF_GetFontKerningSizeGlyphs32(font_, left, right);
}

} // namespace orb
