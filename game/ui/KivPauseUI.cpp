// KivPauseUI: layout, the two buttons, the keyboard focus and the step-counted countdown.
//
// Sizes follow the end panel's (m = W / 9, the title at 1.5 m); a missing font or image leaves
// that element out and the buttons that remain still work. The countdown is counted in its own
// update rather than with actions so that its end falls on a known step (see the header).
#include "ui/KivPauseUI.h"

#include "data/Design.h"
#include "data/Textures.h"

#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"
#include "ui/KivPanelSettings.h"
#include "ui/MISprite.h"
#include "ui/MISpriteSimple.h"
#include "ui/Menu.h"
#include "ui/MenuFocus.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
using Kiv::kW;
constexpr float kM = kW / 9.0f;
constexpr const char* kFontBlack = "fonts/TitilliumWeb-Black.ttf";
constexpr const char* kFontSemiBold = "fonts/TitilliumWeb-SemiBold.ttf";
// Out of 255, so the paused game shows through at about 41 %; the countdown halves this to 75.
constexpr uint8_t kDimAlpha = 150;
} // namespace

// The object's address makes the key unique among living overlays, so one being destroyed cannot
// remove another's hook. It stays the same for the object's whole life, which the destructor
// depends on.
std::string KivPauseUI::hookKey() const {
    char key[48];
    std::snprintf(key, sizeof key, "pause-ui-%p", static_cast<const void*>(this));
    return key;
}

orb::RefPtr<KivPauseUI> KivPauseUI::create(std::function<void()> onResumePressed,
                                           std::function<void()> onResume,
                                           std::function<void()> onMenu) {
    return orb::createWithInit<KivPauseUI>(std::move(onResumePressed), std::move(onResume),
                                           std::move(onMenu));
}

KivPauseUI::KivPauseUI() = default;

KivPauseUI::~KivPauseUI() {
    // The hook holds a bare pointer to ownScheduler_, which dies with this object; left in place,
    // it would update a freed scheduler on the next step. mainScheduler_ is still null when init
    // failed early, and then no hook was registered. The main scheduler is not owned and has to
    // outlive the overlay.
    if (mainScheduler_) mainScheduler_->unscheduleHook(hookKey());
}

