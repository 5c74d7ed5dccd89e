// Headless stepping and input injection for tests, demos, replays and benchmarks.
//
// Steps the Director at the fixed step (kFixedStep) with no window; nothing is drawn (a test
// that wants pixels or counts calls the renderer's drawFrame after stepping). Touch helpers take
// design-space points (y up) and go through the real event dispatcher, so routing, swallowing and
// pausing behave as in a window.
#pragma once

#include "base/Math.h"
#include "scene/Director.h"
#include "scene/Event.h"

#include <cstdint>

namespace orb {

// Steps `n` fixed frames.
void stepFrames(int n);
// Steps whole frames until `sec` seconds have passed (rounded to the nearest step).
void stepSeconds(double sec);

void touchBegan(Vec2 p, int id = 0);
void touchMoved(Vec2 p, int id = 0);
void touchEnded(Vec2 p, int id = 0);
void keyPressed(KeyCode k);
void keyReleased(KeyCode k);

} // namespace orb
