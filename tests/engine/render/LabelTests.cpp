// Label layout without GL: lines and alignment, UTF-8, empty text, spacing and colours, and the
// shared glyph atlas.
#include "support/CaptureRenderer.h"
#include "support/GLFixture.h"

#include "render/Label.h"
#include "render/internal/FontAtlas.h"

#include <algorithm>

using namespace orb;
using namespace orbtest;

namespace {

// Glyph quads drawn for `l` in node space, via the counting renderer.
std::vector<Quad> glyphQuads(Label& l) {
    CaptureRenderer r;
    r.beginFrame();
    l.draw(&r, Affine::identity());
    r.endFrame();
    std::vector<Quad> quads;
    for (const auto& b : r.batches)
        for (size_t i = 0; i + 3 < b.vertices.size(); i += 4)
            quads.push_back(
                {b.vertices[i], b.vertices[i + 1], b.vertices[i + 2], b.vertices[i + 3]});
    return quads;
}

struct AlignCase {
    TextHAlignment align;
    float expectedShortLineLeft; // as a fraction of (box width - short line width)
};

TEST(LabelLayout, LinesAlignInsideTheBox) {
    for (const AlignCase& c :
         {AlignCase{TextHAlignment::Left, 0.0f}, AlignCase{TextHAlignment::Center, 0.5f},
          AlignCase{TextHAlignment::Right, 1.0f}}) {
        RefPtr<Label> wide = Label::createWithTTF("HHHH", testFont(), 20, c.align);
        RefPtr<Label> one = Label::createWithTTF("H", testFont(), 20, c.align);
        RefPtr<Label> two = Label::createWithTTF("HHHH\nH", testFont(), 20, c.align);
        ASSERT_TRUE(wide && one && two);
        EXPECT_FLOAT_EQ(two->getContentSize().width, wide->getContentSize().width);
        EXPECT_NEAR(two->getContentSize().height, 2 * two->getLineHeight(), 0.01);
        const std::vector<Quad> q = glyphQuads(*two);
        ASSERT_EQ(q.size(), 5u);
        // The second line's H sits below the first line and is aligned as asked.
        EXPECT_LT(q[4].tl.pos.y, q[0].bl.pos.y);
        const float slack = wide->getContentSize().width - one->getContentSize().width;
        const float left = q[4].bl.pos.x - q[0].bl.pos.x;
        EXPECT_NEAR(left, slack * c.expectedShortLineLeft, 0.6f) << int(c.align);
        // Everything stays inside the content box.
        for (const Quad& g : q) {
            EXPECT_GE(g.bl.pos.x, -0.5f);
            EXPECT_LE(g.br.pos.x, two->getContentSize().width + 0.5f);
            EXPECT_GE(g.bl.pos.y, -0.5f);
            EXPECT_LE(g.tl.pos.y, two->getContentSize().height + 0.5f);
        }
    }
}

TEST(LabelLayout, Utf8EmptyAndSpaces) {
    RefPtr<Label> l = Label::createWithTTF("", testFont(), 16);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getGlyphCount(), 0u);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 0);
    l->setString("   ");
    EXPECT_EQ(l->getGlyphCount(), 0u);
    EXPECT_GT(l->getContentSize().width, 5); // spaces advance without ink
    l->setString("\xC3\xA9t\xC3\xA9");       // "été": two-byte sequences decode to one glyph each
    EXPECT_EQ(l->getGlyphCount(), 3u);
    l->setString("a\xFF"
                 "b"); // a stray byte is replaced, never crashes
    EXPECT_GE(l->getGlyphCount(), 2u);
}

TEST(LabelLayout, ColourIsTextColourTimesNodeColourAndOpacity) {
    RefPtr<Label> l = Label::createWithTTF("X", testFont(), 16);
    ASSERT_NE(l, nullptr);
    l->setTextColor({255, 200, 100, 255});
    l->setColor({128, 255, 255});
    l->setOpacity(255);
    // draw() reads the visit cascade, so run a visit first.
    l->visit(nullptr, Affine::identity(), 255, Color3B::WHITE);
    std::vector<Quad> q = glyphQuads(*l);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].tl.color, (Color4B{128, 200, 100, 255}));
    l->setTextColor({255, 255, 255, 128});
    q = glyphQuads(*l);
    // Premultiplied: rgb scaled by the alpha.
    EXPECT_EQ(q[0].tl.color, (Color4B{64, 128, 128, 128}));
}

TEST(LabelLayout, LabelsOfOneFontAndSizeShareAnAtlas) {
    RefPtr<Label> a = Label::createWithTTF("abc", testFont(), 22);
    RefPtr<Label> b = Label::createWithTTF("xyz", testFont(), 22);
    RefPtr<Label> c = Label::createWithTTF("abc", testFont(), 23);
    ASSERT_TRUE(a && b && c);
    // Both pairs share one draw call; the textures it carries tell the atlases apart.
    orbtest::CaptureRenderer r;
    r.beginFrame();
    a->draw(&r, Affine::identity());
    b->draw(&r, Affine::identity());
    r.endFrame();
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].textures.size(), 1u);
    r.beginFrame();
    a->draw(&r, Affine::identity());
    c->draw(&r, Affine::identity());
    r.endFrame();
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].textures.size(), 2u);
}

TEST(LabelLayout, ManyGlyphsGrowTheAtlasAndKeepLayout) {
    // Enough large distinct glyphs to outgrow the first atlas page (512 px at this size).
    Director::getInstance()->setContentScaleFactor(1.0f);
    FontAtlas::purgeAll(); // a fresh atlas page, whatever ran before
    std::string text;
    for (char ch = '!'; ch <= '~'; ++ch)
        text += ch;
    RefPtr<Label> first = Label::createWithTTF("AB", testFont(), 90);
    ASSERT_NE(first, nullptr);
    const std::vector<Quad> before = glyphQuads(*first);
    RefPtr<Label> big = Label::createWithTTF(text, testFont(), 90);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getGlyphCount(), text.size());
    // The earlier label relayouts against the grown atlas: same positions, new v coordinates.
    const std::vector<Quad> after = glyphQuads(*first);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].tl.pos, after[i].tl.pos);
        EXPECT_EQ(before[i].tl.uv.x, after[i].tl.uv.x);
        EXPECT_LT(after[i].br.uv.y, before[i].br.uv.y);
    }
}

} // namespace
