// KivApplication: the application object the engine drives. On launch it sets the frame rate,
// the design resolution (360 × 640, no border) and the content scale, prepares what the intro
// will later prepare (search paths, sounds, services) and runs the first scene; it pauses and
// resumes the frame loop and the music with the app.
//
// It has no members of its own and owns nothing but what the engine's Application owns. The
// start hook creates the one instance and keeps it. Main thread only.
#pragma once

#include "platform/Application.h"

class KivApplication : public orb::Application {
public:
    // Name of the GL view (the window's title) the platform creates before launch.
    static constexpr const char* kViewName = "MyGame";
    // The application's name: the folder of the player's saved data.
    static constexpr const char* kAppName = "veltranix";
    // A desktop window keeps a portrait view with bars around it: no narrower than 9:21 (the
    // tallest phones still fill it) and no wider than 3:4.
    static constexpr float kMinViewAspect = 9.0f / 21.0f;
    static constexpr float kMaxViewAspect = 3.0f / 4.0f;

    KivApplication();
    ~KivApplication() override;

    // Sets up the view and runs the first scene (for now straight into a game scene).
    bool launch() override;
    // Stops the frame loop and pauses the music.
    void didEnterBackground() override;
    // Restarts the frame loop and resumes the music.
    void willEnterForeground() override;
    // RGBA 8888, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // Content scale for a frame `frameHeightPx` pixels high: 2.4 above 768, 1.2 above 320,
    // else 0.5.
    static float contentScaleForFrameHeight(float frameHeightPx);

    // The start hook: logs one line under "main", destroys any previous application and
    // creates a new one, kept until the next call or process exit. Never null.
    static KivApplication* startHook();
};
