// MenuItem: a touchable node a Menu drives; MenuItemSprite: one with normal, selected and
// disabled images.
//
// The Menu decides which item a touch is on and calls `selected()` when the touch begins on it,
// `unselected()` when the touch ends or slides off, and `activate()` when it ends on it; all three
// are virtual so a game button can add sounds, animations or a delayed action. An item's hit area
// is its content rectangle in its own space, so scaling or rotating the item moves the area with
// it. Images are ordinary child nodes (any node kind: sprites, labels, layers), owned as children
// and replaceable at any time; the item's content size follows the normal image. Callbacks run on
// the main thread inside touch dispatch; an item may remove itself or its menu from one.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"
#include "scene/Node.h"

#include <functional>

namespace orb {

class MenuItem : public Node {
public:
    // The action: receives the item that fired.
    using Callback = std::function<void(MenuItem* sender)>;

    // An item with no image (content size 0 until set). Never null.
    static RefPtr<MenuItem> create(Callback callback = {});
    MenuItem();
    ~MenuItem() override;
    bool init() override;
    bool init(Callback callback);

    // Marks the item as held by a touch.
    virtual void selected();
    // Marks it as no longer held.
    virtual void unselected();
    // Fires the action with this item as sender, when enabled and an action is set.
    virtual void activate();

    // A disabled item ignores touches and never fires; its look is its subclass's business.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getCallback() const { return callback_; }

    // True when `worldPoint` (design space) lies inside the item's content rectangle.
    virtual bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    bool enabled_ = true;
    bool selected_ = false;
    Callback callback_;
};

class MenuItemSprite : public MenuItem {
public:
    // `normal` is required (null: create returns null); `selected` and `disabled` may be null.
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled,
                                         Callback callback = {});
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback callback = {});
    MenuItemSprite();
    ~MenuItemSprite() override;
    bool init(Node* normal, Node* selected, Node* disabled, Callback callback);

    // Each setter removes the previous image (if any) and adopts the new one as a child at the
    // item's origin with anchor (0,0); null removes the image. The normal image sets the
    // content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    // Show the image for the new state: selected (or normal when there is none) while held,
    // disabled (or normal) while disabled, normal otherwise.
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image, int zOrder);

    Node* normal_ = nullptr; // children, owned through the tree
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

} // namespace orb
