// RunHooks: what the game tells whoever drives a run (the run driver's report and its built-in
// player): the scene that now runs, each attack the boss starts, the end panel with its buttons'
// places, and a read-only look at the running game (its score, ship and boss) for the report.
//
// The game calls them, at the moment the thing happens (inside a step, or at launch for the first
// scene); the driver reaches into no scene, node or field of the game. They travel in the run's
// GameSetup, not owned: the driver that sets them outlives every scene of its run. Without hooks
// the game tells nobody. Main thread only.
#pragma once

#include "boss/AbilityNames.h"

#include "base/Math.h"

#include <optional>

class KivGame;
class KivHero;
class KivObserver;

namespace Kiv {

// The scenes a run goes through, as the report names them.
enum class RunScene { Intro, Menu, Demo, Game };

// What a running game (or demo) scene lets the driver see.
class RunningGame {
public:
    // Appends `observer` to the game layer's observers: it hears every game event from now on,
    // after everyone else.
    virtual void listen(KivObserver* observer) const = 0;
    // The score so far (integer part).
    virtual int score() const = 0;
    // The ship and the boss's stage (-1 before the first), for the report.
    virtual const KivHero* ship() const = 0;
    virtual int bossStage() const = 0;
    // The game moves in the next step (not paused, or its countdown ends as it begins).
    virtual bool advancesNextStep() const = 0;

protected:
    ~RunningGame() = default;
};

// The end panel as it comes up: where its buttons are (design space; none without its art).
struct EndPanelPlaces {
    std::optional<orb::Vec2> replay, leaderboard, share;
};

class RunHooks {
public:
    virtual ~RunHooks() = default;
    // `scene` began running. A menu says where its play button is (design space; none without
    // its art); a game or a demo gives its game (valid until sceneLeft with it).
    virtual void sceneEntered(RunScene scene, const RunningGame* game,
                              std::optional<orb::Vec2> playAt) = 0;
    // A game (or demo) scene stops running; `game` is no longer to be read.
    virtual void gameLeft(const RunningGame* game) = 0;
    // The boss starts attack `id` (its `run()`).
    virtual void attackStarted(Abilities::Id id) = 0;
    // The running game's end panel is up (also on a second end of the same game).
    virtual void endPanelShown(const EndPanelPlaces& places) = 0;
};

} // namespace Kiv
