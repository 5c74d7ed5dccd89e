// KivGameUI: the in-game HUD and the end of a game. Shows the running score, the best score,
// the owned stars, a "LEVEL %d" banner when the level rises and a thin line that drains while
// slow motion lasts; counts the score (5 points per second of game time while the ship moves),
// counts finished abilities into levels and keeps the saved star count. When the ship is
// destroyed it spends a saved star on a revive or ends the game; at the end it builds the panel
// (score, best score, replay, leaderboard, share) and saves a new best score.
//
// Every in-game element is a child of `uiNode`, the panel's nodes children of the HUD itself
// (all owned through the tree); the nested records hold plain pointers into it. A font or image
// that cannot be loaded leaves that element out (the rules still run). Scaled game time; main
// thread only.
#pragma once

#include "core/KivObserver.h"
#include "core/KivSubject.h"
#include "json98/Json.h"

#include "scene/Action.h"
#include "scene/Node.h"
#include "ui/ScreenFit.h"

#include <functional>
#include <string>
#include <vector>

namespace orb {
class MenuFocus;
class Label;
class Sprite;
class DrawNode;
} // namespace orb

namespace Kiv::UI {
class MISpriteSimple;
}

class KivGameUI : public orb::Node, public KivObserver, public KivSubject {
public:
    // The score: grows while the ship moves, one ScoreChanged per whole point.
    struct Score {
        orb::Label* label = nullptr;          // the big score; null without its font
        orb::Label* highscoreLabel = nullptr; // "HIGHSCORE %d", fixed for the game
        float total = 0;
        bool moving = false;
        float pointsPerSecond = 5.0f;
        std::string text = "0"; // what the label shows (kept even without a font)

        // Adds dt × pointsPerSecond while moving; on a new whole point updates the label and
        // emits ScoreChanged ("score": the total, fraction included) through `subject`.
        void update(float dt, KivSubject* subject);
    };

    // Star slots: ten exist, `maxStars` show; filled ones are white, empty ones black with a neon
    // outline over them (which a black heart on the night sky needs to be seen).
    struct Stars {
        std::vector<orb::Sprite*> slots;
        std::vector<orb::Sprite*> outlines; // one per slot, its child; null without the image
        std::vector<orb::Vec2> slotPositions;
        std::vector<bool> filled;
        float slotSpacing = 0;
        int maxStars = 2;

        // Saves "CNT_STARS" + n (capped at maxStars), refreshes the slots, plays "star".
        void addStar(int n);
        // Tints the visible slots to the saved count over 0.3 s (only those that change).
        void updateVisibleStars();
        // Spends one saved star (and tints its slot black); false when none is owned.
        bool getStarsForRevive();
    };

    // The level banner and the count of finished abilities.
    struct Level {
        orb::Label* label = nullptr; // null without its font
        int finishedAbilities = 0;
        std::string text; // the banner's last text (kept even without a font)

        // Counts one finished ability; on the 1st, 4th, 7th ... raises the shared level,
        // unlocks the level's achievement (3, 5, 10, 13, 15) and plays the banner.
        void incCntAbilities();
        // "LEVEL %d" with the current level: fade in, hold, fade out, with a contracting stretch.
        void playBanner();
    };

    // The slow-motion line at the top of the screen.
    struct LineSlow {
        orb::DrawNode* drawNode = nullptr;
        // The drain and clear, built on the first slow motion and replayed with each one's
        // length (the tween kept to change).
        orb::ActionPtr drain;
        orb::Action* drainTween = nullptr;

        // (Re)starts the line full, draining linearly over `dt` seconds, then clears it.
        void startLineSlow(float dt);
        // Draws the track and the remaining part `v` in [0, 1].
        void drawLine(float v);
    };

    // The end-of-game panel, built once on GameEnd (all pointers null before; labels also
    // without their font). The figures are those of the moment it was built.
    struct EndMenu {
        bool built = false;
        int score = 0;       // the game's score (integer part)
        int best = 0;        // the best score before this game
        bool record = false; // score > best: the best figure counts up and blinks
        orb::Node* backdrop = nullptr;
        orb::Label* title = nullptr;
        orb::Label* glitchRed = nullptr;
        orb::Label* glitchBlue = nullptr;
        orb::Label* scoreTitle = nullptr; // "SCORE"
        orb::Label* scoreLabel = nullptr;
        orb::Label* bestTitle = nullptr; // "BEST"
        orb::Label* bestLabel = nullptr;
        std::string bestText; // what the best-score figure shows (kept even without a font)
        Kiv::UI::MISpriteSimple* replay = nullptr;
        Kiv::UI::MISpriteSimple* leaderboard = nullptr;
        Kiv::UI::MISpriteSimple* share = nullptr;
        orb::MenuFocus* focus = nullptr; // the keyboard's way through the three buttons
    };

    // "BEAT THIS: I just scored <score> on #VELTRANIX ", a line feed and `storeLink`.
    static std::string shareText(int score, const std::string& storeLink);

    // Builds the layout and schedules the update; null if initialisation fails.
    static orb::RefPtr<KivGameUI> create();
    KivGameUI();
    ~KivGameUI() override;
    bool init() override;

    // Grows the score unless the game is over.
    void update(float dt) override;
    // Motion, finished abilities, stars, slow motion, the revive decision and the end.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Fades the whole HUD out over 0.3 s.
    void hideUIGame();
    // A star was spent on a revive: a heart flies from its slot to the ship, "REVIVE" shows
    // above the ship and the star's sound plays (no random draw).
    void showRevive();
    static constexpr float kReviveFlightSec = 0.6f;
    static constexpr int kReviveZ = 20; // above the HUD's elements
    // The end panel: normal speed, HUD faded out, title, score and best, three buttons.
    void showEndMenu();
    // Saves the game's score as "SCORE" when it beats the saved best, and submits it to the
    // leaderboard.
    void fixResult();
    // Places the HUD (and the end panel, once built) for the view as it is now: the HUD by the
    // visible corners, the panel on the design's 9:16 grid fitted to the view's shape.
    void layout();
    void onEnter() override;
    void onExit() override;

    // Where the ship is, in world space, for the revive's feedback (the game scene sets it;
    // without it the feedback goes to the middle of the orbit's height).
    std::function<orb::Vec2()> shipAt;
    // Called on every GameEnd once the end panel is up (the game scene tells the run driver).
    std::function<void()> endMenuShown;
    // 1 while the score must not grow (at creation and after GameEnd); the scene clears it.
    int gameOver = 1;
    orb::Node* uiNode = nullptr;
    Score score;
    Stars stars;
    Level level;
    LineSlow lineSlow;
    EndMenu endMenu;

private:
    void layoutHud();
    void layoutEndMenu();

    Kiv::UI::ViewWatch viewWatch_;
};
