// One boss attack forced in a whole game scene (headless, counting renderer, the ship held on
// the left so it keeps flying, a fixed seed), measured over one window of the attack's time line,
// usually its busiest second: time and heap allocations per frame.
//
// Each iteration builds the scene anew and steps it, untimed, to the window's start, so every
// iteration measures the same frames. Counters: allocs_per_frame, us_per_frame (the window's
// frames only), peak_frame_allocs (the most in one frame), peak_draw_calls (the most draw calls
// of one whole frame, everything on screen), and ship_hit (1 when the ship was hit before or in
// the window: the figures then include the kill).
//
// A window measures the attack only while the ship is untouched: a hit before the window's end
// (the game may end, the end panel would be timed instead) fails the benchmark with an error,
// unless the window says the kill belongs to it. Where a held finger cannot outfly an attack,
// the window lets the built-in dodging player fly (what it costs is not timed).
#pragma once

#include "boss/AbilityNames.h"

#include <benchmark/benchmark.h>

namespace attackbench {

struct Window {
    Kiv::Abilities::Id attack;
    long seed = 1;
    double fromSec = 0; // after the attack's first start (0.4 s into the game)
    int frames = 60;
    bool hitAllowed = false; // the window measures the kill too
    // The built-in dodging player flies the ship (from the game's start, deciding outside the
    // timed frames) instead of the held finger: for attacks that reach an orbiting ship before
    // or in their busiest second.
    bool dodge = false;
};

// Runs the benchmark loop for `window`.
void measure(benchmark::State& state, const Window& window);

} // namespace attackbench
