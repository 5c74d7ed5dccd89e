// KivDemo: the attract mode. After the main menu has waited 20 s with no input, a demo game
// plays itself (the dodging player, through the game layer's own motion states), with a blinking
// "DEMO" label and the HUD's best score as usual. Any touch, click, key or button ends it at once
// and brings the menu back, the input going no further; so does the end of the demo game, whose
// end panel is hidden as it is made.
//
// A demo saves and sends nothing: while it runs the saved data only changes in memory (put back
// when it ends) and every platform service call is dropped (no best score, stars, scores list,
// achievements, leaderboard, analytics or ads). Sound follows the player's settings. The demo is
// a child node of the game scene's layer and owns its player, its label and its input listeners;
// the guards last from before the game scene is built until the demo ends, when the demo game is
// frozen first, so the menu that follows is built with the player's own data and services.
// Fixed steps; main thread only.
#pragma once

#include "core/KivObserver.h"
#include "json98/Json.h"

#include "scene/Node.h"

#include <memory>

namespace orb {
class Event;
class EventListener;
class Scene;
} // namespace orb
class KivGame;
class KivServicesPlugin;
namespace Kiv {
struct GameSetup;
}

namespace Kiv::Run {
class DodgePlayer;
}

class KivDemo : public orb::Node, public KivObserver {
public:
    static constexpr float kIdleSec = 20.0f;      // on the menu before the demo starts
    static constexpr float kLabelBlinkSec = 1.0f; // one blink of "DEMO"
    static constexpr int kInputPriority = -100;   // before every other listener

    // A game scene playing a demo; null when it cannot be built (the guards are lifted again).
    // Its game, and the menu after it, are set up by `setup` (null: a player's).
    static orb::RefPtr<orb::Scene> createScene(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    // The demo of `scene`, or null when it holds none.
    static KivDemo* fromScene(orb::Scene* scene);

    KivDemo();
    ~KivDemo() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    // Looks and steers, once per step before the game moves.
    void update(float dt) override;
    // The game's end (heard after the HUD has built its panel): the panel is hidden and the demo
    // leaves in the same step.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Leaves for the main menu (once): freezes the demo game, lifts the guards, then builds the
    // menu.
    void end();
    // The demo is over and the menu is on its way.
    bool isEnding() const { return ending_; }

    class Guard;

private:
    // Whatever a person does: the demo ends and the input goes no further.
    void onInput(orb::Event* event);

    std::unique_ptr<Guard> guard_;
    std::shared_ptr<Kiv::GameSetup> setup_; // handed on to the menu
    std::unique_ptr<Kiv::Run::DodgePlayer> player_;
    KivGame* game_ = nullptr; // the demo's game layer, not owned
    orb::EventListener* touches_ = nullptr;
    orb::EventListener* keys_ = nullptr;
    uint64_t frame_ = 0;
    bool ending_ = false;
};
