// Label: a line (or lines, split at '\n') of text in a TTF font, drawn as one quad per glyph.
//
// Glyphs are rasterised by SDL2_ttf at font size × the Director's content scale into a glyph
// atlas shared by every label of the same font file and pixel size, and shown at 1 / content
// scale, so text stays crisp. Changing the string, the letter spacing or the colours only redoes
// the layout (no rasterising for glyphs already in the atlas), so tweening the spacing every
// frame is cheap. The text colour (with its alpha) is separate from the node's colour and opacity;
// the drawn colour is their product. Headless runs measure and rasterise the same way (SDL2_ttf
// needs no video). A font that cannot be opened makes `createWithTTF` return null (one log line).
// Main thread only.
#pragma once

#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace orb {

class FontAtlas;

enum class TextHAlignment { Left, Center, Right };

class Label : public Node {
public:
    // Text in the TTF at `fontFile` (resolved through FileUtils) at `fontSize` points.
    // Null when the font cannot be opened.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                       float fontSize,
                                       TextHAlignment align = TextHAlignment::Center);
    Label();
    ~Label() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     TextHAlignment align);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Text colour with its own alpha (default opaque white), multiplied with the node colour.
    void setTextColor(const Color4B& c);
    const Color4B& getTextColor() const { return textColor_; }
    // Extra space between letters, in points (may be negative). Cheap to change every frame.
    void setLetterSpacing(float points);
    float getLetterSpacing() const { return letterSpacing_; }
    // Other engines' name for the letter spacing.
    void setAdditionalKerning(float points) { setLetterSpacing(points); }
    float getAdditionalKerning() const { return letterSpacing_; }
    void setAlignment(TextHAlignment a);
    TextHAlignment getAlignment() const { return align_; }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    // Distance between baselines, in points.
    float getLineHeight() const;
    // Glyph quads of the current layout (after relayout), for tests.
    size_t getGlyphCount();
    // The rectangle the glyphs' bitmaps cover, in node space (what the text box's line height
    // leaves out); an empty rectangle at the origin without glyphs. For layout checks.
    Rect getInkBox();

    // The content size is the laid-out text box; setting it has no effect on the layout.
    void draw(Renderer* renderer, const Affine& transform) override;

private:
    void relayout();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    TextHAlignment align_ = TextHAlignment::Center;
    Color4B textColor_{255, 255, 255, 255};
    float letterSpacing_ = 0;
    BlendFunc blend_ = BlendFunc::NORMAL;
    std::shared_ptr<FontAtlas> atlas_;
    float rasterScale_ = 1; // pixels per point the atlas was made at
    // Layout in node space, white colour; coloured at draw time.
    std::vector<Quad> glyphs_;
    std::vector<Quad> scratch_;
    bool layoutDirty_ = true;
    uint32_t generationSeen_ = 0; // atlas generation the layout's coordinates are for
};

} // namespace orb
