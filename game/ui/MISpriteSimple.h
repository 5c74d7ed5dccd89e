// Kiv::UI::MISpriteSimple: a button of the menus and of the end panel: one texture that
// squashes and stretches while pressed (when animated), clicks, and fires its action 0.468 s
// after release (0.36 s press time × 1.3).
//
// The button node holds a one-item menu (the touch routing) holding `item`; the owner scales
// and positions the button node, and the press animations scale the item inside it. Everything
// is owned through the tree. A null texture gives an empty image that no touch can hit.
// Scaled game time; main thread only.
#pragma once

#include "scene/Node.h"
#include "ui/MISprite.h"

namespace orb {
class Menu;
class Texture;
} // namespace orb

namespace Kiv::UI {

class MISpriteSimple : public orb::Node {
public:
    // Length of the press animation; the action fires kPressSec × 1.3 after release.
    static constexpr float kPressSec = 0.36f;

    // A button showing `texture` that calls `action` with the item; null if init fails.
    static orb::RefPtr<MISpriteSimple> create(orb::Texture* texture, orb::MenuItem::Callback action,
                                              bool animated);
    MISpriteSimple();
    ~MISpriteSimple() override;
    bool init(orb::Texture* texture, orb::MenuItem::Callback action, bool animated);

    // Replaces the item's normal image with a new sprite of `texture`.
    void setTexture(orb::Texture* texture);

    // Squash and stretch on press: (1.2, 0.7), (0.8, 1.2), then 1.1 over t × 0.5, 0.3, 0.2.
    static void pressAnimation(orb::Node* item, float t);
    // Back on release: (0.7, 1.2), (1.2, 0.9), then 1.0 over t × 0.5, 0.3, 0.2.
    static void releaseAnimation(orb::Node* item, float t);

    MISprite* item = nullptr;
    orb::Menu* menu = nullptr;
};

} // namespace Kiv::UI
