// KivBooms: the layer that shows every explosion of a game (rocket impacts, ability endings, the
// destroyed ship): a skeletal flash, a spark burst, three rings and, when asked, a long-flying
// burst of coloured debris, plus the sound "boom".
//
// Everything but the debris sits in a pool of ten sets built once at creation and replayed; a
// request that finds no free set is dropped, sound included. Debris emitters are built as
// bursts overlap and replayed once out of the tree. The layer owns its private skeleton
// factory and its debris emitters; the node tree owns every set's nodes (the pool keeps plain
// pointers), and a flying debris emitter takes itself out once its burst is over. Without the boom
// skeleton the sets play without the flash (one log line). Times are game time; main thread only.
#pragma once

#include "json98/Json.h"

#include "scene/Action.h"
#include "scene/Node.h"

#include <array>
#include <memory>
#include <vector>

namespace orb {
class ParticleSystem;
namespace skeleton {
class ArmatureDisplay;
class SkeletonFactory;
} // namespace skeleton
} // namespace orb

namespace Kiv::Other {
class Pancake;
}

class KivBooms : public orb::Node {
public:
    static constexpr int kPoolSize = 10;

    // One pooled explosion; all members are children of the layer.
    struct ExplosionSet {
        bool free = true;
        orb::ParticleSystem* sparks = nullptr;
        Kiv::Other::Pancake* ring1 = nullptr;               // expanding red ring
        Kiv::Other::Pancake* ring2 = nullptr;               // shrinking yellow disc
        Kiv::Other::Pancake* ring3 = nullptr;               // shrinking pale-yellow disc
        orb::skeleton::ArmatureDisplay* armature = nullptr; // null without the boom skeleton
        // Built once and replayed with each explosion's times: the flash's fade in, hold, fade
        // out and hide (its three timed steps kept to change), and the wait that frees the set.
        orb::ActionPtr flash;
        orb::Action* flashIn = nullptr;
        orb::Action* flashHold = nullptr;
        orb::Action* flashOut = nullptr;
        orb::ActionPtr release;
        orb::Action* releaseWait = nullptr;
    };

    // Loads the boom skeleton and builds the ten sets; null only when allocation fails.
    static orb::RefPtr<KivBooms> create();
    KivBooms();
    ~KivBooms() override;
    bool init() override;

    // Plays one explosion of a Boom payload ("x", "y", "size", "soundOn", "psDetailOn",
    // "psDetailColor.r/g/b") in the first free set; does nothing when every set is busy.
    void runExplosion(const json98::Json& boom);

    // The pool, in the order sets are taken.
    const std::array<ExplosionSet, kPoolSize>& getPool() const { return pool_; }
    // Debris emitters still flying.
    int getDebrisCount() const;
    // Debris emitters built so far (flying or waiting to be replayed).
    size_t getDebrisBuilt() const { return debris_.size(); }

    // The explosion's z-orders among the layer's children.
    static constexpr int kZRings = 0;
    static constexpr int kZParticles = 2;
    // Tag of the debris emitters.
    static constexpr int kTagDebris = 27;

private:
    void buildSet(ExplosionSet& set, size_t index);
    // A debris emitter out of the tree (its last burst over), or a new one; null only when
    // allocation fails.
    orb::ParticleSystem* takeDebris();
    // Scales the armature so that its exp_1 display is `width` wide.
    static void fitArmature(orb::skeleton::ArmatureDisplay* armature, float width);

    std::unique_ptr<orb::skeleton::SkeletonFactory> factory_;
    bool hasSkeleton_ = false;
    std::array<ExplosionSet, kPoolSize> pool_{};
    // Every debris emitter built; one in the tree is flying, one out of it waits for a burst.
    std::vector<orb::RefPtr<orb::ParticleSystem>> debris_;
};