bool KivPauseUI::init(std::function<void()> onResumePressed, std::function<void()> onResume,
                      std::function<void()> onMenu) {
    if (!orb::Node::init()) return false;
    onResumePressed_ = std::move(onResumePressed);
    onResume_ = std::move(onResume);
    onMenu_ = std::move(onMenu);
    orb::Director* director = orb::Director::getInstance();

    // Positions and scales are layout()'s.
    auto layer = orb::LayerColor::create(orb::Color4B(0, 0, 0, kDimAlpha));
    if (!layer) return false;
    dim = layer.get();
    addChild(dim);

    if (auto l = orb::Label::createWithTTF("PAUSED", kFontBlack, 1.5f * kM)) {
        l->setTextColor(orb::Color4B(255, 240, 235, 255));
        title = l.get();
        addChild(title);
    }
    if (auto l = orb::Label::createWithTTF("3", kFontBlack, 3.0f * kM)) {
        countdown = l.get();
        addChild(countdown);
    }

    const auto press = [](orb::Node* item) {
        Kiv::UI::MISpriteSimple::pressAnimation(item, Kiv::UI::MISpriteSimple::kPressSec);
    };
    const auto release = [](orb::Node* item) {
        Kiv::UI::MISpriteSimple::releaseAnimation(item, Kiv::UI::MISpriteSimple::kPressSec);
    };
    std::vector<orb::MenuItem*> items;
    std::vector<orb::RefPtr<orb::MenuItem>> keep; // until the menu owns them
    orb::Texture* play = Kiv::Textures::get(Kiv::Textures::ID::BtnPlay);
    if (auto image = play ? orb::Sprite::createWithTexture(play) : orb::RefPtr<orb::Sprite>()) {
        // Scaled to the end panel's replay size inside a box of that size, so the press
        // animation, which scales the item from 1, squashes it at that size.
        const orb::Size s = image->getContentSize();
        const float k = 2.25f * kM / std::max(1.0f, s.width);
        auto box = orb::Node::create();
        box->setContentSize({s.width * k, s.height * k});
        box->setCascadeOpacityEnabled(true);
        image->setScale(k);
        image->setPosition(s.width * k * 0.5f, s.height * k * 0.5f);
        box->addChild(image.get());
        auto item = Kiv::UI::MISprite::create(
            box.get(), nullptr, nullptr,
            [this](orb::MenuItem*) {
                if (onResumePressed_) onResumePressed_();
            },
            Kiv::UI::MISpriteSimple::kPressSec, press, release);
        if (item) {
            item->setAnchorPoint({0.5f, 0.5f});
            resumeItem = item.get();
            items.push_back(resumeItem);
            keep.emplace_back(resumeItem);
        }
    }
    if (auto label = orb::Label::createWithTTF("MENU", kFontSemiBold, 0.8f * kM)) {
        auto item = Kiv::UI::MISprite::create(
            label.get(), nullptr, nullptr,
            [this](orb::MenuItem*) {
                if (onMenu_) onMenu_();
            },
            Kiv::UI::MISpriteSimple::kPressSec, press, release);
        if (item) {
            item->setAnchorPoint({0.5f, 0.5f});
            menuItem = item.get();
            items.push_back(menuItem);
            keep.emplace_back(menuItem);
        }
    }
    if (auto label = orb::Label::createWithTTF("SETTINGS", kFontSemiBold, 0.8f * kM)) {
        auto item = Kiv::UI::MISprite::create(
            label.get(), nullptr, nullptr, [this](orb::MenuItem*) { showSettings(); },
            Kiv::UI::MISpriteSimple::kPressSec, press, release);
        if (item) {
            item->setAnchorPoint({0.5f, 0.5f});
            settingsItem = item.get();
            items.push_back(settingsItem);
            keep.emplace_back(settingsItem);
        }
    }
    auto menu = orb::Menu::createWithItems(items);
    buttons = menu.get();
    addChild(buttons);
    auto keys = orb::MenuFocus::create();
    focus = keys.get();
    focus->setItems(items);
    addChild(focus);
    layout();

    // Everything of the overlay runs on its own scheduler, at real speed: the main scheduler's
    // scaled step is scaled back.
    ownScheduler_ = orb::Scheduler::create();
    walk([this](orb::Node* n) { n->setScheduler(ownScheduler_.get()); });
    mainScheduler_ = director->getScheduler();
    orb::Scheduler* main = mainScheduler_.get();
    orb::Scheduler* own = ownScheduler_.get();
    mainScheduler_->scheduleHook(
        [main, own](float dt) {
            const float scale = main->getTimeScale();
            own->update(scale > 0 ? dt / scale : float(orb::kFixedStep));
        },
        kUpdatePriority, hookKey());
    hideAll();
    scheduleUpdate();
    return true;
}

void KivPauseUI::layout() {
    const Kiv::UI::ScreenFit fit = Kiv::UI::ScreenFit::current();
    fitScale_ = fit.s;
    dim->setPosition(fit.origin);
    dim->setContentSize(fit.visible);
    if (title) {
        title->setPosition(fit.at(4.5f * kM, 11.5f * kM));
        if (shown_ && !counting_)
            breathe();
        else
            title->setScale(fitScale_);
    }
    if (countdown) {
        countdown->setPosition(fit.centerX(), fit.origin.y + 0.5f * fit.visible.height);
        countdown->stopAllActions();
        countdown->setScale(fitScale_);
    }
    // The buttons' menu carries the size, so the items' press animations scale from 1 within it.
    buttons->setScale(fitScale_);
    const struct {
        orb::Node* item;
        float yM;
    } rows[] = {{resumeItem, 8.0f}, {menuItem, 5.5f}, {settingsItem, 4.2f}};
    for (const auto& r : rows)
        if (r.item) r.item->setPosition(fit.at(4.5f * kM, r.yM * kM) * (1.0f / fitScale_));
}

void KivPauseUI::breathe() {
    // A few slow breaths on the title: the overlay comes alive while the game is not, then the
    // picture stands still, so a window can sleep until the player comes back.
    title->stopAllActions();
    title->setScale(fitScale_);
    title->runAction(orb::repeat(
        orb::sequence({orb::eased(orb::scaleTo(0.9, 1.06f * fitScale_), orb::Ease::SineInOut),
                       orb::eased(orb::scaleTo(0.9, fitScale_), orb::Ease::SineInOut)}),
        kBreaths));
}

