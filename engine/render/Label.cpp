// Label: UTF-8 text laid out from a FontAtlas into node-space glyph quads.
//
// Layout runs on every change of string, spacing or alignment (it only looks glyphs up), and
// again when the atlas texture grows. Drawing colours and transforms the cached quads.
#include "render/Label.h"

#include "platform/FileUtils.h"
#include "render/internal/FontAtlas.h"
#include "scene/Director.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace orb {

namespace {

// Decodes one UTF-8 code point at `i` (advancing it); invalid bytes read as U+FFFD.
uint32_t nextCodepoint(const std::string& s, size_t& i) {
    // The caller must pass an index inside the string. This byte is consumed whatever it holds, so
    // a loop over the text moves on even through invalid input.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. E2 82 AC starts as 2, then becomes 0x82 and finally 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call reads it as a start of its own and
        // a cut-off sequence does not swallow the character after it.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

} // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                   float fontSize, TextHAlignment align) {
    RefPtr<Label> l = makeRef<Label>();
    if (!l->initWithTTF(text, fontFile, fontSize, align)) return nullptr;
    return l;
}

Label::Label() = default;
Label::~Label() = default;

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        TextHAlignment align) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    fontFile_ = fontFile;
    fontSize_ = fontSize > 0 ? fontSize : 1;
    align_ = align;
    // The floor keeps the divisions by rasterScale_ finite.
    rasterScale_ = std::max(Director::getInstance()->getContentScaleFactor(), 0.01f);
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (full.empty()) full = fontFile;
    // Glyphs are rasterised in pixels and laid out in points: size 24 at scale 2 loads a 48-pixel
    // font, whose metrics relayout divides by 2 again.
    atlas_ = FontAtlas::get(full, int(std::lround(fontSize_ * rasterScale_)));
    if (!atlas_) return false;
    text_ = text;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    // The layout runs at once, so the content size already fits the new text when this returns.
    text_ = text;
    relayout();
}

// Needs no new layout: the cached quads are white and draw works out the colour.
void Label::setTextColor(const Color4B& c) { textColor_ = c; }

void Label::setLetterSpacing(float points) {
    if (points == letterSpacing_) return;
    letterSpacing_ = points;
    relayout();
}

void Label::setAlignment(TextHAlignment a) {
    if (a == align_) return;
    align_ = a;
    relayout();
}

float Label::getLineHeight() const { return atlas_ ? float(atlas_->lineSkip()) / rasterScale_ : 0; }

// Counts quads, so newlines and characters without a bitmap are left out.
size_t Label::getGlyphCount() {
    if (layoutDirty_) relayout();
    return glyphs_.size();
}

