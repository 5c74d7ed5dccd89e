// The render demo scene: a gradient sky, a rotating ring of additive sprites, inverting sprites
// over a stripe, vector rings with borders, a rotated atlas region, and labels whose letter
// spacing breathes. Built from generated textures and a system (or asset) font, so it needs no
// asset tree. Used by the demo program (window / offscreen / headless) and the capture test;
// effects can be layered on top by adding children to the returned scene.
#pragma once

#include "scene/Scene.h"

#include <string>

namespace orbdemo {

// The font the demo uses: the game's if the asset tree has it, else DejaVu Sans.
std::string demoFont();
// Builds the scene for a 360×640 no-border design (call after the Director's design size is set).
orb::RefPtr<orb::Scene> createRenderDemoScene();

} // namespace orbdemo
