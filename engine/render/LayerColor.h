// LayerColor (a solid rectangle) and LayerGradient (a vertical two-colour rectangle).
//
// Both draw one untextured quad covering their content size (default: the design size), in node
// space from (0,0). LayerColor takes its colour and alpha from the node's colour and opacity, so
// tint and fade actions act on it. LayerGradient's start colour (at the top) IS the node colour
// (tint actions act on it); its end colour (at the bottom) is set separately; each end has its own
// opacity, multiplied with the node's displayed opacity. Drawing allocates nothing.
#pragma once

#include "render/BlendFunc.h"
#include "scene/Scene.h"

namespace orb {

class LayerColor : public Layer {
public:
    // Full design size.
    static RefPtr<LayerColor> create(const Color4B& color);
    static RefPtr<LayerColor> create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const Affine& transform) override;

private:
    BlendFunc blend_ = BlendFunc::NORMAL;
};

class LayerGradient : public Layer {
public:
    // Full design size; `start` at the top, `end` at the bottom, alphas as the ends' opacities.
    static RefPtr<LayerGradient> create(const Color4B& start, const Color4B& end);
    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);

    // The start (top) colour: the node colour.
    void setStartColor(const Color3B& c) { setColor(c); }
    const Color3B& getStartColor() const { return getColor(); }
    void setEndColor(const Color3B& c) { endColor_ = c; }
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t o) { startOpacity_ = o; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t o) { endOpacity_ = o; }
    uint8_t getEndOpacity() const { return endOpacity_; }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const Affine& transform) override;

private:
    Color3B endColor_ = Color3B::BLACK;
    uint8_t startOpacity_ = 255, endOpacity_ = 255;
    BlendFunc blend_ = BlendFunc::NORMAL;
};

} // namespace orb
