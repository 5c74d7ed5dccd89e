// MenuFocus: drives menu items without a pointer. The arrow keys move a visible focus between
// the enabled, visible items it was given (from one menu or several), Enter or Space presses the
// focused one as a tap would (selected, unselected, activate).
//
// The order is reading order, worked out from where the items are on screen each time: rows
// from the top (items whose centres lie within half the smaller one's height share a row), left
// to right in a row; Right and Down go to the next item, Left and Up to the previous, wrapping.
// Keys it uses stop there, presses and their releases (nothing behind the menu hears them);
// others pass on. Only a fresh press acts: a key already down when the focus appeared (entered
// the scene or was shown) does nothing here until it has been let go, so the arrows a player
// still holds from play never move a panel's focus. Its listener
// is tied to this node, so it hears nothing while the node is paused, hidden or off the scene.
// The focus frame, a glowing rounded outline drawn additively by a child DrawNode around the
// focused item's bounds, shows only while the player is on the keys (EventDispatcher::
// isUsingKeys): a player who only clicks or touches never sees it. Items are held
// strongly (removing one from its menu is safe; it is skipped while off the scene). Main thread.
#pragma once

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "scene/Node.h"
#include "ui/MenuItem.h"

#include <vector>

namespace orb {

class DrawNode;

class MenuFocus : public Node {
public:
    // An empty focus (no items, nothing focused). Never null.
    static RefPtr<MenuFocus> create();
    MenuFocus();
    ~MenuFocus() override;
    bool init() override;

    // The items to move between (any order: reading order is worked out on screen).
    void setItems(const std::vector<MenuItem*>& items);
    // Focuses `item` (one of the items; null clears the focus).
    void setFocused(MenuItem* item);
    MenuItem* getFocused() const { return focused_.get(); }
    // The enabled, visible items in the order the arrows visit them.
    std::vector<MenuItem*> orderedItems() const;

    // Moves the focus one step (+1 next, -1 previous); with nothing focused, focuses the first.
    void move(int step);
    // Presses the focused item as a tap would; false with nothing (usable) focused.
    bool press();

    // Colour of the focus frame's glow and line.
    void setFrameColor(const Color4F& color) { frameColor_ = color; }
    // The frame around the focused item, in this node's space (empty with no focus).
    Rect getFrameRect() const;
    // Whether the frame is drawn now (something focused, and the player on the keys).
    bool isFrameShown() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    bool usable(const MenuItem* item) const;
    // Every key down now is not fresh here.
    void noteHeldKeys();
    void redraw();

    std::vector<RefPtr<MenuItem>> items_;
    RefPtr<MenuItem> focused_;
    RefPtr<EventListenerKeyboard> listener_;
    std::vector<KeyCode> held_;  // pressed here, not yet released
    std::vector<KeyCode> stale_; // down since before the focus showed, not yet let go
    std::vector<EventDispatcher::HeldInput> heldScratch_;
    bool shown_ = false;                           // visible at the last update
    DrawNode* frame_ = nullptr;                    // child
    Color4F frameColor_{0.25f, 0.95f, 1.0f, 0.9f}; // the neon cyan of the menus
    std::vector<Vec2> outline_;                    // scratch: the rounded rectangle's points
};

} // namespace orb
