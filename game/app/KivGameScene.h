// KivGameScene: the layer that makes up a game scene. It puts the game layer and the HUD side by
// side, wires their events to each other and to itself, starts the game music and the banner ad,
// and handles the three ways out of a game: replay (a fresh game scene 0.2 s later), the back key
// (the main menu) and the end of the game (music off).
//
// It also pauses a running game: P, the Pause key (a gamepad's Start) or the window losing focus
// freeze every node of the game layer and the HUD (timers, actions, particles, the score) under
// the pause overlay; resuming counts 3, 2, 1 at normal speed before the game goes on. Pauses
// come in as input, so a recording with pauses replays the same game.
// It owns nothing beyond its children (through the tree). It does not know the rules; it only
// reacts to GameEnd and GameReplay and to its keys. Main thread only.
#pragma once

#include "core/KivObserver.h"
#include "core/RunHooks.h"
#include "json98/Json.h"

#include "scene/Scene.h"

#include <memory>
#include <vector>

namespace orb {
class EventListenerCustom;
}

class KivGame;
class KivGameUI;
class KivPauseUI;
class KivSteerHint;
namespace Kiv {
struct GameSetup;
}

class KivGameScene : public orb::Layer, public KivObserver, public Kiv::RunningGame {
public:
    // Tag of the delayed scene replacement after a replay press (lives on the engine scene).
    static constexpr int kReplaceTag = 0x4b47;
    static constexpr double kReplaceDelaySec = 0.2;

    // An engine scene holding a new KivGameScene layer whose game `setup` sets up (null: a
    // player's); null when creation fails.
    static orb::RefPtr<orb::Scene> createScene(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    // The layer alone (not yet in a scene); null when creation fails.
    static orb::RefPtr<KivGameScene> create(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    KivGameScene();
    ~KivGameScene() override;
    bool init(std::shared_ptr<Kiv::GameSetup> setup);

    // GameEnd stops the music, GameReplay replaces the game; other events are ignored.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Freezes the whole old game and builds a new game scene 0.2 s later.
    void replaceGame();
    // Leaves at once for the main menu (the game is dropped with no end-of-game handling).
    void gotoMenuMain();

    // Pauses a running game under the overlay (also from a countdown); false when there is no
    // running game to pause (it ended, or a replay is on its way).
    bool pauseGame();
    // Starts the countdown of a paused game; false when it is not paused.
    bool resumeGame();
    // Paused or counting down: nothing of the game advances.
    bool isPaused() const { return frozen_; }
    // The game moves in the next step (not paused, or its countdown ends as that step begins).
    bool advancesNextStep() const override;
    // Nothing on screen can change before the player's next input: paused, not counting down,
    // the overlay still (its title has breathed) and no panel over it moving. The scene that
    // hosts this layer asks it (orb::Scene::restsWhen), so a window then sleeps.
    bool isResting() const;

    // What the run driver may see of it.
    void listen(KivObserver* observer) const override;
    int score() const override;
    const KivHero* ship() const override;
    int bossStage() const override;

    KivGame* getGame() const { return game_; }
    KivGameUI* getUI() const { return ui_; }
    KivPauseUI* getPauseUI() const { return pauseUI_; }
    // How to steer, in a player's first games (null once they have steered enough).
    KivSteerHint* getSteerHint() const { return hint_; }
    // Takes the hint away before the scene runs (a demo: nobody there to teach, and the time it
    // would save is nobody's).
    void dropSteerHint();
    // The KivGameScene layer of `scene` (null when it holds none).
    static KivGameScene* fromScene(orb::Scene* scene);

    void onEnter() override;
    void onExit() override;

private:
    void freeze();
    void thaw();

    std::shared_ptr<Kiv::GameSetup> setup_; // handed on to the next game and the menu
    KivGame* game_ = nullptr;
    KivGameUI* ui_ = nullptr;
    KivPauseUI* pauseUI_ = nullptr;
    KivSteerHint* hint_ = nullptr; // a child of the HUD, so the pause freezes it
    bool frozen_ = false;
    bool leaving_ = false;                            // a replay is on its way: no more pausing
    std::vector<orb::RefPtr<orb::Node>> frozenNodes_; // paused by the pause, resumed by it
    orb::EventListenerCustom* focusListener_ = nullptr;
};
