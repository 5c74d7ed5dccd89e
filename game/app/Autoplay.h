// Autoplay: the built-in player for demos, soak runs and balance figures. In a game it either
// dodges (DodgePlayer chooses left, right or let go from what it saw a reaction time ago) or
// wanders: holds the left or the right half of the screen for a while, lets go for a while, now
// and then slides across the middle, at intervals drawn from a random stream of its own. Either
// way the game's lrand48() sequence is left untouched. Now and then it plays a hold with the
// arrow keys instead of a finger. When told that a game
// ended, it lets go, looks at the end panel for a second or two and taps the replay button where
// it was told it is, so a long run plays game after game; told that the main menu is up, it
// taps play after a short pause; during the intro it waits.
//
// Its touches and keys go through the engine's dispatcher like a person's (so --record captures
// them). It plans in fixed steps and reads nothing of the game but the visible area and what it
// is told. Main thread only.
#pragma once

#include "app/DodgePlayer.h"

#include "base/Math.h"

#include <cstdint>
#include <memory>

namespace Kiv::Run {

class Autoplay {
public:
    // Dodge: plays to live (the default); Wander: the old aimless player some tests rely on.
    enum class Style { Dodge, Wander };

    explicit Autoplay(uint64_t seed, Style style = Style::Dodge,
                      double reactionSec = DodgePlayer::kDefaultReactionSec);
    ~Autoplay();
    // Delivers this step's touches (call once per fixed step, before the step).
    void step(uint64_t frame);
    // Next value of the player's own stream (splitmix64).
    uint64_t nextRandom();
    // The game ended at `frame`: let go (at the next step), then tap `replayButton` (design
    // space) after a pause. Sends no input itself, so it may be called from inside an event.
    void gameEnded(uint64_t frame, orb::Vec2 replayButton);
    // A new game is running from `frame`: play again after a moment. Sends no input itself.
    void gameStarted(uint64_t frame);
    // The main menu is up from `frame`: let go, then tap `playButton` (design space) after
    // kMenuPauseFrames. Sends no input itself.
    void menuShown(uint64_t frame, orb::Vec2 playButton);
    // Nothing to play (the intro): no input until the next menuShown or gameStarted.
    void wait();

    // Frames of the pause before the replay tap, and of the tap itself.
    static constexpr int kPanelPauseMinFrames = 60, kPanelPauseMaxFrames = 150; // 1 s to 2.5 s
    static constexpr int kTapMinFrames = 4, kTapMaxFrames = 9;
    // Frames the player looks at the menu before pressing play.
    static constexpr int kMenuPauseFrames = 45;
    // A tap that brought no new game within this many frames is tried again.
    static constexpr int kRetapFrames = 120;

private:
    // A whole number in [lo, hi].
    int range(int lo, int hi);
    // One step of the dodging player: look, decide, and send a change of input if there is one.
    void stepDodge(uint64_t frame);
    // Holds (or, while holding, moves to) the left or right side: a touch or an arrow key.
    void press(bool left, bool began);
    // Lets go of the current side.
    void release();

    // Playing the game, looking at the end panel or the menu, finger on its button, waiting for
    // the next game; idle (the intro).
    enum class Phase { Playing, Panel, Tapping, AwaitingGame, Idle };
    // A finger or key to lift at the start of the next step.
    enum class Pending { None, Hold, Tap };
    // The end-panel and menu phases.
    void stepPanel(uint64_t frame);
    // Lets go (at the next step) and waits in the panel phase to tap `button` at `at`.
    void tapLater(uint64_t at, orb::Vec2 button);

    uint64_t state_;
    Phase phase_ = Phase::Playing;
    Pending pending_ = Pending::None;
    orb::Vec2 button_; // the button to tap: replay on the end panel, play in the menu
    orb::Vec2 tapPoint_;
    uint64_t nextChange_ = 0; // step of the next decision
    bool holding_ = false;
    bool left_ = true;
    bool keys_ = false; // this hold uses the arrow keys
    Style style_;
    std::unique_ptr<DodgePlayer> dodge_; // Dodge only
};

} // namespace Kiv::Run
