// KivApplication: the application object the engine drives. On launch it sets the frame rate,
// the design resolution (360 × 640, no border) and the content scale, reads the game's settings
// and runs the first scene: the intro (which preloads everything), or for runs that skip it the
// main menu or a game, after the intro's loading step. It pauses and resumes the frame loop and
// the music with the app. While it runs, saved files are written after each frame (only what
// changed, once per file), when the app goes to the background and when the loop ends.
//
// Its members are the choice of first scene and the run's game setup. The start hook creates the
// one instance and keeps it. Main thread only.
#pragma once

#include "platform/Application.h"

#include <memory>

namespace Kiv {
struct GameSetup;
}

class KivApplication : public orb::Application {
public:
    // The window's title: the game's name.
    static constexpr const char* kWindowTitle = "Veltranix";
    // The application's name: the folder of the player's saved data.
    static constexpr const char* kAppName = "veltranix";
    // A desktop window keeps a portrait view with bars around it: no narrower than 9:21 (the
    // tallest phones still fill it) and no wider than 3:4.
    static constexpr float kMinViewAspect = 9.0f / 21.0f;
    static constexpr float kMaxViewAspect = 3.0f / 4.0f;

    // Where a launch starts: the intro (a player's launch), or past it, loaded, at the main menu
    // or in a game.
    enum class FirstScene { Intro, Menu, Game };

    // Its games are set up by `setup` (null: a player's).
    explicit KivApplication(FirstScene first = FirstScene::Intro,
                            std::shared_ptr<Kiv::GameSetup> setup = nullptr);
    ~KivApplication() override;

    // Sets up the view and runs the first scene; false when it cannot be built.
    bool launch() override;
    // Stops the frame loop, pauses the music and writes every save that waits.
    void didEnterBackground() override;
    // Writes the saves the frame made: each changed file once, after the frame.
    void didPresentFrame() override;
    // Writes what waits; saves are written at once again from here.
    void willStop() override;
    // Restarts the frame loop and resumes the music.
    void willEnterForeground() override;
    // F11 or Alt+Enter: the player's fullscreen setting follows (saved at once), so the settings
    // row, the keys and the next launch agree.
    void didChangeFullscreen(bool on) override;
    // RGBA 8888, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // Content scale for a frame `frameHeightPx` pixels high: 2.4 above 768, 1.2 above 320,
    // else 0.5.
    static float contentScaleForFrameHeight(float frameHeightPx);

    // The start hook: logs one line under "main", destroys any previous application and
    // creates a new one starting at `first`, kept until the next call or process exit. Never
    // null.
    static KivApplication* startHook(FirstScene first = FirstScene::Intro,
                                     std::shared_ptr<Kiv::GameSetup> setup = nullptr);

private:
    // Every kept file: the shared data's two and, on a desktop, the records' two.
    static void deferSaves(bool on);
    static void flushSaves();

    FirstScene first_;
    std::shared_ptr<Kiv::GameSetup> setup_; // handed to the first scene
};
