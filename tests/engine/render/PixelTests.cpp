// Offscreen pixel tests: what each node kind puts on the framebuffer, read back from real GL.
#include "support/GLFixture.h"

#include "render/DrawNode.h"
#include "render/Image.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"

#include <cmath>
#include <filesystem>

using namespace orb;
using namespace orbtest;

namespace {

class Pixels : public GLFixture {};

RefPtr<Sprite> spriteAt(Texture* t, Vec2 pos, Size size) {
    RefPtr<Sprite> s = Sprite::createWithTexture(t);
    s->setPosition(pos);
    s->setScale(size.width / t->getContentSize().width, size.height / t->getContentSize().height);
    return s;
}

TEST_F(Pixels, SpriteCoversItsBoxAndNothingElse) {
    RefPtr<Texture> red = solidTexture(8, 8, 255, 0, 0);
    RefPtr<Node> root = Node::create();
    // Anchor (0.5, 0.5): a 20×20 box centred at (30, 60).
    root->addChild(spriteAt(red, {30, 60}, {20, 20}));
    draw(root);
    EXPECT_TRUE(near(at(30, 60), {255, 0, 0}));
    EXPECT_TRUE(near(at(21, 51), {255, 0, 0}));
    EXPECT_TRUE(near(at(38, 68), {255, 0, 0}));
    EXPECT_TRUE(near(at(18, 60), {0, 0, 0}));
    EXPECT_TRUE(near(at(42, 60), {0, 0, 0}));
    EXPECT_TRUE(near(at(30, 72), {0, 0, 0}));
    EXPECT_TRUE(near(at(70, 20), {0, 0, 0}));
}

TEST_F(Pixels, NodeColourAndOpacityTintTheTexture) {
    RefPtr<Texture> white = solidTexture(4, 4, 255, 255, 255);
    RefPtr<Node> root = Node::create();
    RefPtr<Sprite> s = spriteAt(white, {50, 50}, {40, 40});
    s->setColor({0, 255, 0});
    s->setOpacity(128);
    root->addChild(s);
    draw(root);
    EXPECT_TRUE(near(at(50, 50), {0, 128, 0}));
}

// One row per blend: sprite colour over a background, expected result.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B sprite; // straight alpha, in the texture
    Color4F background;
    Rgba expected;
    uint8_t opacity = 255; // the sprite node's
};