Rect Label::getInkBox() {
    if (layoutDirty_) relayout();
    if (glyphs_.empty()) return Rect();
    // Starting from a real corner rather than from zero keeps the origin out of the box unless ink
    // reaches it.
    float x0 = glyphs_[0].bl.pos.x, x1 = x0, y0 = glyphs_[0].bl.pos.y, y1 = y0;
    for (const Quad& q : glyphs_) {
        for (const Vertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            x0 = std::min(x0, v->pos.x);
            x1 = std::max(x1, v->pos.x);
            y0 = std::min(y0, v->pos.y);
            y1 = std::max(y1, v->pos.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Label::relayout() {
    layoutDirty_ = false;
    glyphs_.clear();
    if (!atlas_) return;
    const float inv = 1.0f / rasterScale_;
    Texture* tex = atlas_->texture();
    // UVs are divided by these sizes, so they hold only while the atlas keeps this texture; the
    // loop below checks that after each glyph lookup.
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    const float lineH = float(atlas_->lineSkip()) * inv;
    const float ascent = float(atlas_->ascent()) * inv;

    // First pass: glyphs on baselines at y = -ascent - line * lineH (the box top is y = 0);
    // `scratch_` temporarily holds one entry per line: tl.pos = (first glyph, line width).
    scratch_.clear();
    size_t lineFirst = 0;
    float pen = 0, lineWidth = 0;
    int line = 0;
    uint32_t prev = 0;
    bool lineHasGlyph = false;
    auto endLine = [&]() {
        Quad marker{};
        // The index travels as a float, which is exact up to 16777216 glyphs.
        marker.tl.pos = {float(lineFirst), lineWidth};
        scratch_.push_back(marker);
    };
    for (size_t i = 0; i < text_.size();) {
        const uint32_t cp = nextCodepoint(text_, i);
        if (cp == '\n') {
            // An empty line gets its marker too and so keeps its height: "A\n" is two lines tall,
            // and empty text is one.
            endLine();
            ++line;
            lineFirst = glyphs_.size();
            pen = lineWidth = 0;
            prev = 0;
            lineHasGlyph = false;
            continue;
        }
        const FontAtlas::Glyph* g = atlas_->glyph(cp);
        // A character without a glyph takes no room and leaves prev alone, so kerning pairs its
        // neighbours.
        if (!g) continue;
        if (tex != atlas_->texture()) {
            // The atlas grew while rasterising: start again with its new height (the glyphs
            // rasterised so far are found in the atlas this time).
            relayout();
            // The inner call has finished the whole layout, so going on here would add glyphs
            // twice.
            return;
        }
        // Spacing goes in front of every glyph but the line's first, so none trails: "AB" with
        // spacing 2 is A's advance, 2, any kerning, then B's advance.
        if (lineHasGlyph) pen += letterSpacing_ + float(atlas_->kerning(prev, cp)) * inv;
        if (g->hasBitmap) {
            const float x0 = pen + float(g->left) * inv, x1 = x0 + float(g->w) * inv;
            const float baseline = -ascent - float(line) * lineH;
            // With the baseline at -12, top 10, height 14 and scale 2, the quad runs from y -7
            // down to -14. Texture rows count downwards, so v0 belongs to the upper edge y1.
            const float y1 = baseline + float(g->top) * inv, y0 = y1 - float(g->h) * inv;
            const float u0 = float(g->x) / tw, u1 = float(g->x + g->w) / tw;
            const float v0 = float(g->y) / th, v1 = float(g->y + g->h) / th;
            const Color4B white{255, 255, 255, 255};
            glyphs_.push_back(Quad{{{x0, y1}, white, {u0, v0}},
                                   {{x0, y0}, white, {u0, v1}},
                                   {{x1, y1}, white, {u1, v0}},
                                   {{x1, y0}, white, {u1, v1}}});
        }
        // The pen moves for glyphs without a bitmap too, so spaces, even trailing ones, count
        // towards the line width.
        pen += float(g->advance) * inv;
        lineWidth = pen;
        lineHasGlyph = true;
        prev = cp;
    }
    endLine();

    float boxW = 0;
    for (const Quad& m : scratch_)
        boxW = std::max(boxW, m.tl.pos.y);
    const float boxH = float(scratch_.size()) * lineH;
    // Second pass: align each line and move the box so its bottom-left is the node origin.
    for (size_t l = 0; l < scratch_.size(); ++l) {
        const auto first = size_t(scratch_[l].tl.pos.x);
        const size_t last =
            l + 1 < scratch_.size() ? size_t(scratch_[l + 1].tl.pos.x) : glyphs_.size();
        const float w = scratch_[l].tl.pos.y;
        // In a box 100 wide a line of 60 moves 20 to be centred and 40 to be right-aligned.
        const float dx = align_ == TextHAlignment::Left     ? 0
                         : align_ == TextHAlignment::Center ? (boxW - w) * 0.5f
                                                            : boxW - w;
        for (size_t k = first; k < last; ++k) {
            for (Vertex* v : {&glyphs_[k].tl, &glyphs_[k].bl, &glyphs_[k].tr, &glyphs_[k].br}) {
                v->pos.x += dx;
                // Lines were laid out downwards from 0, so adding the height makes them positive:
                // with two lines of 20 the first one's top goes from 0 to 40.
                v->pos.y += boxH;
            }
        }
    }
    // Read after all the lookups, so it names the atlas state these UVs belong to; draw lays the
    // text out again once it differs.
    generationSeen_ = atlas_->getGeneration();
    setContentSize({boxW, boxH});
}

void Label::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer || !atlas_) return;
    const float scale = std::max(Director::getInstance()->getContentScaleFactor(), 0.01f);
    if (scale != rasterScale_) {
        // The content scale changed since creation: rasterise at the new one.
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile_);
        if (full.empty()) full = fontFile_;
        // If the font cannot be loaded at the new size, the old atlas and scale stay in use
        // together and the next draw tries again. Changing just one of them would give the text a
        // wrong size.
        if (auto a = FontAtlas::get(full, int(std::lround(fontSize_ * scale)))) {
            atlas_ = std::move(a);
            rasterScale_ = scale;
            layoutDirty_ = true;
        }
    }
    if (layoutDirty_ || generationSeen_ != atlas_->getGeneration()) relayout();
    if (glyphs_.empty()) return;
    const Color3B nc = visitColor();
    // Text alpha and node opacity combine first, and the colours are then multiplied by the result
    // to be premultiplied. White text at opacity 128 gives 128 in all four channels.
    const unsigned a = unsigned(textColor_.a) * visitOpacity() / 255;
    const Color4B c{uint8_t(unsigned(nc.r) * textColor_.r / 255 * a / 255),
                    uint8_t(unsigned(nc.g) * textColor_.g / 255 * a / 255),
                    uint8_t(unsigned(nc.b) * textColor_.b / 255 * a / 255), uint8_t(a)};
    // Batch-sized chunks, so even a very long text stays within one batch's vertex limit.
    constexpr size_t kChunk = Renderer::kMaxBatchVertices / 4;
    for (size_t first = 0; first < glyphs_.size(); first += kChunk) {
        const size_t n = std::min(kChunk, glyphs_.size() - first);
        Quad* out = renderer->allocQuads(atlas_->texture(), blend_, n);
        if (!out) return;
        for (size_t i = 0; i < n; ++i) {
            const Quad& g = glyphs_[first + i];
            // Only the copy in the batch is transformed and coloured; the cached quads stay in
            // node space, so moving or fading the label needs no new layout.
            out[i] = Quad{{transform.apply(g.tl.pos), c, g.tl.uv},
                          {transform.apply(g.bl.pos), c, g.bl.uv},
                          {transform.apply(g.tr.pos), c, g.tr.uv},
                          {transform.apply(g.br.pos), c, g.br.uv}};
        }
    }
}

} // namespace orb
