// LayerColor and LayerGradient: one untextured quad each over the content box.
#include "render/LayerColor.h"

#include "render/Renderer.h"
#include "scene/Director.h"

namespace orb {

namespace {

// Each channel is scaled by opacity / 255 with truncating integer division: 200 at opacity 128
// gives 25600 / 255 = 100. Opacity must stay within 0..255, or the narrowing casts wrap.
inline Color4B premultiplied(const Color3B& c, unsigned opacity) {
    return {uint8_t(c.r * opacity / 255), uint8_t(c.g * opacity / 255),
            uint8_t(c.b * opacity / 255), uint8_t(opacity)};
}

// Transforms the four corners one by one, so rotation and skew of the node carry through. Giving
// the upper pair one colour and the lower pair another makes interpolation across the quad produce
// the vertical gradient.
void emitBox(Renderer* r, const BlendFunc& blend, const Affine& t, const Size& s,
             const Color4B& top, const Color4B& bottom) {
    Quad* q = r->allocQuads(nullptr, blend, 1);
    // Without a quad the box is skipped for this draw.
    if (!q) return;
    q->tl = {t.apply({0, s.height}), top, {}};
    q->tr = {t.apply({s.width, s.height}), top, {}};
    q->bl = {t.apply({0, 0}), bottom, {}};
    q->br = {t.apply({s.width, 0}), bottom, {}};
}

} // namespace

RefPtr<LayerColor> LayerColor::create(const Color4B& color) {
    // The size is read once, at creation, and passed on as plain numbers.
    const Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

RefPtr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
    RefPtr<LayerColor> l = makeRef<LayerColor>();
    if (!l->initWithColor(color, width, height)) return nullptr;
    return l;
}

bool LayerColor::init() { return Layer::init(); }

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer) return;
    const Color4B c = premultiplied(visitColor(), visitOpacity());
    emitBox(renderer, blend_, transform, contentSize_, c, c);
}

RefPtr<LayerGradient> LayerGradient::create(const Color4B& start, const Color4B& end) {
    RefPtr<LayerGradient> l = makeRef<LayerGradient>();
    if (!l->initWithColor(start, end)) return nullptr;
    return l;
}

bool LayerGradient::init() { return Layer::init(); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    if (!Layer::init()) return false;
    setColor({start.r, start.g, start.b});
    // The start alpha is kept apart from the node's opacity, which stays free to fade both ends
    // together.
    startOpacity_ = start.a;
    endColor_ = {end.r, end.g, end.b};
    endOpacity_ = end.a;
    return true;
}

void LayerGradient::draw(Renderer* renderer, const Affine& transform) {
    if (!renderer) return;
    const unsigned o = visitOpacity();
    // The two opacities multiply: 128 with a displayed 128 gives 16384 / 255 = 64.
    const Color4B top = premultiplied(visitColor(), startOpacity_ * o / 255);
    // The end colour is not multiplied by the node colour, so a tint changes only the top.
    const Color4B bottom = premultiplied(endColor_, endOpacity_ * o / 255);
    emitBox(renderer, blend_, transform, contentSize_, top, bottom);
}

} // namespace orb
