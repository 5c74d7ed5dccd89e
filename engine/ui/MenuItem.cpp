// MenuItem and MenuItemSprite: state flags, hit area and image switching. See MenuItem.h.
#include "ui/MenuItem.h"

namespace orb {

// An item is two flags, enabled_ and selected_, plus a callback that activate() runs. The sprite
// variant adds pictures: its overrides let the base class change the flag first, then
// updateImagesVisibility picks one image from both flags. The image setters go through
// replaceImage, which swaps the child node and repeats that choice, so the picture follows the
// state whichever of the two changed.
RefPtr<MenuItem> MenuItem::create(Callback callback) {
    return createWithInit<MenuItem>(std::move(callback));
}

MenuItem::MenuItem() = default;
MenuItem::~MenuItem() = default;

bool MenuItem::init() { return init(Callback{}); }

bool MenuItem::init(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(callback);
    return true;
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // Keep the item alive even if its action removes it from the tree.
    RefPtr<MenuItem> keep(this);
    // Running a copy lets the action call setCallback on this item without destroying the function
    // being executed.
    auto cb = callback_;
    cb(this);
}

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // In the item's own space the hit area is a plain upright rectangle from (0,0), whatever the
    // item's rotation or scale.
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(p);
}

// --- MenuItemSprite ------------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                              Callback callback) {
    return createWithInit<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite::MenuItemSprite() = default;
MenuItemSprite::~MenuItemSprite() = default;

bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!normal) return false;
    if (!MenuItem::init(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    // Without this return, setting the current image again would add it and then remove it as the
    // old one.
    if (slot == image) return;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, zOrder);
    }
    if (slot) removeChild(slot, true);
    // slot refers to the member itself, so it must be updated before the visibility pass reads the
    // three pointers.
    slot = image;
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, 0);
    // Clearing the normal image leaves the content size, and with it the hit area, as it was.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, 0); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabled_, image, 0); }

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Normal is the fallback. An item disabled while held still has selected_ true, yet shows its
    // disabled image, or normal if it has none.
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Node* img : {normal_, selectedImage_, disabled_})
        if (img) img->setVisible(img == shown);
}

} // namespace orb
