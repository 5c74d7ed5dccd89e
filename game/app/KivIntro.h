// KivIntro: the first scene's layer. The studio logo fades in on a dark background with two
// additive ghost copies jittering around it; while it shows, `initAll` loads everything the game
// needs (search paths, textures, sounds, services, every animation atlas). After 3.2 s of game
// time (plus the loading) it replaces itself with the main menu.
//
// Its one member is the run's game setup, handed to the menu; the tree owns its background and the
// three logo sprites. It ignores keys (the back key does nothing during the intro). Game time; main
// thread only.
#pragma once

#include "scene/Scene.h"

#include <memory>

namespace orb {
class Sprite;
}

namespace Kiv {
struct GameSetup;
}

class KivIntro : public orb::Layer {
public:
    static constexpr const char* kLogoFile = "images/logo_main.png";
    // The main logo: fade in, (loading), hold, fade out, then the menu.
    static constexpr float kFadeInSec = 0.2f;
    static constexpr float kHoldSec = 2.3f;
    static constexpr float kFadeOutSec = 0.7f;
    // The ghost copies: each move of their jitter, and their fade-in (a share of the logo's).
    static constexpr float kGhostStepSec = 0.06f;
    static constexpr float kGhostFadeInShare = 0.3f;
    static constexpr float kGhostOffsetFactor = 0.07f;
    static constexpr uint8_t kGhostOpacity = 150;

    // An engine scene holding a new intro; null when creation fails.
    // The menu it hands over to starts games set up by `setup` (null: a player's).
    static orb::RefPtr<orb::Scene> createScene(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    // The layer alone; null when the engine layer fails to initialise.
    static orb::RefPtr<KivIntro> create(std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    KivIntro();
    ~KivIntro() override;
    // Builds the background and the logos and starts the main logo's sequence.
    bool init() override;

    // The loading step: 2-D projection, search paths "images" then "db", the texture registry,
    // the sounds, the services facade, every animation atlas's image, the full-screen ad cached.
    // Static: a run that starts past the intro calls it before its first scene. Safe to call
    // again (nothing is added or decoded twice; the plug-ins are started again).
    static void initAll();

    // Tells the run's hooks that the intro runs.
    void onEnter() override;

    // The KivIntro layer of `scene` (null when it holds none).
    static KivIntro* fromScene(orb::Scene* scene);
    // The main logo and the two ghost copies (A, B), children of this layer.
    orb::Sprite* getLogo() const;
    orb::Sprite* getGhost(int which) const;

private:
    std::shared_ptr<Kiv::GameSetup> setup_; // handed on to the menu
    // Jitters both ghosts around the logo's place and fades them in, holds, fades them out.
    void startGhostEffect();
};
