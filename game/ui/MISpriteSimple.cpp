// Kiv::UI::MISpriteSimple: the one-item menu, the image and the press animations.
#include "ui/MISpriteSimple.h"

#include "render/Sprite.h"
#include "scene/Action.h"
#include "ui/Menu.h"

#include <utility>

namespace Kiv::UI {

namespace {
// Builds a button as nested nodes: the MISpriteSimple holds a menu, the menu holds one MISprite
// item, and the item shows the image. init hands the press and release animations to the item as
// hooks, and both run through runAlone on that same item, so a release cuts short a press still in
// progress.
orb::RefPtr<orb::Sprite> imageOf(orb::Texture* texture) {
    return texture ? orb::Sprite::createWithTexture(texture) : orb::Sprite::create();
}

// Each animation starts from wherever the previous one left the item.
void runAlone(orb::Node* item, orb::ActionPtr action) {
    // The delayed action is unaffected, because MISprite runs it on its activationNode child and
    // not on the item itself.
    item->stopAllActions();
    item->runAction(action.get());
}
} // namespace

orb::RefPtr<MISpriteSimple> MISpriteSimple::create(orb::Texture* texture,
                                                   orb::MenuItem::Callback action, bool animated) {
    return orb::createWithInit<MISpriteSimple>(texture, std::move(action), animated);
}

MISpriteSimple::MISpriteSimple() = default;
MISpriteSimple::~MISpriteSimple() = default;

bool MISpriteSimple::init(orb::Texture* texture, orb::MenuItem::Callback action, bool animated) {
    if (!orb::Node::init()) return false;
    setCascadeOpacityEnabled(true);

    MISprite::Hook onPress, onRelease;
    if (animated) {
        onPress = [](orb::Node* n) { pressAnimation(n, kPressSec); };
        onRelease = [](orb::Node* n) { releaseAnimation(n, kPressSec); };
    } else {
        // Unanimated buttons still click and still wait 0.36 × 1.3 = 0.468 s, since MISprite does
        // both itself.
        onPress = [](orb::Node*) {};
        onRelease = [](orb::Node*) {};
    }
    auto normal = imageOf(texture);
    auto it = MISprite::create(normal.get(), nullptr, nullptr, std::move(action), kPressSec,
                               std::move(onPress), std::move(onRelease));
    if (!it) return false;
    item = it.get();
    item->setCascadeOpacityEnabled(true);
    item->setPosition(0, 0);

    auto m = orb::Menu::createWithItems({item});
    menu = m.get();
    menu->setPosition(0, 0);
    menu->setAnchorPoint(orb::Vec2(0, 0));
    menu->setCascadeOpacityEnabled(true);
    addChild(menu);
    return true;
}

void MISpriteSimple::setTexture(orb::Texture* texture) {
    auto normal = imageOf(texture);
    // MISprite::init set this on the first image only, so each replacement needs it again to fade
    // with the button.
    normal->setCascadeOpacityEnabled(true);
    item->setNormalImage(normal.get());
}

void MISpriteSimple::pressAnimation(orb::Node* item, float t) {
    // The shares add up to t: 0.18, 0.108 and 0.072 s for 0.36. The item then rests at 1.1 until
    // released.
    runAlone(item, orb::sequence({orb::scaleTo(t * 0.5, 1.2f, 0.7f),
                                  orb::scaleTo(t * 0.3, 0.8f, 1.2f), orb::scaleTo(t * 0.2, 1.1f)}));
}

void MISpriteSimple::releaseAnimation(orb::Node* item, float t) {
    runAlone(item, orb::sequence({orb::scaleTo(t * 0.5, 0.7f, 1.2f),
                                  orb::scaleTo(t * 0.3, 1.2f, 0.9f), orb::scaleTo(t * 0.2, 1.0f)}));
}

} // namespace Kiv::UI
