/*
 * Turns a character's data files into a node that can be shown and animated. loadArt's result
 * serves as buildOrStandIn's `haveArt`. slotSpriteSize and fadeIn need a real armature, so check
 * `Display::armature` for null before calling them.
 */
#include "platform/KivSkeleton.h"

#include "base/Log.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "skeleton/SkeletonFactory.h"

namespace Kiv::Skeleton {

bool loadArt(orb::skeleton::SkeletonFactory& factory, const char* skeletonPath,
             const char* atlasPath) {
    // Loaded in a statement of its own: inside the && below, a failed skeleton would skip the
    // atlas.
    const bool skeleton = factory.loadDragonBonesData(skeletonPath, "") != nullptr;
    const bool atlas = factory.loadTextureAtlasData(atlasPath, "", 0) != nullptr;
    return skeleton && atlas;
}

void smoothSlotTextures(orb::skeleton::ArmatureDisplay& display) {
    const orb::TexParams params{orb::texparam::kLinearMipmapLinear, orb::texparam::kLinear,
                                orb::texparam::kClampToEdge, orb::texparam::kClampToEdge};
    for (orb::skeleton::Slot* slot : display.getArmature()->getSlots()) {
        for (orb::Sprite* sprite : slot->getDisplayList()) {
            // Display list entries can be null or have no texture.
            if (!sprite || !sprite->getTexture()) continue;
            // The minification filter set next samples mipmaps, so they are generated first.
            sprite->getTexture()->generateMipmap();
            sprite->getTexture()->setTexParameters(params);
        }
    }
}

Display buildOrStandIn(orb::skeleton::SkeletonFactory& factory, bool haveArt, const char* tag,
                       const char* what, const char* fallback) {
    orb::RefPtr<orb::skeleton::ArmatureDisplay> armature;
    if (haveArt) armature = factory.buildArmatureDisplay("Armature", "", "");
    if (armature) {
        smoothSlotTextures(*armature);
        // Taken before the move below empties `armature`; it stays valid while `node` holds the
        // display.
        orb::skeleton::ArmatureDisplay* raw = armature.get();
        return Display{std::move(armature), raw};
    }
    ORB_LOGW_ONCE(tag, "%s unavailable; %s", what, fallback);
    return Display{orb::Node::create(), nullptr};
}

orb::Size slotSpriteSize(const orb::skeleton::ArmatureDisplay& display, const char* slot) {
    const orb::skeleton::Slot* s = display.getArmature()->getSlot(slot);
    // A missing slot and an empty one both give a zero size, so test it before dividing by it.
    const orb::Sprite* sprite = s ? s->getDisplay() : nullptr;
    return sprite ? sprite->getContentSize() : orb::Size();
}

orb::skeleton::AnimationState* fadeIn(orb::skeleton::ArmatureDisplay& display, const char* name) {
    // The two -1 defer to the animation data; 0 is the layer.
    return display.getAnimation()->fadeIn(name, -1, -1, 0, "",
                                          orb::skeleton::FadeOutMode::SameLayerAndGroup, false,
                                          true, true, true);
}

} // namespace Kiv::Skeleton
