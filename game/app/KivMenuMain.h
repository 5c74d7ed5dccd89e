// KivMenuMain: the title screen. Over the starfield it shows the game's logo with a colour
// glitch, the big play button and five small ones (leaderboard, achievements, settings, share,
// sound on or off), sends a pony or a cat across the screen every 10 s, plays the menu music and
// shows the banner ad. Play replaces it with a game scene; the back key ends the application.
// Arrows (a gamepad's D-pad) move a focus between the buttons, play first; Enter (A) presses it.
// The layout is the design's on the 9:16 grid, fitted to every view shape (Kiv::UI::ScreenFit)
// and done again when the view changes shape.
// Where the sound waits for the player's first input, a "TAP TO START" cover takes that input.
//
// The tree owns everything: the background, the logos, the buttons and each flight's display;
// a flight's animation factory lives until the flight ends (or the scene goes). The pointers
// below are non-owning views of children. Game time, lrand48() for the flights; main thread only.
#pragma once

#include "scene/Scene.h"
#include "ui/ScreenFit.h"

#include <memory>
#include <string>

class KivBg;
namespace orb {
class EventListener;
class MenuFocus;
class Sprite;
} // namespace orb
namespace Kiv {
struct GameSetup;
}
namespace Kiv::UI {
class MISpriteSimple;
}

class KivMenuMain : public orb::Layer {
public:
    static constexpr float kGlitchStepSec = 0.1f; // each move of the logo's glitch copies
    static constexpr float kFlightEverySec = 10.0f;
    static constexpr float kFlightSec = 5.0f;
    static constexpr float kFlyLoopSec = 1.5f; // one loop of "fly"
    static constexpr int kFlightZ = 1;
    static constexpr int kButtonZ = 2;

    // An engine scene whose only child is a new menu; its games (and demos) are set up by
    // `setup` (null: a player's). Null when creation fails.
    static orb::RefPtr<orb::Scene> createScene(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    // The layer alone (its games set up by `setup`, null: a player's); null when the engine
    // layer fails to initialise.
    static orb::RefPtr<KivMenuMain> create(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    KivMenuMain();
    ~KivMenuMain() override;
    // Builds the whole menu, starts the flights, the music and the banner.
    bool init() override;

    // Places the logo and the buttons for the view as it is now.
    void layout();
    void onEnter() override;
    void onExit() override;

    // Replaces the running scene by a new game scene, with no transition.
    void runGame();
    // Sound off, or on with the menu music; `soundButton` (the sound item) then shows the
    // image of the new setting.
    void toggleSound(orb::Node* soundButton);
    // Shows the saved sound setting on the speaker button (`soundItem`; null: the menu's own).
    void showSoundState(orb::Node* soundItem = nullptr);
    // Hands the share text of the saved best score to the host.
    void share();
    // Covers the menu with a blinking "TAP TO START" until the first touch or key, which it
    // takes: shown when the audio device waits for that input (a browser page) to start.
    void showTapToStart();
    void dismissTapToStart();
    // Starts one flight: a pony or a cat (lrand48() odd: a pony), then its height
    // (lrand48() % 4), from beyond the left edge to beyond the right, over 5 s.
    void flight();

    // "BEAT THIS: I scored <best> on #VELTRANIX ", a line feed, then `storeLink`.
    static std::string shareText(int best, const std::string& storeLink);
    // The KivMenuMain layer of `scene` (null when it holds none).
    static KivMenuMain* fromScene(orb::Scene* scene);

    KivBg* bg = nullptr;

    // Views of the children, for tests.
    orb::Sprite* logo = nullptr;
    orb::Sprite* logoRed = nullptr;
    orb::Sprite* logoBlue = nullptr;
    Kiv::UI::MISpriteSimple* playButton = nullptr;
    Kiv::UI::MISpriteSimple* leaderboardButton = nullptr;
    Kiv::UI::MISpriteSimple* achievementsButton = nullptr;
    Kiv::UI::MISpriteSimple* shareButton = nullptr;
    Kiv::UI::MISpriteSimple* soundButton = nullptr;
    Kiv::UI::MISpriteSimple* settingsButton = nullptr;
    orb::MenuFocus* focus = nullptr;
    // The "TAP TO START" cover while it shows (null otherwise).
    orb::Node* tapToStart = nullptr;
    // The character in the air (null between flights).
    orb::Node* flying = nullptr;

    // Counts the time without input; after KivDemo::kIdleSec, a demo game plays itself.
    void update(float dt) override;
    // Replaces the running scene by a demo game (KivDemo), with no transition.
    void runDemo();

private:
    // The steps of init(), in its order; those returning bool fail it when they fail.
    bool addBackground();
    void addLogos();
    bool addPlayButton();
    bool addSmallButtons();
    void addFocus();
    void listenForBackKey();

    std::shared_ptr<Kiv::GameSetup> setup_; // handed on to the games it starts
    Kiv::UI::ViewWatch viewWatch_;
    float idleSec_ = 0;
    orb::EventListener* idleTouches_ = nullptr; // fixed-priority listeners, removed on exit
    orb::EventListener* idleKeys_ = nullptr;
};
