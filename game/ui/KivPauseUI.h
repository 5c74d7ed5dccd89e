// KivPauseUI: the overlay of a paused game: the game dimmed, "PAUSED", a resume button, a menu
// button and a settings button (driven by touch, or by the keyboard focus), then on resuming a
// 3, 2, 1 countdown of 0.5 s a figure before it calls the resume action, so a returning player
// is never hit in the first instant.
//
// It only shows and counts: freezing the game is the game scene's. The overlay runs on a
// scheduler of its own, advanced by real time from a hook on the main one, so it keeps normal
// speed whatever the slow motion (whose time scale the frozen game keeps untouched); the
// countdown counts fixed steps, and the hook runs before any update of the step it ends in, so
// that step is a whole game step. Everything is owned through the tree. Main thread only.
#pragma once

#include "scene/Node.h"
#include "ui/ScreenFit.h"

#include <functional>
#include <string>

namespace orb {
class Scheduler;
class Label;
class LayerColor;
class MenuFocus;
} // namespace orb

namespace Kiv::UI {
class MISprite;
}

class KivPauseUI : public orb::Node {
public:
    static constexpr int kCountdownFrom = 3;
    static constexpr float kCountdownStepSec = 0.5f;
    // The title breathes this many times when the pause shows, then stands still.
    static constexpr unsigned kBreaths = 3;
    // The hook's priority: before every update, so the step the countdown ends in is a whole
    // game step.
    static constexpr int kUpdatePriority = -1000;

    // A hidden overlay; `onResume` is called when a countdown ends, `onResumePressed` when the
    // resume button fires, `onMenu` when the menu button does. Null if init fails.
    static orb::RefPtr<KivPauseUI> create(std::function<void()> onResumePressed,
                                          std::function<void()> onResume,
                                          std::function<void()> onMenu);
    KivPauseUI();
    ~KivPauseUI() override;
    bool init(std::function<void()> onResumePressed, std::function<void()> onResume,
              std::function<void()> onMenu);

    // Shows the dimmed overlay with its title and buttons (stopping any countdown).
    void showPaused();
    // Hides the buttons and counts 3, 2, 1; then hides itself and calls the resume action.
    void startCountdown();
    // Hides everything at once (no resume action).
    void hideAll();
    // Opens the settings over the paused game, the overlay's title and buttons hidden until the
    // panel closes.
    void showSettings();

    bool isShown() const { return shown_; }
    bool isCountingDown() const { return counting_; }
    // Nothing of the overlay moves (no action on its scheduler: the title's breaths are over).
    bool isStill() const;
    // The figure on screen during a countdown (3, 2, 1), 0 otherwise.
    int getCountdownFigure() const { return figure_; }
    // The countdown ends at the start of the next step (the game moves in that step).
    bool endsNextStep() const;

    void update(float dt) override;
    // Places everything for the view as it is now (the design's grid fitted to its shape);
    // done again whenever the view changes shape.
    void layout();
    void onEnter() override;
    void onExit() override;

    orb::LayerColor* dim = nullptr;
    orb::Label* title = nullptr;     // "PAUSED"; null without its font
    orb::Label* countdown = nullptr; // the figures; null without the font
    Kiv::UI::MISprite* resumeItem = nullptr;
    Kiv::UI::MISprite* menuItem = nullptr;
    Kiv::UI::MISprite* settingsItem = nullptr; // opens the settings over the paused game
    orb::Node* buttons = nullptr;              // the menu holding both items
    orb::MenuFocus* focus = nullptr;

private:
    void showFigure(int figure);
    void breathe();
    std::string hookKey() const;

    Kiv::UI::ViewWatch viewWatch_;
    float fitScale_ = 1;

    orb::RefPtr<orb::Scheduler> ownScheduler_;
    // Retained: a test (or the exit) may replace the director's scheduler before this node goes.
    orb::RefPtr<orb::Scheduler> mainScheduler_;
    std::function<void()> onResumePressed_, onResume_, onMenu_;
    bool shown_ = false;
    bool counting_ = false;
    int figure_ = 0;
    int countedSteps_ = 0;
};
