// Sprite: a node that draws one textured quad: a whole texture or a sub-rectangle of it,
// including atlas regions stored turned 90° clockwise (skeleton and sprite-sheet atlases).
//
// Rectangles are in texture pixels, origin top-left, y down. For a rotated region `rect` gives
// the top-left of the stored pixels and the *display* size (width × height as shown); the stored
// block in the atlas is rect.height wide and rect.width high, and the sprite turns it back.
// The content size is the display size unless set otherwise (the quad stretches to it). Colour
// and opacity come from the visit cascade; the vertex colour is premultiplied. The sprite holds a
// strong reference to its texture. Drawing allocates nothing. Main thread only.
#pragma once

#include "render/BlendFunc.h"
#include "render/Texture.h"
#include "scene/Node.h"

#include <string>

namespace orb {

class Sprite : public Node {
public:
    // An empty sprite (no texture, draws nothing until given one).
    static RefPtr<Sprite> create();
    // The whole image at `file` (through the TextureCache); null when it cannot be loaded.
    static RefPtr<Sprite> create(const std::string& file);
    // A sub-rectangle (pixels) of the image at `file`; null when it cannot be loaded.
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect, bool rotated = false);
    // The whole texture; null when `texture` is null.
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    // A sub-rectangle of `texture`; null when `texture` is null.
    static RefPtr<Sprite> createWithTexture(Texture* texture, const Rect& rect,
                                            bool rotated = false);

    Sprite();
    ~Sprite() override;
    bool init() override;
    // Returns false when `texture` is null.
    bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);

    // Shows the whole of `texture` (null: nothing) and resizes the content to it.
    void setTexture(Texture* texture);
    // Loads `file` through the cache and shows the whole of it; false when it cannot be loaded.
    bool setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // Shows a region of the current texture and sets the content size to the display size.
    void setTextureRect(const Rect& rect, bool rotated = false);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Mirrors the image inside the quad (the content box does not move).
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer* renderer, const Affine& transform) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::NORMAL;
};

} // namespace orb
