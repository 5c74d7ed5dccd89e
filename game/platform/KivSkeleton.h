// Kiv::Skeleton: how the game uses the skeletal animation runtime, written once for every
// animated character: loading a skeleton and its atlas, building the armature "Armature" with
// smoothed slot textures (or a plain stand-in node when the art is missing), a slot sprite's
// size for scaling, and `fadeIn` with the game's one set of arguments.
//
// Holds no state: the caller owns its factory and the node tree owns the displays. Missing art
// is said once per process, not once per game. Main thread only.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

namespace orb {
class Node;
namespace skeleton {
class AnimationState;
class ArmatureDisplay;
class SkeletonFactory;
} // namespace skeleton
} // namespace orb

namespace Kiv::Skeleton {

// A built character: the armature display, or a plain stand-in node when the art is missing.
struct Display {
    orb::RefPtr<orb::Node> node;                        // never null
    orb::skeleton::ArmatureDisplay* armature = nullptr; // null for a stand-in; owned by `node`
};

// Loads the skeleton and the atlas (both are always tried); true when both loaded.
bool loadArt(orb::skeleton::SkeletonFactory& factory, const char* skeletonPath,
             const char* atlasPath);
// Gives every slot texture mipmaps, trilinear minification and clamped edges: characters are
// drawn far smaller than their art.
void smoothSlotTextures(orb::skeleton::ArmatureDisplay& display);
// Builds "Armature" (textures smoothed) when `haveArt`; otherwise, or when the build fails, a
// plain node, logging "<what> unavailable; <fallback>" under `tag` once per process.
Display buildOrStandIn(orb::skeleton::SkeletonFactory& factory, bool haveArt, const char* tag,
                       const char* what, const char* fallback);
// The content size of the sprite `slot` shows; zero when there is no such slot or sprite.
orb::Size slotSpriteSize(const orb::skeleton::ArmatureDisplay& display, const char* slot);
// Fades `name` in with the data's fade time and play times on layer 0, fading out the rest of
// the layer; returns the state, or null when there is no such animation.
orb::skeleton::AnimationState* fadeIn(orb::skeleton::ArmatureDisplay& display, const char* name);

} // namespace Kiv::Skeleton