class Blends : public GLFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blends, MixAsTheFactorPairSays) {
    const BlendCase& c = GetParam();
    RefPtr<Texture> t = solidTexture(4, 4, c.sprite.r, c.sprite.g, c.sprite.b, c.sprite.a);
    RefPtr<Node> root = Node::create();
    RefPtr<Sprite> s = spriteAt(t, {50, 50}, {40, 40});
    s->setBlendFunc(c.blend);
    s->setOpacity(c.opacity);
    root->addChild(s);
    draw(root, c.background);
    EXPECT_TRUE(near(at(50, 50), c.expected, 4)) << c.name;
    // Blends mix colour only: the framebuffer stays opaque, whatever the pair does to alpha.
    EXPECT_EQ(at(50, 50).a, 255) << c.name;
    // Outside the sprite the background is untouched.
    const Rgba bg{int(c.background.r * 255 + 0.5f), int(c.background.g * 255 + 0.5f),
                  int(c.background.b * 255 + 0.5f)};
    EXPECT_TRUE(near(at(5, 5), bg)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Blends,
    ::testing::Values(
        BlendCase{"normal opaque", BlendFunc::NORMAL, {255, 0, 0, 255}, {0, 0, 1, 1}, {255, 0, 0}},
        // Premultiplied at load: 50 % red over blue is half of each.
        BlendCase{"normal half", BlendFunc::NORMAL, {255, 0, 0, 128}, {0, 0, 1, 1}, {128, 0, 127}},
        BlendCase{"additive", BlendFunc::ADDITIVE, {255, 0, 0, 255}, {0, 0, 1, 1}, {255, 0, 255}},
        // Premultiplied sources carry their alpha once: an additive glow at opacity 150 adds
        // 150/255 of its colour, and a half-transparent texel adds half (not a quarter).
        BlendCase{"additive at opacity 150",
                  BlendFunc::ADDITIVE,
                  {255, 255, 255, 255},
                  {20 / 255.0f, 0, 0, 1},
                  {170, 150, 150},
                  150},
        BlendCase{"additive half texel",
                  BlendFunc::ADDITIVE,
                  {0, 255, 0, 128},
                  {0, 0, 0, 1},
                  {0, 128, 0}},
        BlendCase{"normal at opacity 128",
                  BlendFunc::NORMAL,
                  {255, 0, 0, 255},
                  {0, 0, 1, 1},
                  {128, 0, 127},
                  128},
        BlendCase{"additive saturates",
                  BlendFunc::ADDITIVE,
                  {200, 200, 200, 255},
                  {0.5f, 0.5f, 0.5f, 1},
                  {255, 255, 255}},
        // 0x0307 / 0x0301 with a white source inverts the destination.
        BlendCase{"inverting pair",
                  BlendFunc{0x0307, 0x0301},
                  {255, 255, 255, 255},
                  {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1},
                  {55, 155, 205}},
        BlendCase{"overwrite", BlendFunc::DISABLE, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<BlendCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(Pixels, RotatedAtlasRegionIsTurnedBack) {
    // The display image is 8 wide × 4 high: left half red, right half green. Stored turned 90°
    // clockwise it becomes a 4 wide × 8 high block whose top half is red (the image's left).
    const int aw = 16, ah = 16;
    std::vector<uint8_t> px(size_t(aw) * ah * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g) {
        uint8_t* p = &px[(size_t(y) * aw + size_t(x)) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = 0;
        p[3] = 255;
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            put(2 + x, 3 + y, y < 4 ? 255 : 0, y < 4 ? 0 : 255);
    RefPtr<Texture> atlas = Texture::createWithPixels(aw, ah, px.data());
    RefPtr<Sprite> s = Sprite::createWithTexture(atlas, Rect(2, 3, 8, 4), true);
    ASSERT_EQ(s->getContentSize(), Size(8, 4));
    s->setPosition({50, 50});
    s->setScale(5); // 40 × 20 on screen
    RefPtr<Node> root = Node::create();
    root->addChild(s);
    draw(root);
    EXPECT_TRUE(near(at(38, 50), {255, 0, 0}));
    EXPECT_TRUE(near(at(62, 50), {0, 255, 0}));
    EXPECT_TRUE(near(at(50, 64), {0, 0, 0}));
}

TEST_F(Pixels, PngRoundTripThroughTheCache) {
    const std::string path = tmpDir() + "/quad_colours.png";
    // 2×2: top row red, green; bottom row blue, white.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(savePNG(path, 2, 2, px));
    Texture* t = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(t, nullptr);
    t->setAliasTexParameters();
    RefPtr<Sprite> s = spriteAt(t, {50, 50}, {40, 40});
    RefPtr<Node> root = Node::create();
    root->addChild(s);
    draw(root);
    EXPECT_TRUE(near(at(40, 60), {255, 0, 0}));
    EXPECT_TRUE(near(at(60, 60), {0, 255, 0}));
    EXPECT_TRUE(near(at(40, 40), {0, 0, 255}));
    EXPECT_TRUE(near(at(60, 40), {255, 255, 255}));
}

// A 2×1 red | blue texture stretched to 40 points: aliased (nearest) sampling keeps a hard edge
// in the middle, the default linear sampling blends across it.
TEST_F(Pixels, AliasedSamplingKeepsTexelsHard) {
    struct Case {
        const char* name;
        bool aliased;
        Rgba justLeftOfCentre;
    };
    for (const Case c :
         {Case{"aliased", true, {255, 0, 0}}, Case{"linear", false, {140, 0, 115}}}) {
        SCOPED_TRACE(c.name);
        const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
        RefPtr<Texture> t = Texture::createWithPixels(2, 1, px);
        if (c.aliased) t->setAliasTexParameters();
        RefPtr<Node> root = Node::create();
        root->addChild(spriteAt(t, {50, 50}, {40, 40}));
        draw(root);
        // x = 48 samples 0.4625 across: nearest is the red texel, linear mixes in 42 % blue.
        EXPECT_TRUE(near(at(48, 50), c.justLeftOfCentre, 12));
        EXPECT_TRUE(near(at(32, 50), {255, 0, 0}, 12));
        EXPECT_TRUE(near(at(68, 50), {0, 0, 255}, 12));
    }
}

TEST_F(Pixels, MipmappedTextureWithGameParametersIsComplete) {
    RefPtr<Texture> t = solidTexture(30, 18, 0, 200, 255); // not a power of two
    t->generateMipmap();
    t->setTexParameters({9987, 9729, 33071, 33071});
    // Drawn much smaller than its size, so the small mip levels are sampled.
    RefPtr<Sprite> s = spriteAt(t, {50, 50}, {6, 6});
    RefPtr<Node> root = Node::create();
    root->addChild(s);
    draw(root);
    EXPECT_TRUE(near(at(50, 50), {0, 200, 255}));
}

// One batch carries several textures and untextured geometry: each quad samples its own texture
// (both texels of a 2×1 texture, so the coordinates are its own too), and past eight the batch
// splits without mixing them up.
TEST_F(Pixels, MixedBatchDrawsEachTextureInItsPlace) {
    struct Case {
        int textures;
        uint32_t drawCalls; // eight textures per call, the untextured square in any
    };
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{8, 1}, Case{9, 2}}) {
        SCOPED_TRACE(c.textures);
        auto left = [](int i) { return Rgba{255, 20 + i * 25, 0}; };
        auto right = [](int i) { return Rgba{0, 20 + i * 25, 255}; };
        // Cells of 20 points, five a row, from the bottom-left; the last is untextured.
        auto cell = [](int i) { return Vec2{float(10 + 20 * (i % 5)), float(10 + 20 * (i / 5))}; };
        RefPtr<Node> root = Node::create();
        for (int i = 0; i < c.textures; ++i) {
            const Rgba l = left(i), r = right(i);
            const uint8_t px[8] = {uint8_t(l.r), uint8_t(l.g), uint8_t(l.b), 255,
                                   uint8_t(r.r), uint8_t(r.g), uint8_t(r.b), 255};
            RefPtr<Texture> t = Texture::createWithPixels(2, 1, px);
            t->setAliasTexParameters();
            root->addChild(spriteAt(t, cell(i), {16, 16}));
        }
        RefPtr<DrawNode> flat = DrawNode::create();
        const Vec2 f = cell(c.textures);
        flat->drawSolidRect(f - Vec2{8, 8}, f + Vec2{8, 8}, Color4F{1, 1, 1, 1});
        root->addChild(flat);
        draw(root);
        EXPECT_EQ(renderer()->getLastFrameStats().drawCalls, c.drawCalls);
        for (int i = 0; i < c.textures; ++i) {
            const Vec2 p = cell(i);
            EXPECT_TRUE(near(at(int(p.x) - 4, int(p.y)), left(i))) << "texture " << i;
            EXPECT_TRUE(near(at(int(p.x) + 4, int(p.y)), right(i))) << "texture " << i;
        }
        EXPECT_TRUE(near(at(int(f.x), int(f.y)), {255, 255, 255})) << "untextured";
        EXPECT_TRUE(near(at(int(f.x) + 9, int(f.y)), {0, 0, 0})) << "between cells";
    }
}

// Untextured drawing between two textured quads shares their draw call and stays between them:
// over the first, under the second. A mipmapped texture drawn small keeps its colour there.
TEST_F(Pixels, UntexturedPolygonBetweenTexturedQuadsKeepsItsOrder) {
    RefPtr<Texture> red = solidTexture(8, 8, 255, 0, 0);
    RefPtr<Texture> blue = solidTexture(30, 18, 0, 0, 255);
    blue->generateMipmap();
    blue->setTexParameters({9987, 9729, 33071, 33071});
    RefPtr<Node> root = Node::create();
    root->addChild(spriteAt(red, {40, 40}, {40, 40})); // 20..60
    RefPtr<DrawNode> green = DrawNode::create();
    const Vec2 square[4] = {{45, 45}, {85, 45}, {85, 85}, {45, 85}};
    green->drawSolidPoly(square, 4, Color4F{0, 1, 0, 1});
    root->addChild(green);
    root->addChild(spriteAt(blue, {80, 80}, {10, 10})); // 75..85
    draw(root);
    EXPECT_EQ(renderer()->getLastFrameStats().drawCalls, 1u);
    EXPECT_TRUE(near(at(30, 30), {255, 0, 0}));
    EXPECT_TRUE(near(at(52, 52), {0, 255, 0})) << "the polygon covers the first quad";
    EXPECT_TRUE(near(at(70, 70), {0, 255, 0}));
    EXPECT_TRUE(near(at(80, 80), {0, 0, 255})) << "the second quad covers the polygon";
    EXPECT_TRUE(near(at(90, 90), {0, 0, 0}));
}

TEST_F(Pixels, LabelGlyphsAreDrawnInTextColour) {
    RefPtr<Label> l = Label::createWithTTF("HH", testFont(), 30);
    ASSERT_NE(l, nullptr);
    l->setTextColor({255, 255, 0, 255});
    l->setPosition({50, 50});
    RefPtr<Node> root = Node::create();
    root->addChild(l);
    draw(root);
    const Rect box = l->getBoundingBox();
    int yellow = 0, other = 0;
    for (int y = 0; y < fbH_; ++y) {
        for (int x = 0; x < fbW_; ++x) {
            const Rgba p = at(x, y);
            if (p.r > 200 && p.g > 200 && p.b < 40) {
                ++yellow;
                // Ink stays inside the label's box.
                EXPECT_TRUE(box.containsPoint({float(x) + 0.5f, float(y) + 0.5f})) << x << "," << y;
            } else if (p.r + p.g + p.b > 0 && !(p.b < 40 && std::abs(p.r - p.g) < 8)) {
                ++other;
            }
        }
    }
    // Two capital H at 30 px: a few hundred fully inked pixels, nothing in another hue.
    EXPECT_GT(yellow, 150);
    EXPECT_EQ(other, 0);
}

TEST_F(Pixels, LetterSpacingMovesGlyphsApart) {
    RefPtr<Label> l = Label::createWithTTF("II", testFont(), 24, TextHAlignment::Left);
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint({0, 0});
    l->setPosition({10, 40});
    RefPtr<Node> root = Node::create();
    root->addChild(l);
    auto inkColumns = [&] {
        std::vector<int> cols;
        for (int x = 0; x < fbW_; ++x) {
            bool ink = false;
            for (int y = 0; y < fbH_ && !ink; ++y)
                ink = at(x, y).r > 128;
            if (ink) cols.push_back(x);
        }
        return cols;
    };
    draw(root);
    const std::vector<int> tight = inkColumns();
    l->setLetterSpacing(30);
    draw(root);
    const std::vector<int> wide = inkColumns();
    ASSERT_FALSE(tight.empty());
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(tight.front(), wide.front());
    EXPECT_NEAR(wide.back() - tight.back(), 30, 1);
}

TEST_F(Pixels, PolygonBorderIsDrawnAboutTheEdges) {
    RefPtr<DrawNode> d = DrawNode::create();
    const Vec2 square[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    d->drawPolygon(square, 4, Color4F{0, 0, 0, 0}, 6, Color4F{1, 0, 0, 1});
    RefPtr<Node> root = Node::create();
    root->addChild(d);
    draw(root);
    // Width 6 reaches 6 to each side of the edge: x in [14, 26] is border on the left side.
    EXPECT_TRUE(near(at(15, 50), {255, 0, 0}));
    EXPECT_TRUE(near(at(25, 50), {255, 0, 0}));
    EXPECT_TRUE(near(at(50, 84), {255, 0, 0}));
    EXPECT_TRUE(near(at(84, 84), {255, 0, 0})); // mitred corner
    EXPECT_TRUE(near(at(50, 50), {0, 0, 0}));   // transparent fill
    EXPECT_TRUE(near(at(12, 50), {0, 0, 0}));
    EXPECT_TRUE(near(at(28, 50), {0, 0, 0}));
}

// The expanding ring: a 40-gon with a transparent fill whose border is held at 0.98 of the
// radius covers everything but a pinhole, out to twice the radius, so it reads as a disc.
TEST_F(Pixels, RingWithBorderNearItsRadiusReadsAsADisc) {
    constexpr int kSegments = 40;
    constexpr float kRadius = 20;
    Vec2 ring[kSegments];
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2 * kPi * float(i) / kSegments;
        ring[i] = Vec2{50 + kRadius * std::cos(a), 50 + kRadius * std::sin(a)};
    }
    RefPtr<DrawNode> d = DrawNode::create();
    d->drawPolygon(ring, kSegments, Color4F{0, 0, 0, 0}, 0.98f * kRadius, Color4F{1, 1, 0, 1});
    RefPtr<Node> root = Node::create();
    root->addChild(d);
    draw(root);
    for (auto [x, y] : {std::pair{53, 50}, {50, 47}, {60, 50}, {50, 70}, {87, 50}, {50, 12}})
        EXPECT_TRUE(near(at(x, y), {255, 255, 0})) << x << "," << y;
    for (auto [x, y] : {std::pair{91, 50}, {50, 8}, {5, 5}})
        EXPECT_TRUE(near(at(x, y), {0, 0, 0})) << x << "," << y;
}

TEST_F(Pixels, FilledPolygonAndSolidRect) {
    RefPtr<DrawNode> d = DrawNode::create();
    const Vec2 tri[3] = {{10, 10}, {50, 10}, {10, 50}};
    d->drawPolygon(tri, 3, Color4F{0, 1, 0, 1}, 0, Color4F{});
    d->drawSolidRect({60, 60}, {90, 90}, Color4F{0, 0, 1, 0.5f});
    RefPtr<Node> root = Node::create();
    root->addChild(d);
    draw(root);
    EXPECT_TRUE(near(at(20, 20), {0, 255, 0}));
    EXPECT_TRUE(near(at(45, 45), {0, 0, 0})); // beyond the hypotenuse
    EXPECT_TRUE(near(at(75, 75), {0, 0, 128}));
    d->clear();
    draw(root);
    EXPECT_TRUE(near(at(20, 20), {0, 0, 0}));
}

// One row per DrawNode primitive: a pixel that must be inked and one that must stay clear.
struct ShapeCase {
    const char* name;
    void (*draw)(DrawNode* d);
    Vec2 inked, clear;
};

TEST_F(Pixels, DrawNodePrimitives) {
    static constexpr Color4F kWhite{1, 1, 1, 1};
    const ShapeCase table[] = {
        {"line of the default width",
         [](DrawNode* d) {
             d->drawLine({10, 50}, {90, 50}, kWhite);
         },
         {50, 50},
         {50, 53}},
        {"segment of radius 5",
         [](DrawNode* d) {
             d->drawSegment({50, 10}, {50, 90}, 5, kWhite);
         },
         {53, 50},
         {57, 50}},
        {"dot",
         [](DrawNode* d) {
             d->drawDot({50, 50}, 10, kWhite);
         },
         {57, 50},
         {50, 62}},
        {"circle outline",
         [](DrawNode* d) {
             d->drawCircle({50, 50}, 30, 64, kWhite);
         },
         {80, 50},
         {50, 50}},
        {"rect outline",
         [](DrawNode* d) {
             d->drawRect({20, 20}, {80, 80}, kWhite);
         },
         {20, 50},
         {50, 50}},
    };
    for (const ShapeCase& c : table) {
        RefPtr<DrawNode> d = DrawNode::create();
        c.draw(d);
        RefPtr<Node> root = Node::create();
        root->addChild(d);
        draw(root);
        EXPECT_TRUE(near(at(int(c.inked.x), int(c.inked.y)), {255, 255, 255}, 40)) << c.name;
        EXPECT_TRUE(near(at(int(c.clear.x), int(c.clear.y)), {0, 0, 0})) << c.name;
    }
}

TEST_F(Pixels, ColourLayerAndGradientLayer) {
    RefPtr<Node> root = Node::create();
    RefPtr<LayerColor> solid = LayerColor::create({0, 0, 255, 255}, 50, 100);
    root->addChild(solid);
    RefPtr<LayerGradient> g = LayerGradient::create({255, 0, 0, 255}, {0, 255, 0, 255});
    g->setContentSize({50, 100});
    g->setPosition({50, 0});
    root->addChild(g);
    draw(root);
    EXPECT_TRUE(near(at(25, 50), {0, 0, 255}));
    EXPECT_TRUE(near(at(75, 99), {252, 2, 0}, 6)); // top: start colour
    EXPECT_TRUE(near(at(75, 0), {2, 252, 0}, 6));  // bottom: end colour
    EXPECT_TRUE(near(at(75, 50), {128, 127, 0}, 6));
    // The node colour is the start colour (tints act on it); the end colour is separate.
    g->setColor({0, 0, 255});
    g->setEndColor({255, 255, 255});
    g->setEndOpacity(0);
    draw(root);
    EXPECT_TRUE(near(at(75, 99), {0, 0, 252}, 6));
    EXPECT_TRUE(near(at(75, 0), {0, 0, 0}, 6));
}

TEST_F(Pixels, NoBorderMappingCropsTheLongSide) {
    // A 100×50 framebuffer region is not available here, so narrow the design instead: design
    // 50×100 on a 100×100 frame scales by 2 and crops the top and bottom quarter.
    Director* dir = Director::getInstance();
    dir->setDesignResolutionSize(50, 100, ResolutionPolicy::NoBorder);
    RefPtr<Texture> white = solidTexture(2, 2, 255, 255, 255);
    RefPtr<Sprite> s = spriteAt(white, {25, 50}, {10, 10}); // design centre
    RefPtr<Node> root = Node::create();
    root->addChild(s);
    draw(root);
    EXPECT_TRUE(near(at(50, 50), {255, 255, 255}));
    EXPECT_TRUE(near(at(59, 59), {255, 255, 255})); // 20 px wide on screen
    EXPECT_TRUE(near(at(62, 50), {0, 0, 0}));
    EXPECT_NEAR(dir->getVisibleSize().height, 50, 0.01);
}

TEST_F(Pixels, CapturedPngMatchesTheFramebuffer) {
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create({10, 200, 30, 255}, 100, 100));
    draw(root);
    const std::string path = tmpDir() + "/capture.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(saveFramebufferPNG(*renderer(), path));
    Image img;
    ASSERT_TRUE(img.loadFromFile(path));
    ASSERT_EQ(img.width, kSize);
    ASSERT_EQ(img.height, kSize);
    EXPECT_NEAR(img.rgba[0], 10, 2);
    EXPECT_NEAR(img.rgba[1], 200, 2);
    EXPECT_EQ(img.rgba[3], 255);
}

} // namespace
