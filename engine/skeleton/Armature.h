// Armature: the run-time pose of one armature: bones (local pose → world matrices), slots
// (display index, colour, draw order) and the animation player that drives them.
//
// Pure math: no files, no textures, no scene. Slots carry plain pointers to their display
// sprites, which the display node owns and places. Matrices are in armature space (y up, the
// armature's origin at 0,0). The armature keeps its data alive (shared_ptr), so it outlives the
// factory that built it. Single-threaded; advanced by its owner once per frame, allocation-free
// in steady state.
#pragma once

#include "skeleton/Animation.h"
#include "skeleton/SkeletonData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orb {
class Sprite;
}

namespace orb::skeleton {

class Armature;

class Bone {
public:
    const std::string& getName() const { return data_->name; }
    const BoneData& getData() const { return *data_; }
    Bone* getParent() const { return parent_; }
    // Local pose after animation (setup + animated offsets).
    const Transform& getPose() const { return pose_; }
    // Bone space → armature space.
    const Affine& getWorldMatrix() const { return world_; }
    Vec2 getWorldPosition() const { return {world_.tx, world_.ty}; }

private:
    friend class Armature;
    friend class Animation;
    const BoneData* data_ = nullptr;
    Bone* parent_ = nullptr;
    Transform pose_;
    Affine world_;
    // updateWorld's cache: the pose `local_` was made from, and whether world_ moved in the
    // last update (so children and slots of a bone that did not move keep their matrices).
    Transform localPose_;
    Affine local_;
    bool localValid_ = false;
    bool worldChanged_ = true;
};

class Slot {
public:
    const std::string& getName() const { return data_->name; }
    const SlotData& getData() const { return *data_; }
    Bone* getBone() const { return bone_; }
    // Position in the armature's setup slot list.
    size_t getIndex() const { return index_; }
    // Index into the skin's display list; −1 shows nothing.
    int getDisplayIndex() const { return displayIndex_; }
    // Shows display `i` (−1: none) until an animation's display timeline changes it.
    void setDisplayIndex(int i) { displayIndex_ = i; }
    // Data of the current display, or null (index −1 or out of range).
    const DisplayData* getDisplayData() const;
    // The sprite showing the current display, or null (nothing shown, or not an image).
    Sprite* getDisplay() const;
    // Every display sprite of this slot, by display index (null where not an image).
    const std::vector<Sprite*>& getDisplayList() const { return sprites_; }
    size_t getDisplayCount() const { return displays_ ? displays_->size() : 0; }
    // Data of display `i`, or null when out of range.
    const DisplayData* getDisplayDataAt(size_t i) const {
        return displays_ && i < displays_->size() ? &(*displays_)[i] : nullptr;
    }
    // Current colour transform (setup colour blended with animated colour).
    const ColorTransform& getColor() const { return color_; }
    // Current display's transform in armature space (bone world · display transform); the
    // display's image origin (its pivot) sits at the matrix origin.
    const Affine& getDisplayMatrix() const { return displayMatrix_; }

    // For the display node: attaches the sprite of display `i` (not owned).
    void setDisplaySprite(size_t i, Sprite* s);

private:
    friend class Armature;
    friend class Animation;
    const SlotData* data_ = nullptr;
    const std::vector<DisplayData>* displays_ = nullptr; // from the skin; may be null
    Bone* bone_ = nullptr;
    size_t index_ = 0;
    int displayIndex_ = -1;
    ColorTransform color_;
    Affine displayMatrix_;
    // updateWorld's cache: the display transform displayLocal_ was made from (none yet: null).
    const DisplayData* matrixDisplay_ = nullptr;
    Transform displayPose_;
    Affine displayLocal_;
    std::vector<Sprite*> sprites_;
};

class Armature {
public:
    // Builds the setup pose of `arm` (which must belong to `data`) with `skin` (null: none).
    Armature(std::shared_ptr<const DragonBonesData> data, const ArmatureData& arm,
             const SkinData* skin);
    Armature(const Armature&) = delete;
    Armature& operator=(const Armature&) = delete;

    const std::string& getName() const { return arm_->name; }
    const ArmatureData& getArmatureData() const { return *arm_; }
    const DragonBonesData& getData() const { return *data_; }

    const std::vector<Bone*>& getBones() const { return bonePtrs_; }
    // Null when absent.
    Bone* getBone(const std::string& name) const;
    // Slots in setup order.
    const std::vector<Slot*>& getSlots() const { return slotPtrs_; }
    // Null when absent.
    Slot* getSlot(const std::string& name) const;
    // Slots in the current draw order (first drawn first).
    const std::vector<Slot*>& getDrawOrder() const { return drawOrder_; }

    Animation* getAnimation() { return &animation_; }
    const Animation* getAnimation() const { return &animation_; }

    // Advances the animations by `dt` seconds, poses bones and slots, then delivers the events
    // of this step to the event callback (in the order they happened).
    void advanceTime(float dt);
    // Re-poses from the animation's current state without advancing time.
    void invalidate();

    using EventCallback = std::function<void(const EventObject&)>;
    void setEventCallback(EventCallback cb) { eventCallback_ = std::move(cb); }
    // Opaque pointer copied into every event (the display node sets itself).
    void setEventOwner(void* owner) { eventOwner_ = owner; }

private:
    friend class Animation;
    void updateWorld();
    void applyZOrder(const std::vector<int>* offsets);
    void deliverEvents();

    std::shared_ptr<const DragonBonesData> data_;
    const ArmatureData* arm_;
    std::vector<Bone> bones_;
    std::vector<Bone*> bonePtrs_;
    std::vector<Slot> slots_;
    std::vector<Slot*> slotPtrs_;
    std::vector<Slot*> drawOrder_;
    const std::vector<int>* zOrderApplied_ = nullptr;
    std::vector<int> zScratch_;
    Animation animation_;
    EventCallback eventCallback_;
    void* eventOwner_ = nullptr;
    std::vector<EventObject> delivering_;
};

} // namespace orb::skeleton
