// Sprite: one textured quad, whole texture or atlas region (optionally stored rotated).
//
// Texture coordinates are recomputed at draw time from the rect (a handful of divisions), which
// keeps setters trivial and the texture swappable without stale state.
#include "render/Sprite.h"

#include "render/Renderer.h"

#include <utility>

namespace orb {

namespace {

inline Color4B premultiplied(const Color3B& c, uint8_t opacity) {
    const unsigned o = opacity;
    return {uint8_t(c.r * o / 255), uint8_t(c.g * o / 255), uint8_t(c.b * o / 255), opacity};
}

} // namespace

RefPtr<Sprite> Sprite::create() { return createWithInit<Sprite>(); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    return t ? createWithTexture(t) : nullptr;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect, bool rotated) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    return t ? createWithTexture(t, rect, rotated) : nullptr;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2{}, texture->getContentSize()), false);
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    RefPtr<Sprite> s = makeRef<Sprite>();
    if (!s->initWithTexture(texture, rect, rotated)) return nullptr;
    return s;
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    texture_ = texture;
    setTextureRect(rect, rotated);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    if (texture) setTextureRect(Rect(Vec2{}, texture->getContentSize()), false);
}

bool Sprite::setTexture(const std::string& file) {
    Texture* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    return true;
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    rect_ = rect;
    rotated_ = rotated;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const Affine& transform) {
    if (!texture_ || !renderer) return;
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    const float x = rect_.origin.x, y = rect_.origin.y;
    const float w = rect_.size.width, h = rect_.size.height;
    // Texture coordinates of the display corners.
    Vec2 tl, bl, tr, br;
    if (!rotated_) {
        const float u0 = x / tw, u1 = (x + w) / tw, v0 = y / th, v1 = (y + h) / th;
        tl = {u0, v0};
        bl = {u0, v1};
        tr = {u1, v0};
        br = {u1, v1};
    } else {
        // Stored turned 90° clockwise: the block is h wide and w high; display top-left sits at
        // the block's top-right, display bottom-left at its top-left.
        const float s0 = x / tw, s1 = (x + h) / tw, t0 = y / th, t1 = (y + w) / th;
        tl = {s1, t0};
        tr = {s1, t1};
        bl = {s0, t0};
        br = {s0, t1};
    }
    if (flipX_) {
        std::swap(tl, tr);
        std::swap(bl, br);
    }
    if (flipY_) {
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    const Size& cs = contentSize_;
    const Color4B c = premultiplied(visitColor(), visitOpacity());
    Quad* q = renderer->allocQuads(texture_.get(), blend_, 1);
    if (!q) return;
    q->tl = {transform.apply({0, cs.height}), c, tl};
    q->bl = {transform.apply({0, 0}), c, bl};
    q->tr = {transform.apply({cs.width, cs.height}), c, tr};
    q->br = {transform.apply({cs.width, 0}), c, br};
}

} // namespace orb
