// Autoplay: a simple built-in player for demos and soak runs. It holds the left or the right
// half of the screen for a while, lets go for a while, now and then slides across the middle,
// at intervals drawn from a random stream of its own, so the game's lrand48() sequence is left
// untouched. Now and then it plays a hold with the arrow keys instead.
//
// Its touches and keys go through the engine's dispatcher like a person's (so --record captures
// them). It plans in fixed steps and reads nothing of the game but the visible area. Main thread
// only.
#pragma once

#include <cstdint>

namespace Kiv::Run {

class Autoplay {
public:
    explicit Autoplay(uint64_t seed);
    // Delivers this step's touches (call once per fixed step, before the step).
    void step(uint64_t frame);
    // Next value of the player's own stream (splitmix64).
    uint64_t nextRandom();

private:
    // A whole number in [lo, hi].
    int range(int lo, int hi);
    // Holds (or, while holding, moves to) the left or right side: a touch or an arrow key.
    void press(bool left, bool began);
    // Lets go of the current side.
    void release();

    uint64_t state_;
    uint64_t nextChange_ = 0; // step of the next decision
    bool holding_ = false;
    bool left_ = true;
    bool keys_ = false; // this hold uses the arrow keys
};

} // namespace Kiv::Run
