// Armature pose: world matrices of bones, display matrices of slots, draw order, event delivery.
//
// Bones are stored parents-first (the parser guarantees it), so one forward pass computes every
// world matrix. A slot without entries in the chosen skin falls back to the default skin ("").
// z-order keys move listed slots by their offset and fill the rest in setup order.
#include "skeleton/Armature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orb::skeleton {

// Keeps a skeleton's bones, slots and draw order, and turns local poses into the matrices that
// sprites are placed with. The constructor links bones and slots to the shared data by pointer and
// ends by blending a first pose. After that, each advanceTime first lets the animation player move
// on and then hands out the events it queued, so listeners run after the step. updateWorld must
// follow a change of local poses, since slot matrices are built from the bones' world matrices
// computed just before them.
const DisplayData* Slot::getDisplayData() const {
    if (!displays_ || displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= displays_->size())
        return nullptr;
    return &(*displays_)[static_cast<size_t>(displayIndex_)];
}

Sprite* Slot::getDisplay() const {
    if (displayIndex_ < 0 || static_cast<size_t>(displayIndex_) >= sprites_.size()) return nullptr;
    return sprites_[static_cast<size_t>(displayIndex_)];
}

// An index beyond the slot's display list is ignored, because sprites_ is sized once from that
// list.
void Slot::setDisplaySprite(size_t i, Sprite* s) {
    if (i < sprites_.size()) sprites_[i] = s;
}

Armature::Armature(std::shared_ptr<const DragonBonesData> data, const ArmatureData& arm,
                   const SkinData* skin)
    : data_(std::move(data)), arm_(&arm), animation_(this) {
    bones_.resize(arm.bones.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        b.data_ = &arm.bones[i];
        b.parent_ = b.data_->parent >= 0 ? &bones_[static_cast<size_t>(b.data_->parent)] : nullptr;
        b.pose_ = b.data_->transform;
        bonePtrs_.push_back(&b);
    }
    const SkinData* fallback =
        !arm.skins.empty() && arm.skins.front().name.empty() ? &arm.skins.front() : nullptr;
    slots_.resize(arm.slots.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        s.data_ = &arm.slots[i];
        s.index_ = i;
        s.bone_ = &bones_[static_cast<size_t>(s.data_->bone)];
        s.displayIndex_ = s.data_->displayIndex;
        s.color_ = s.data_->color;
        if (skin && i < skin->slotDisplays.size() && !skin->slotDisplays[i].empty())
            s.displays_ = &skin->slotDisplays[i];
        else if (fallback && i < fallback->slotDisplays.size())
            s.displays_ = &fallback->slotDisplays[i];
        s.sprites_.assign(s.displays_ ? s.displays_->size() : 0, nullptr);
        slotPtrs_.push_back(&s);
    }
    drawOrder_ = slotPtrs_;
    zScratch_.reserve(slots_.size() * 2);
    delivering_.reserve(32);
    // A clip playing and one fading in over it: the usual most, built with the armature rather
    // than on its first play in the middle of a game.
    animation_.reserveStates(2);
    animation_.apply();
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* b : bonePtrs_)
        if (b->getName() == name) return b;
    return nullptr;
}

Slot* Armature::getSlot(const std::string& name) const {
    for (Slot* s : slotPtrs_)
        if (s->getName() == name) return s;
    return nullptr;
}

namespace {
// Bit for bit, so a cached matrix is exactly the one the pose would give (signed zeros too).
bool samePose(const Transform& a, const Transform& b) {
    static_assert(sizeof(Transform) == 6 * sizeof(float), "no padding to compare");
    return std::memcmp(&a, &b, sizeof(Transform)) == 0;
}
} // namespace

