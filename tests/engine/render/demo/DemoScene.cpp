// The render demo scene (see DemoScene.h).
#include "DemoScene.h"

#include "render/DrawNode.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Action.h"
#include "scene/Director.h"

#include <cmath>
#include <filesystem>
#include <vector>

using namespace orb;

namespace orbdemo {

namespace {

// A soft white disc, `size` pixels across, cached under a fixed key.
Texture* softCircle(int size) {
    // The size is part of the key, so the 64 and 32 pixel discs are separate cache entries.
    const std::string key = "demo/soft_circle_" + std::to_string(size);
    // The ring asks for the same disc 48 times; after the first call the pixels are not computed
    // again.
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    const float r = float(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance is measured from the pixel's centre, in units of the radius. For size 32,
            // pixel (16, 16) lies 0.707 pixels from the middle, so d is about 0.044 and the alpha
            // becomes 232.
            const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
            // The corners lie beyond the radius, where the squared falloff would start to rise
            // again, so they are cut to zero.
            const float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255);
        }
    }
    RefPtr<Texture> t = Texture::createWithPixels(size, size, px.data());
    return TextureCache::getInstance()->addTexture(key, t);
}

// A 2×1 strip atlas stored turned: 4 wide, 8 high; top half orange, bottom half teal.
Texture* turnedAtlas() {
    const std::string key = "demo/turned_atlas";
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    std::vector<uint8_t> px(4 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = &px[(size_t(y) * 4 + size_t(x)) * 4];
            const bool top = y < 4;
            p[0] = top ? 255 : 0;
            p[1] = top ? 140 : 200;
            p[2] = top ? 0 : 180;
            p[3] = 255;
        }
    }
    RefPtr<Texture> t = Texture::createWithPixels(4, 8, px.data());
    // Keeps the edge between the two colours hard when the sprite is enlarged eight times.
    t->setAliasTexParameters();
    return TextureCache::getInstance()->addTexture(key, t);
}

} // namespace

