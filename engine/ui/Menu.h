// Menu: a container that routes touches to its MenuItem children, one touch at a time.
//
// While it is running, visible (with every ancestor) and enabled, a touch that begins on an
// enabled, visible item is claimed and swallowed (no listener behind the menu sees it), and the
// item is `selected()`. Sliding off unselects it; sliding onto another item selects that one.
// Lifting the finger on the held item unselects it and then calls `activate()`; a cancel only
// unselects. Touches beginning off every item, or while another touch is held, pass through.
// Items are hit-tested front to back (highest z first). The menu holds the tracked item with a
// strong reference, so removing it mid-touch is safe. The listener lives from onEnter to onExit
// on the Director's dispatcher. Main thread only.
#pragma once

#include "base/Ref.h"
#include "scene/Event.h"
#include "scene/Node.h"
#include "ui/MenuItem.h"

#include <vector>

namespace orb {

class Menu : public Node {
public:
    // An empty menu at (0,0), anchor (0,0). Never null.
    static RefPtr<Menu> create();
    // A menu holding `items` as children, in that order.
    static RefPtr<Menu> createWithItems(const std::vector<MenuItem*>& items);
    Menu();
    ~Menu() override;
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item) { addChild(item); }
    // A disabled menu claims no touch (a touch already held still ends normally).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // The item under the held touch, or null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    // True while a touch is held by this menu.
    bool isTrackingTouch() const { return tracking_; }

    void onEnter() override;
    void onExit() override;

protected:
    // The front-most enabled, visible item under `worldPoint`, or null.
    virtual MenuItem* itemForTouch(const Vec2& worldPoint) const;
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

private:
    bool visibleInTree() const;

    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItem> selectedItem_;
    bool tracking_ = false;
    int trackingId_ = 0;
    bool enabled_ = true;
};

} // namespace orb