void KivPauseUI::onEnter() {
    orb::Node::onEnter();
    viewWatch_.start([this] { layout(); });
}

void KivPauseUI::onExit() {
    viewWatch_.stop();
    orb::Node::onExit();
}

void KivPauseUI::showSettings() {
    KivPanelSettings* panel = KivPanelSettings::show();
    if (!panel) return;
    // Its rows would read through the title and the buttons: only the dimmed game stays behind.
    if (title) title->setVisible(false);
    buttons->setVisible(false);
    panel->onClose = [this] {
        if (!shown_ || counting_) return;
        if (title) title->setVisible(true);
        buttons->setVisible(true);
    };
}

void KivPauseUI::hideAll() {
    // Clearing counting_ is what stops a running countdown. countedSteps_ keeps its old value,
    // since startCountdown resets it.
    shown_ = counting_ = false;
    figure_ = 0;
    setVisible(false);
}

void KivPauseUI::showPaused() {
    shown_ = true;
    counting_ = false;
    figure_ = 0;
    setVisible(true);
    dim->setOpacity(kDimAlpha);
    if (title) title->setVisible(true);
    if (countdown) countdown->setVisible(false);
    buttons->setVisible(true);
    focus->setVisible(true);
    // The keyboard starts on resume, the likeliest wish.
    focus->setFocused(resumeItem ? static_cast<orb::MenuItem*>(resumeItem)
                                 : static_cast<orb::MenuItem*>(menuItem));
    if (title) breathe();
}

void KivPauseUI::startCountdown() {
    shown_ = true;
    counting_ = true;
    // The only place the count is reset, so a second call during a countdown starts again from 3.
    countedSteps_ = 0;
    setVisible(true);
    // A lighter dim: the player sees where the ship is before it moves.
    dim->setOpacity(kDimAlpha / 2);
    if (title) title->setVisible(false);
    buttons->setVisible(false);
    focus->setVisible(false);
    showFigure(kCountdownFrom);
}

void KivPauseUI::showFigure(int figure) {
    figure_ = figure;
    if (!countdown) return;
    countdown->setVisible(true);
    countdown->setString(std::to_string(figure));
    countdown->stopAllActions();
    countdown->setScale(1.6f * fitScale_);
    countdown->setOpacity(255);
    countdown->runAction(orb::spawn(
        {orb::eased(orb::scaleTo(kCountdownStepSec, fitScale_), orb::Ease::ExponentialOut),
         orb::sequence({orb::delayTime(kCountdownStepSec * 0.6),
                        orb::fadeTo(kCountdownStepSec * 0.4, 60)})}));
}

namespace {
// Counted in fixed steps (the time scale is 1 while paused): 30 a figure, 90 in all.
const int kStepsPerFigure = int(double(KivPauseUI::kCountdownStepSec) / orb::kFixedStep + 0.5);
} // namespace

bool KivPauseUI::isStill() const { return !ownScheduler_ || ownScheduler_->getTotalActions() == 0; }

// Turns true once 3 * 30 = 90 steps are counted, and stays so until the next update ends the
// countdown. In between, a caller can learn that the game is about to move.
bool KivPauseUI::endsNextStep() const {
    return counting_ && countedSteps_ >= kCountdownFrom * kStepsPerFigure;
}

// The step length is ignored: each call counts as one step, so the end depends on the number of
// updates and not on summed floats.
void KivPauseUI::update(float /*dt*/) {
    if (!counting_) return;
    const int stepsPerFigure = kStepsPerFigure;
    if (endsNextStep()) {
        // Hides before calling out, so the callback finds the overlay already hidden and may show
        // it again without that being undone. Nothing is touched after the callback returns.
        hideAll();
        if (onResume_) onResume_();
        return;
    }
    ++countedSteps_;
    // Integer division holds a figure for 30 steps: steps 1 to 29 give 3, step 30 gives 2, step 60
    // gives 1. Step 90 gives 0, which is not shown, so the 1 stays until the next update ends the
    // countdown.
    const int figure = kCountdownFrom - countedSteps_ / stepsPerFigure;
    // Comparing with figure_ starts the animation once per figure rather than on every step.
    if (figure != figure_ && figure > 0) showFigure(figure);
}
