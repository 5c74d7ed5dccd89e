// Kiv::UI::MISprite: image swaps, the click, the hooks and the delayed activation.
//
// The delayed action is a tagless sequence on `activationNode`; stopping that node's actions
// before each run is what makes a second press within the delay restart the wait instead of
// firing twice.
#include "ui/MISprite.h"

#include "data/KivGameSounds.h"

#include "scene/Action.h"

#include <utility>

namespace Kiv::UI {

namespace {
constexpr float kDelayFactor = 1.3f; // the action waits this many press-animation lengths
}

orb::RefPtr<MISprite> MISprite::create(orb::Node* normal, orb::Node* selected, orb::Node* disabled,
                                       Callback action, float duration, Hook onSelected,
                                       Hook onUnselected) {
    return orb::createWithInit<MISprite>(normal, selected, disabled, std::move(action), duration,
                                         std::move(onSelected), std::move(onUnselected));
}

MISprite::MISprite() = default;
MISprite::~MISprite() = default;

bool MISprite::init(orb::Node* normal, orb::Node* selected, orb::Node* disabled, Callback action,
                    float duration, Hook onSelectedHook, Hook onUnselectedHook) {
    if (!normal) return false;
    setCascadeOpacityEnabled(true);
    normal->setCascadeOpacityEnabled(true);
    if (!orb::MenuItemSprite::init(normal, selected, disabled, std::move(action))) return false;
    onSelected = std::move(onSelectedHook);
    onUnselected = std::move(onUnselectedHook);
    activationDelay = duration * kDelayFactor;
    auto node = orb::Node::create();
    activationNode = node.get();
    addChild(activationNode);
    return true;
}

void MISprite::activate() {
    if (!isEnabled() || !getCallback()) return;
    activationNode->stopAllActions();
    activationNode->runAction(orb::sequence({orb::delayTime(activationDelay), orb::callFunc([this] {
                                                 // The action may replace the scene: keep the
                                                 // item alive until it returns.
                                                 orb::RefPtr<MISprite> keep(this);
                                                 auto action = getCallback();
                                                 if (action) action(this);
                                             })}));
}

void MISprite::selected() {
    orb::MenuItemSprite::selected(); // marks it held and swaps to the selected image
    if (orb::Node* normal = getNormalImage()) {
        if (orb::Node* disabled = getDisabledImage()) disabled->setVisible(false);
        if (orb::Node* sel = getSelectedImage()) {
            normal->setVisible(false);
            sel->setVisible(true);
        } else {
            normal->setVisible(true);
        }
    }
    KivGameSounds::getInstance()->play("click");
    if (onSelected) onSelected(this);
}

void MISprite::unselected() {
    orb::MenuItemSprite::unselected();
    if (orb::Node* normal = getNormalImage()) {
        normal->setVisible(true);
        if (orb::Node* sel = getSelectedImage()) sel->setVisible(false);
        if (orb::Node* disabled = getDisabledImage()) disabled->setVisible(false);
    }
    if (onUnselected) onUnselected(this);
}

} // namespace Kiv::UI