void Armature::updateWorld() {
    // A bone's matrices are worked out again only when its pose or an ancestor's changed: most
    // bones of an animation hold still on most frames, and cos/sin dominate the update.
    for (Bone& b : bones_) {
        const bool localChanged = !b.localValid_ || !samePose(b.pose_, b.localPose_);
        if (localChanged) {
            b.local_ = b.pose_.toMatrix();
            b.localPose_ = b.pose_;
            b.localValid_ = true;
        }
        b.worldChanged_ = localChanged || (b.parent_ && b.parent_->worldChanged_);
        if (!b.worldChanged_) continue;
        const Affine& local = b.local_;
        if (!b.parent_) {
            b.world_ = local;
            continue;
        }
        const Affine& pw = b.parent_->world_;
        if (b.data_->inheritRotation && b.data_->inheritScale) {
            b.world_ = pw * local;
            continue;
        }
        // Position follows the parent; the orientation (and/or scale) is the bone's own.
        Affine lin = pw;
        lin.tx = lin.ty = 0;
        if (!b.data_->inheritRotation) {
            lin = Affine::identity();
        } else if (!b.data_->inheritScale) {
            const float sx = std::hypot(lin.a, lin.b), sy = std::hypot(lin.c, lin.d);
            if (sx > 0) lin.a /= sx, lin.b /= sx;
            if (sy > 0) lin.c /= sy, lin.d /= sy;
        }
        Affine w = lin * Affine{local.a, local.b, local.c, local.d, 0, 0};
        const Vec2 t = pw.apply({local.tx, local.ty});
        w.tx = t.x;
        w.ty = t.y;
        b.world_ = w;
    }
    for (Slot& s : slots_) {
        const DisplayData* d = s.getDisplayData();
        if (!d) {
            s.displayMatrix_ = s.bone_->world_;
            s.matrixDisplay_ = nullptr;
            continue;
        }
        const bool displayChanged =
            d != s.matrixDisplay_ || !samePose(d->transform, s.displayPose_);
        if (displayChanged) {
            s.displayLocal_ = d->transform.toMatrix();
            s.displayPose_ = d->transform;
            s.matrixDisplay_ = d;
        }
        if (displayChanged || s.bone_->worldChanged_)
            s.displayMatrix_ = s.bone_->world_ * s.displayLocal_;
    }
}

void Armature::applyZOrder(const std::vector<int>* offsets) {
    // Lists are compared by address, so a list edited in place would not be applied again; null
    // restores setup order.
    if (offsets == zOrderApplied_) return;
    zOrderApplied_ = offsets;
    const int n = static_cast<int>(slotPtrs_.size());
    if (!offsets) {
        drawOrder_ = slotPtrs_;
        return;
    }
    // zScratch_: [0, n) the new order (−1 = free), [n, 2n) whether a slot was placed.
    zScratch_.assign(static_cast<size_t>(2 * n), -1);
    // Entries are pairs of slot index and offset. With four slots and the pair (0, 2), slot 0
    // takes position 2 and the rest fill in around it, giving 1, 2, 0, 3.
    for (size_t i = 0; i + 1 < offsets->size(); i += 2) {
        const int slot = (*offsets)[i];
        const int64_t target = int64_t{slot} + (*offsets)[i + 1]; // a wild offset must not wrap
        // When two entries want one position the first wins; the skipped slot is placed by the
        // fill below.
        if (slot < 0 || slot >= n || target < 0 || target >= n ||
            zScratch_[static_cast<size_t>(target)] >= 0)
            continue;
        const int to = static_cast<int>(target);
        zScratch_[static_cast<size_t>(to)] = slot;
        zScratch_[static_cast<size_t>(n + slot)] = 1;
    }
    int next = 0;
    for (int i = 0; i < n; ++i) {
        if (zScratch_[static_cast<size_t>(i)] >= 0) continue;
        while (next < n && zScratch_[static_cast<size_t>(n + next)] == 1)
            ++next;
        if (next >= n) break;
        zScratch_[static_cast<size_t>(i)] = next++;
    }
    for (int i = 0; i < n; ++i) {
        const int s = zScratch_[static_cast<size_t>(i)];
        drawOrder_[static_cast<size_t>(i)] = slotPtrs_[static_cast<size_t>(s >= 0 ? s : i)];
    }
}

void Armature::deliverEvents() {
    // Listeners may start animations, which queue more events; a few rounds drain them.
    for (int round = 0; round < 4 && !animation_.pendingEvents().empty(); ++round) {
        delivering_.clear();
        // Swapping lets listeners queue new events without disturbing the loop over this batch.
        // Whatever is left after the fourth round waits for the next call.
        std::swap(delivering_, animation_.pendingEvents());
        for (EventObject& e : delivering_) {
            // Play actions start their animation here and are not passed to the callback.
            if (e.data && e.data->type == ActionData::Type::Play) {
                animation_.fadeIn(e.data->name);
                continue;
            }
            e.owner = eventOwner_;
            if (eventCallback_) eventCallback_(e);
        }
    }
    delivering_.clear();
}

void Armature::advanceTime(float dt) {
    animation_.advanceTime(dt);
    deliverEvents();
}

void Armature::invalidate() { animation_.apply(); }

} // namespace orb::skeleton
