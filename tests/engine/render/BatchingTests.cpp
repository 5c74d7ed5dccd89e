// Batching and counters: the same scene gives the same draw calls on the counting backend and
// on GL; a run of one blend is one draw call whatever its textures (up to eight, plus any
// untextured geometry), and a blend change or a ninth texture closes a batch.
#include "support/GLFixture.h"

#include "platform/Application.h"
#include "render/DrawNode.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "scene/Scene.h"
#include "scene/Stepper.h"

using namespace orb;
using namespace orbtest;

namespace {

// Builds a scene shape and returns its expected draw calls.
struct BatchCase {
    const char* name;
    int expectedDrawCalls;
    int expectedQuads;
    void (*build)(Node* root, Texture* a, Texture* b);
};

void sameTexture(Node* root, Texture* a, Texture*) {
    for (int i = 0; i < 100; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(a);
        s->setPosition({float(i % 10) * 10, float(i / 10) * 10});
        root->addChild(s);
    }
}
void alternatingTextures(Node* root, Texture* a, Texture* b) {
    for (int i = 0; i < 10; ++i)
        root->addChild(Sprite::createWithTexture(i % 2 ? b : a));
}
void alternatingBlends(Node* root, Texture* a, Texture*) {
    for (int i = 0; i < 10; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(a);
        if (i >= 5) s->setBlendFunc(BlendFunc::ADDITIVE);
        root->addChild(s);
    }
}
void layersAndDrawing(Node* root, Texture* a, Texture*) {
    // Untextured colour layers, drawing and a sprite between them share one batch.
    root->addChild(LayerColor::create({255, 0, 0, 255}, 10, 10));
    RefPtr<DrawNode> d = DrawNode::create();
    d->drawSolidRect({0, 0}, {5, 5}, Color4F{0, 1, 0, 1});
    root->addChild(d);
    root->addChild(Sprite::createWithTexture(a));
    root->addChild(LayerGradient::create({0, 0, 0, 255}, {255, 255, 255, 255}));
}
void invisibleSkipped(Node* root, Texture* a, Texture* b) {
    root->addChild(Sprite::createWithTexture(a));
    RefPtr<Sprite> hidden = Sprite::createWithTexture(b);
    hidden->setVisible(false);
    root->addChild(hidden);
    root->addChild(Sprite::createWithTexture(a));
}
void zOrderDecides(Node* root, Texture* a, Texture*) {
    // Added interleaved, but z-order groups each blend: two batches.
    for (int i = 0; i < 6; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(a);
        if (i % 2) s->setBlendFunc(BlendFunc::ADDITIVE);
        root->addChild(s, i % 2);
    }
}
// `count` sprites, each with its own texture (the sprites keep them alive).
void distinctTextures(Node* root, int count) {
    for (int i = 0; i < count; ++i)
        root->addChild(Sprite::createWithTexture(solidTexture(2, 2, uint8_t(i * 20), 0, 0)));
}
void eightTextures(Node* root, Texture*, Texture*) { distinctTextures(root, 8); }
void nineTextures(Node* root, Texture*, Texture*) { distinctTextures(root, 9); }
void eightTexturesThenUntextured(Node* root, Texture*, Texture*) {
    // Untextured geometry needs no texture slot: it joins a full batch.
    distinctTextures(root, 8);
    root->addChild(LayerColor::create({255, 0, 0, 255}, 10, 10));
}
void textureReusedWhenFull(Node* root, Texture* a, Texture*) {
    // A texture already in the full batch joins it: its slot is reused.
    root->addChild(Sprite::createWithTexture(a));
    distinctTextures(root, 7);
    root->addChild(Sprite::createWithTexture(a));
}
void texturedAndUntexturedInterleaved(Node* root, Texture* a, Texture* b) {
    for (int i = 0; i < 4; ++i) {
        root->addChild(Sprite::createWithTexture(i % 2 ? b : a));
        RefPtr<DrawNode> d = DrawNode::create();
        d->drawSolidCircle({5, 5}, 3, 8, Color4F{0, 1, 0, 1});
        root->addChild(d);
    }
}
void blendBetweenTextures(Node* root, Texture* a, Texture* b) {
    root->addChild(Sprite::createWithTexture(a));
    RefPtr<Sprite> glow = Sprite::createWithTexture(b);
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    root->addChild(glow);
    root->addChild(Sprite::createWithTexture(a));
    root->addChild(Sprite::createWithTexture(b));
}

const BatchCase kCases[] = {
    {"one texture", 1, 100, sameTexture},
    {"alternating textures", 1, 10, alternatingTextures},
    {"blend change", 2, 10, alternatingBlends},
    {"layers and drawing", 1, 3, layersAndDrawing},
    {"hidden sprite", 1, 2, invisibleSkipped},
    {"z order", 2, 6, zOrderDecides},
    {"eight textures", 1, 8, eightTextures},
    {"nine textures", 2, 9, nineTextures},
    {"eight textures, then untextured", 1, 9, eightTexturesThenUntextured},
    {"texture reused in a full batch", 1, 9, textureReusedWhenFull},
    {"textured and untextured interleaved", 1, 4, texturedAndUntexturedInterleaved},
    {"blend change between textures", 3, 4, blendBetweenTextures},
};

void runCase(Renderer& r, const BatchCase& c) {
    RefPtr<Texture> a = solidTexture(4, 4, 255, 0, 0), b = solidTexture(4, 4, 0, 0, 255);
    RefPtr<Node> root = Node::create();
    c.build(root, a, b);
    r.beginFrame();
    root->visit(&r, Affine::identity(), 255, Color3B::WHITE);
    r.endFrame();
    EXPECT_EQ(int(r.getLastFrameStats().drawCalls), c.expectedDrawCalls) << c.name;
    // A DrawNode's shapes count as triangles, not quads.
    EXPECT_EQ(int(r.getLastFrameStats().quads), c.expectedQuads) << c.name;
}

TEST(Batching, CountingBackendTable) {
    std::unique_ptr<Renderer> r = createCountingRenderer();
    for (const BatchCase& c : kCases)
        runCase(*r, c);
}

class GLBatching : public GLFixture {};

TEST_F(GLBatching, GLBackendCountsTheSame) {
    for (const BatchCase& c : kCases)
        runCase(*renderer(), c);
}

TEST(Batching, CountersAreBoundedByTheBatchLimit) {
    std::unique_ptr<Renderer> r = createCountingRenderer();
    RefPtr<Texture> t = solidTexture(2, 2, 1, 2, 3);
    std::vector<Quad> quads(20000);
    r->beginFrame();
    r->addQuads(t, BlendFunc::NORMAL, quads.data(), quads.size());
    r->endFrame();
    const RenderStats& s = r->getLastFrameStats();
    EXPECT_EQ(s.quads, 20000u);
    EXPECT_EQ(s.vertices, 80000u);
    EXPECT_EQ(s.triangles, 40000u);
    // 65535 vertices per batch hold 16383 quads: two draw calls.
    EXPECT_EQ(s.drawCalls, 2u);
    EXPECT_EQ(r->getFrameCount(), 1u);
}

TEST(Batching, TrianglesJoinQuadsOfTheSameStateAndBadMeshesAreDropped) {
    std::unique_ptr<Renderer> r = createCountingRenderer();
    RefPtr<Texture> t = solidTexture(2, 2, 9, 9, 9);
    const Vertex v[4] = {};
    const uint16_t good[6] = {0, 1, 2, 2, 1, 3};
    const uint16_t bad[3] = {0, 1, 4};
    r->beginFrame();
    r->addQuad(t, BlendFunc::NORMAL, Quad{});
    r->addTriangles(t, BlendFunc::NORMAL, v, 4, good, 6);
    r->addTriangles(t, BlendFunc::NORMAL, v, 4, bad, 3);  // index 4 of 4 vertices
    r->addTriangles(t, BlendFunc::NORMAL, v, 4, good, 2); // not even one triangle
    r->endFrame();
    const RenderStats& s = r->getLastFrameStats();
    EXPECT_EQ(s.drawCalls, 1u);
    EXPECT_EQ(s.quads, 1u);
    EXPECT_EQ(s.triangles, 4u);
    EXPECT_EQ(s.vertices, 8u);
}

TEST(Batching, HeadlessDirectorFramesAreCounted) {
    Director* d = Director::getInstance();
    d->reset();
    d->setFrameSize(360, 640);
    d->setDesignResolutionSize(360, 640, ResolutionPolicy::NoBorder);
    std::unique_ptr<Renderer> r = createCountingRenderer();
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Texture> t = solidTexture(4, 4, 255, 255, 255);
    for (int i = 0; i < 30; ++i)
        scene->addChild(Sprite::createWithTexture(t));
    RefPtr<Label> l = Label::createWithTTF("score 120", testFont(), 20);
    ASSERT_NE(l, nullptr);
    scene->addChild(l);
    d->runWithScene(scene);
    for (int f = 0; f < 3; ++f) {
        stepFrames(1);
        drawFrame(*r);
    }
    EXPECT_EQ(r->getFrameCount(), 3u);
    EXPECT_EQ(r->getLastFrameStats().drawCalls, 1u);   // the label's atlas joins the sprites
    EXPECT_EQ(r->getLastFrameStats().quads, 30u + 8u); // "score 120" has 8 inked glyphs
    d->reset();
}

TEST(Batching, LabelLayoutIsCheapToRespace) {
    // Letter spacing changes relayout but never add glyphs to the atlas.
    RefPtr<Label> l = Label::createWithTTF("LEVEL 3", testFont(), 32);
    ASSERT_NE(l, nullptr);
    const Size before = l->getContentSize();
    const size_t glyphs = l->getGlyphCount();
    EXPECT_EQ(glyphs, 6u);
    for (int i = 300; i >= 0; i -= 10)
        l->setLetterSpacing(float(i));
    EXPECT_EQ(l->getGlyphCount(), glyphs);
    EXPECT_FLOAT_EQ(l->getContentSize().width, before.width);
    l->setLetterSpacing(10);
    // Six gaps between seven characters.
    EXPECT_NEAR(l->getContentSize().width - before.width, 60, 0.01);
}

TEST(Batching, LabelMeasuresAtContentScale) {
    Director* d = Director::getInstance();
    d->setContentScaleFactor(1.0f);
    RefPtr<Label> a = Label::createWithTTF("Wide text", testFont(), 20);
    d->setContentScaleFactor(2.4f);
    RefPtr<Label> b = Label::createWithTTF("Wide text", testFont(), 20);
    d->setContentScaleFactor(1.0f);
    ASSERT_TRUE(a && b);
    // Same size in points (within hinting), rasterised at different resolutions.
    EXPECT_NEAR(a->getContentSize().width, b->getContentSize().width, 2.0);
    EXPECT_NEAR(a->getContentSize().height, b->getContentSize().height, 1.5);
}

TEST(Batching, MissingFontGivesNull) {
    EXPECT_EQ(Label::createWithTTF("x", "/no/such/font.ttf", 12), nullptr);
}

} // namespace
