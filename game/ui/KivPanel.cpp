// KivPanel: the backdrop, the modal input, the text buttons and the focus.
//
// Input order: the panel is drawn after everything behind it, so its listeners hear first. Its
// own keyboard listener sits on a child drawn after the focus (so it sees the keys first and
// may use left and right before the focus moves), and a second one on the panel itself, heard
// after its children, swallows every key press nobody used.
#include "ui/KivPanel.h"

#include "render/Label.h"
#include "render/LayerColor.h"
#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "ui/MISprite.h"
#include "ui/MISpriteSimple.h"
#include "ui/Menu.h"
#include "ui/MenuFocus.h"

namespace {
constexpr int kFocusZ = 10;
constexpr int kKeysZ = 11;
constexpr orb::Color4B kBackdrop(4, 6, 24, 225);
constexpr orb::Color4B kTitleColor(255, 240, 235, 255);
constexpr orb::Color4F kFrameColor{0.25f, 0.95f, 1.0f, 0.9f};
} // namespace

KivPanel::KivPanel() = default;
KivPanel::~KivPanel() = default;

bool KivPanel::init(const std::string& titleText) {
    if (!orb::Layer::init()) return false;
    orb::Director* d = orb::Director::getInstance();

    auto backdrop = orb::LayerColor::create(kBackdrop);
    addChild(backdrop.get(), -1);

    title = addLabel(titleText, kFontBlack, 1.1f * kM, {centerX(), rowY(14)});
    if (title) title->setTextColor(kTitleColor);

    auto m = orb::Menu::create();
    menu = m.get();
    addChild(menu, 1);

    auto f = orb::MenuFocus::create();
    focus = f.get();
    focus->setFrameColor(kFrameColor);
    addChild(focus, kFocusZ);

    // Every touch stops here: the menu, drawn later, hears first and takes those on buttons.
    auto touches = orb::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](orb::Touch*, orb::Event*) { return true; };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches.get(), this);

    auto keysNode = orb::Node::create();
    addChild(keysNode.get(), kKeysZ);
    auto front = orb::EventListenerKeyboard::create();
    front->onKeyPressed = [this](orb::KeyCode key, orb::Event* e) {
        orb::RefPtr<KivPanel> keep(this); // the key may close the panel
        if (onKey(key)) e->stopPropagation();
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(front.get(), keysNode.get());

    auto rest = orb::EventListenerKeyboard::create();
    rest->onKeyPressed = [](orb::KeyCode, orb::Event* e) { e->stopPropagation(); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(rest.get(), this);
    return true;
}

bool KivPanel::onKey(orb::KeyCode key) {
    if (key != orb::KeyCode::Back) return false;
    close();
    return true;
}

namespace {
void collectShownFocus(orb::Node* node, std::vector<orb::RefPtr<orb::Node>>& out) {
    if (!node->isVisible()) return;
    if (dynamic_cast<orb::MenuFocus*>(node)) out.emplace_back(node);
    for (orb::Node* child : node->getChildren())
        collectShownFocus(child, out);
}
} // namespace

bool KivPanel::open() {
    orb::Scene* scene = orb::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    collectShownFocus(scene, hiddenFocus_);
    for (const auto& f : hiddenFocus_)
        f->setVisible(false);
    scene->addChild(this, kZ);
    return true;
}

void KivPanel::close() {
    if (!getParent()) return;
    orb::RefPtr<KivPanel> keep(this);
    if (onClose) onClose();
    for (const auto& f : hiddenFocus_)
        f->setVisible(true);
    hiddenFocus_.clear();
    removeFromParent();
}

KivPanel* KivPanel::topOf(orb::Scene* scene) {
    if (!scene) return nullptr;
    KivPanel* top = nullptr;
    for (orb::Node* child : scene->getChildren())
        if (auto* panel = dynamic_cast<KivPanel*>(child)) top = panel;
    return top;
}

orb::Label* KivPanel::addLabel(const std::string& text, const char* font, float sizePt,
                               orb::Vec2 at, orb::Vec2 anchor, orb::Node* parent) {
    auto label = orb::Label::createWithTTF(text, font, sizePt);
    if (!label) return nullptr; // the engine has logged why
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    if (parent) {
        parent->addChild(label.get());
        return label.get();
    }
    addChild(label.get());
    placed_.push_back({label.get(), at, false});
    layout();
    return label.get();
}

Kiv::UI::MISprite* KivPanel::addButton(orb::Node* image, orb::Vec2 at,
                                       orb::MenuItem::Callback action, bool focusable) {
    using Kiv::UI::MISpriteSimple;
    auto item = Kiv::UI::MISprite::create(
        image, nullptr, nullptr, std::move(action), kPressSec,
        [](orb::Node* n) { MISpriteSimple::pressAnimation(n, kPressSec); },
        [](orb::Node* n) { MISpriteSimple::releaseAnimation(n, kPressSec); });
    if (!item) return nullptr;
    menu->addChild(item.get(), focusable ? 0 : 1); // small buttons over a row take its touches
    if (focusable) focusOrder.push_back(item.get());
    placed_.push_back({item.get(), at, true});
    layout();
    return item.get();
}

Kiv::UI::MISprite* KivPanel::addTextButton(const std::string& text, float sizePt, orb::Vec2 at,
                                           orb::MenuItem::Callback action, bool focusable) {
    auto label = orb::Label::createWithTTF(text, kFontSemiBold, sizePt);
    if (!label) return nullptr;
    return addButton(label.get(), at, std::move(action), focusable);
}

Kiv::UI::MISprite* KivPanel::addBackButton() {
    backButton = addTextButton("BACK", 0.7f * kM, {centerX(), rowY(2.5f)},
                               [this](orb::MenuItem*) { close(); });
    return backButton;
}

void KivPanel::layout() {
    const Kiv::UI::ScreenFit fit = Kiv::UI::ScreenFit::current();
    // The menu carries the size, so the items' press animations scale from 1 within it.
    if (menu) menu->setScale(fit.s);
    for (const Placed& p : placed_) {
        if (p.inMenu) {
            p.node->setPosition(fit.at(p.at) * (1.0f / fit.s));
        } else {
            p.node->setPosition(fit.at(p.at));
            p.node->setScale(fit.s);
        }
    }
}

void KivPanel::onEnter() {
    orb::Layer::onEnter();
    viewWatch_.start([this] { layout(); });
}

void KivPanel::onExit() {
    viewWatch_.stop();
    orb::Layer::onExit();
}

void KivPanel::focusButtons() {
    focus->setItems(focusOrder);
    if (!focusOrder.empty()) focus->setFocused(focusOrder.front());
}