std::string demoFont() {
    const std::string game = std::string(ORB_TEST_ASSETS) + "/fonts/TitilliumWeb-SemiBold.ttf";
    // Only the first path is tested. The fallback is returned unchecked, so callers must cope with
    // a label that cannot be created.
    if (std::filesystem::exists(game)) return game;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Reads the visible area once and places everything from it, so a later change of design size does
// not move the nodes. The z values 0 to 6 stack the parts from the sky up to the labels.
RefPtr<Scene> createRenderDemoScene() {
    Director* d = Director::getInstance();
    const Vec2 o = d->getVisibleOrigin();
    const Size v = d->getVisibleSize();
    const Vec2 centre = o + Vec2{v.width * 0.5f, v.height * 0.5f};
    RefPtr<Scene> scene = Scene::create();

    RefPtr<LayerGradient> sky = LayerGradient::create({5, 15, 45, 255}, {10, 15, 22, 255});
    // The second tint returns to the gradient's first colour, so the three-second cycle repeats
    // without a jump.
    sky->runAction(repeatForever(sequence({tintTo(1.5, {2, 120, 110}), tintTo(1.5, {5, 15, 45})})));
    scene->addChild(sky, 0);

    // A white stripe, and inverting sprites crossing it.
    scene->addChild(LayerColor::create({235, 235, 235, 255}, v.width, 60), 1);
    // Relies on the stripe being the last child: it was just added, and its z of 1 is above the
    // sky's 0. Adding another node in between would move the wrong one.
    scene->getChildren().back()->setPosition(o + Vec2{0, v.height * 0.18f});
    for (int i = 0; i < 3; ++i) {
        RefPtr<Sprite> inv = Sprite::createWithTexture(softCircle(64));
        inv->setBlendFunc(BlendFunc{0x0307, 0x0301});
        // The sprites sit at 25, 50 and 75 percent of the width; the extra 30 is half the stripe's
        // height of 60.
        inv->setPosition(o + Vec2{v.width * (0.25f + 0.25f * float(i)), v.height * 0.18f + 30});
        inv->setScale(1.2f);
        // The two moves cancel out, so the sprite does not drift over many repeats.
        inv->runAction(repeatForever(sequence({moveBy(1.0, {40, 0}), moveBy(1.0, {-40, 0})})));
        scene->addChild(inv, 2);
    }

    // A ring of 48 additive glows, turning.
    RefPtr<Node> ring = Node::create();
    ring->setPosition(centre + Vec2{0, 40});
    for (int i = 0; i < 48; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(softCircle(32));
        // Neighbours are 7.5 degrees apart; index 12, for example, is at 90 degrees, or about (0,
        // 110).
        const float a = 2 * kPi * float(i) / 48.0f;
        s->setPosition(Vec2{std::cos(a), std::sin(a)} * 110.0f);
        // Sine and cosine stay within -1 to 1, so the sums stay within 1 to 255 and fit a byte.
        s->setColor({uint8_t(128 + 127 * std::cos(a)), uint8_t(128 + 127 * std::sin(a)), 255});
        s->setBlendFunc(BlendFunc::ADDITIVE);
        ring->addChild(s);
    }
    // Turning the parent carries all the glows with one action; a full turn each time makes the
    // repeat seamless.
    ring->runAction(repeatForever(rotateBy(6.0, 360)));
    scene->addChild(ring, 3);

    // Vector rings with semi-transparent borders, and a solid bar.
    RefPtr<DrawNode> draw = DrawNode::create(2);
    for (int k = 0; k < 5; ++k) {
        std::vector<Vec2> pts;
        const float r = 30.0f + 14.0f * float(k);
        for (int i = 0; i < 40; ++i) {
            const float a = 2 * kPi * float(i) / 40.0f;
            pts.push_back(Vec2{std::cos(a), std::sin(a)} * r);
        }
        // The fill is fully transparent, so only the border shows. From k = 0 to 4 the radius
        // grows from 30 to 86, the border width from 3 to 7 and its alpha from 0.35 to 0.75.
        draw->drawPolygon(pts, Color4F{0, 0, 0, 0}, 3.0f + float(k),
                          Color4F{1.0f, 0.3f + 0.14f * float(k), 0.2f, 0.35f + 0.1f * float(k)});
    }
    draw->drawSolidRect({-60, -130}, {60, -120}, Color4F{0.2f, 1, 0.4f, 0.8f});
    draw->setPosition(centre + Vec2{0, 40});
    scene->addChild(draw, 4);

    // A region stored turned in its atlas, shown upright and big.
    RefPtr<Sprite> turned = Sprite::createWithTexture(turnedAtlas(), Rect(0, 0, 8, 4), true);
    turned->setScale(8);
    turned->setPosition(o + Vec2{v.width * 0.8f, v.height * 0.08f});
    scene->addChild(turned, 5);

    // Labels: a title whose spacing breathes, a score line, and a glitchy additive copy.
    const std::string font = demoFont();
    RefPtr<Label> title = Label::createWithTTF("ORB RENDER", font, 30);
    RefPtr<Label> ghost = Label::createWithTTF("ORB RENDER", font, 30);
    // Without a usable font the scene is still built, just without these labels.
    if (title && ghost) {
        title->setTextColor({255, 240, 235, 255});
        title->setPosition(o + Vec2{v.width * 0.5f, v.height * 0.88f});
        ghost->setColor({255, 0, 100});
        ghost->setBlendFunc(BlendFunc::ADDITIVE);
        ghost->setOpacity(140);
        ghost->setPosition(title->getPosition() + Vec2{3, -2});
        // The lambda holds plain pointers because counted references would keep both labels alive
        // for as long as the endless action exists. The ghost must therefore live as long as the
        // title's action runs.
        Label* t = title.get();
        Label* g = ghost.get();
        auto spacing = [t, g](float s) {
            t->setLetterSpacing(s);
            g->setLetterSpacing(s);
        };
        // One action drives both labels, which keeps their spacing in step; it goes from 0 to 8
        // and back in 2.4 seconds.
        title->runAction(
            repeatForever(sequence({eased(valueTween(1.2, 0, 8, spacing), Ease::SineInOut),
                                    eased(valueTween(1.2, 8, 0, spacing), Ease::SineInOut)})));
        scene->addChild(title, 6);
        scene->addChild(ghost, 6);
    }
    RefPtr<Label> score = Label::createWithTTF("HIGHSCORE 1234", font, 18, TextHAlignment::Right);
    if (score) {
        // Anchored at its right edge, the label grows leftwards when stretched or given longer
        // text, keeping the 12 unit margin.
        score->setAnchorPoint({1, 0.5f});
        score->setPosition(o + Vec2{v.width - 12, v.height - 16});
        score->setScaleX(1.3f);
        scene->addChild(score, 6);
    }
    return scene;
}

} // namespace orbdemo
