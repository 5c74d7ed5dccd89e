// KivGameScene: the layer that makes up a game scene. It puts the game layer and the HUD side by
// side, wires their events to each other and to itself, starts the game music and the banner ad,
// and handles the three ways out of a game: replay (a fresh game scene 0.2 s later), the back key
// (the main menu) and the end of the game (music off).
//
// It owns nothing beyond its two children (through the tree). It does not know the rules; it only
// reacts to GameEnd and GameReplay and to the back key. Main thread only.
#pragma once

#include "core/KivObserver.h"
#include "json98/Json.h"

#include "scene/Scene.h"

class KivGame;
class KivGameUI;

class KivGameScene : public orb::Layer, public KivObserver {
public:
    // Tag of the delayed scene replacement after a replay press (lives on the engine scene).
    static constexpr int kReplaceTag = 0x4b47;
    static constexpr double kReplaceDelaySec = 0.2;

    // An engine scene holding a new KivGameScene layer; null when creation fails.
    static orb::RefPtr<orb::Scene> createScene();
    // The layer alone (not yet in a scene); null when creation fails.
    static orb::RefPtr<KivGameScene> create();
    KivGameScene();
    ~KivGameScene() override;
    bool init() override;

    // GameEnd stops the music, GameReplay replaces the game; other events are ignored.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Freezes the whole old game and builds a new game scene 0.2 s later.
    void replaceGame();
    // Leaves at once for the main menu (the game is dropped with no end-of-game handling).
    void gotoMenuMain();

    KivGame* getGame() const { return game_; }
    KivGameUI* getUI() const { return ui_; }
    // The KivGameScene layer of `scene` (null when it holds none).
    static KivGameScene* fromScene(orb::Scene* scene);

private:
    KivGame* game_ = nullptr;
    KivGameUI* ui_ = nullptr;
};
