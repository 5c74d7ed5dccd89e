// KivToast: the label and its one action sequence.
#include "ui/KivToast.h"

#include "platform/KivHost.h"
#include "render/Label.h"
#include "scene/Action.h"
#include "scene/Node.h"

namespace Kiv::UI {
namespace {
constexpr const char* kFont = "fonts/TitilliumWeb-SemiBold.ttf";
constexpr float kSizePt = 22.0f;
constexpr float kRisePt = 14.0f;
constexpr float kInSec = 0.15f, kOutSec = 0.35f;
constexpr int kZ = 10000;                     // above every button of the screen
const orb::Color4B kNeon(120, 240, 255, 255); // the settings' values and focus frame colour
} // namespace

orb::Label* showToast(orb::Node* parent, const std::string& text, orb::Vec2 at) {
    if (parent == nullptr) return nullptr;
    // This runs before the new label is made, so at most one child made here carries the tag; if
    // the font then fails to load, the old toast is gone all the same.
    if (orb::Node* old = parent->getChildByTag(kToastTag)) old->removeFromParent();
    auto label = orb::Label::createWithTTF(text, kFont, kSizePt);
    if (!label) return nullptr; // the engine has logged why
    label->setTextColor(kNeon);
    label->setPosition(at);
    // Starts transparent, so the first fadeTo has something to fade in from.
    label->setOpacity(0);
    parent->addChild(label.get(), kZ, kToastTag);
    // Runs beside the fade sequence: 0.15 + 1.6 × 0.3 = 0.63 s of rising, then the label stays at
    // its height.
    label->runAction(orb::moveBy(kInSec + kToastSec * 0.3f, orb::Vec2(0, kRisePt)).get());
    // The hold is what the fades leave, 1.6 - 0.15 - 0.35 = 1.1 s, so kToastSec must stay above
    // 0.5.
    label->runAction(
        orb::sequence({orb::fadeTo(kInSec, 255), orb::delayTime(kToastSec - kInSec - kOutSec),
                       orb::fadeTo(kOutSec, 0), orb::removeSelf()})
            .get());
    return label.get();
}

void shareWithToast(const std::string& text, orb::Node* parent, orb::Vec2 at) {
    KivHost& host = KivHost::get();
    host.callShare(text);
    const std::string notice = host.shareNotice();
    // The share has already been called by now, so a null label only loses the notice.
    if (!notice.empty()) showToast(parent, notice, at);
}

} // namespace Kiv::UI
