// Kiv::UI::MISprite: the menu item under every button of the game: the engine's sprite item
// (normal, selected and disabled images, an action) with a click sound, two animation hooks
// and an action that fires a little after release, so the press animation is seen.
//
// The menu container drives it: selected() when a touch begins on it, unselected() when the
// touch ends or slides off, activate() when it ends on it. The delayed call runs on a child
// node (`activationNode`), so pausing or removing the item cancels it. It owns its images and
// that node through the tree; the hooks are plain callables. Scaled game time; main thread only.
#pragma once

#include "ui/MenuItem.h"

#include <functional>

namespace Kiv::UI {

class MISprite : public orb::MenuItemSprite {
public:
    // Receives the item itself on press and on release.
    using Hook = std::function<void(orb::Node* item)>;

    // The action fires `duration` × 1.3 s after activation; `normal` is required (null: null),
    // `selected` and `disabled` may be null.
    static orb::RefPtr<MISprite> create(orb::Node* normal, orb::Node* selected, orb::Node* disabled,
                                        Callback action, float duration, Hook onSelected,
                                        Hook onUnselected);
    MISprite();
    ~MISprite() override;
    // Cascading opacity, the three images, the action, the hooks and the delay; false only
    // without a normal image.
    bool init(orb::Node* normal, orb::Node* selected, orb::Node* disabled, Callback action,
              float duration, Hook onSelected, Hook onUnselected);

    // Restarts the wait and fires the action once it ends (enabled items with an action only).
    void activate() override;
    // Shows the selected image (or the normal one), clicks, calls onSelected.
    void selected() override;
    // Shows the normal image, calls onUnselected.
    void unselected() override;

    Hook onSelected;
    Hook onUnselected;
    float activationDelay = 0;           // seconds between activate() and the action
    orb::Node* activationNode = nullptr; // child that runs the delayed action
};

} // namespace Kiv::UI
