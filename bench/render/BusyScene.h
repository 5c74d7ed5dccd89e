// The game's busiest frame as a standalone scene, shared by the renderer benchmark and the demo:
// a gradient sky, three star layers (up to 900 particles each), the warp streak layer (400), the
// ship's motion streak, 300 sprites, 4 labels and 20 rings drawn as bordered polygons.
//
// Textures are generated here (no asset tree needed); labels use the game's font when the asset
// tree has it, else DejaVu Sans. `animate` moves everything a frame's worth (rings are rebuilt
// every frame, as the game's ring effect does), so each frame re-submits real work. Main thread.
#pragma once

#include "base/Ref.h"
#include "render/DrawNode.h"
#include "render/Label.h"
#include "render/MotionStreak.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "scene/Scene.h"

#include <string>
#include <vector>

namespace orb::bench {

struct BusyScene {
    RefPtr<Scene> scene;
    std::vector<ParticleSystem*> stars; // far, middle, near
    ParticleSystem* warp = nullptr;
    MotionStreak* trail = nullptr;
    std::vector<Sprite*> sprites;
    std::vector<Label*> labels;
    std::vector<DrawNode*> rings;
    double time = 0;
};

// Builds the scene at the 360 x 640 design size. `full` fills every emitter to capacity (the
// benchmark's worst case); otherwise emitters run at the game's own rates after a pre-warm.
// Returns false (one log line) when a part cannot be created.
bool buildBusyScene(BusyScene& out, bool full);

// Advances the scene by `dt` seconds: emitters, the ship's orbit and trail, sprite spin, rings.
// `updateEmitters` false leaves the particle systems to the scheduler they run on.
void animateBusyScene(BusyScene& s, float dt, bool updateEmitters = true);

// A font file that exists: the game's when generated assets are present, else a system font.
std::string pickFont();

} // namespace orb::bench
