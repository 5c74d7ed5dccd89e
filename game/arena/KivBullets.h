// KivBullets: the ship's gunfire. While firing is on, a small glowing bullet leaves just in front
// of the ship every 0.15 s and flies to the edge of the boss's body in 0.6 s, where it ends in a
// small ring flash.
//
// Visual only: bullets hit nothing, count nothing and send no event. The game layer starts and
// stops the firing; the pool of six sprites and one flash ring per sprite are built once and
// reused, so firing allocates nothing. The node tree owns the sprites and rings; ship and boss
// are plain pointers read at the moment of firing. Times are game time; main thread only.
#pragma once

#include "base/Math.h"
#include "scene/Action.h"
#include "scene/Node.h"

#include <array>

class KivHero;
class KivBoss;

namespace orb {
class Sprite;
}

namespace Kiv::Other {
class Pancake;
}

class KivBullets : public orb::Node {
public:
    static constexpr int kPoolSize = 6;
    static constexpr float kIntervalSec = 0.15f;          // between two shots
    static constexpr float kFlightSec = 4 * kIntervalSec; // muzzle to the boss's edge
    static constexpr float kFlashSec = 0.4f;              // the arrival ring
    static constexpr float kMuzzleFactor = 1.6f;          // × the ship's collision radius
    static constexpr int kZShots = 0;
    static constexpr int kZFlashes = 1; // above every shot, as a ring made on arrival would be

    // One bullet of the pool; both nodes are children of this node.
    struct Entry {
        orb::Sprite* sprite = nullptr;
        Kiv::Other::Pancake* flash = nullptr; // its arrival ring, replayed every time
        bool busy = false;
        orb::Vec2 from, to;              // the current flight, fixed when it leaves
        orb::RefPtr<orb::Action> flight; // flight then arrival, replayed every time
    };

    // Builds the pool for this ship and boss; null only when allocation fails.
    static orb::RefPtr<KivBullets> create(KivHero* hero, KivBoss* boss);
    KivBullets();
    ~KivBullets() override;
    // Keeps ship and boss and builds the pool (hidden, additive sprites); always succeeds.
    bool init(KivHero* hero, KivBoss* boss);

    // Starts firing (the first bullet leaves at once) unless firing is already on.
    void run();
    // Ends the firing; bullets in flight still arrive and flash.
    void stop();
    // True while the firing loop runs.
    bool isFiring() const;

    const std::array<Entry, kPoolSize>& getPool() const { return pool_; }

private:
    // Sends the first free bullet at the boss; nothing when all six fly.
    void fireOne();
    void arrive(int index);

    KivHero* hero_ = nullptr;
    KivBoss* boss_ = nullptr;
    std::array<Entry, kPoolSize> pool_{};
    orb::RefPtr<orb::Action> firing_; // fire one, wait 0.15 s, for ever
};
