// Parsed skeleton and texture-atlas data: armatures, bones, slots, skins, animations, regions.
//
// Plain immutable records filled once by the parser and shared (std::shared_ptr) by the factory
// that loaded them and every armature built from them, so an armature outlives its factory.
// Everything is already in the engine's convention: y up, angles in radians counter-clockwise,
// times in seconds. Nothing here touches files, textures or the scene; no allocation after load.
// Meshes, IK, path constraints, FFD and nested armatures are not represented (skipped at load).
#pragma once

#include "base/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orb::skeleton {

// Local transform of a bone or display (y up, radians). Matrix: scale, then skew/rotate, then
// translate: a = scX·cos(skY), b = scX·sin(skY), c = −scY·sin(skX), d = scY·cos(skX).
struct Transform {
    float x = 0, y = 0;
    float skX = 0, skY = 0; // radians; skX == skY is a pure rotation
    float scX = 1, scY = 1;
    Affine toMatrix() const;
};

// Colour transform: multipliers 0..1, offsets in 0..255 units (alpha offset in 0..255 too).
struct ColorTransform {
    float aM = 1, rM = 1, gM = 1, bM = 1;
    float aO = 0, rO = 0, gO = 0, bO = 0;
    bool operator==(const ColorTransform&) const = default;
};

// Easing of a key toward its successor.
struct Tween {
    enum class Kind : uint8_t { None, Linear, Easing, Curve };
    Kind kind = Kind::None;
    float easing = 0;             // Kind::Easing: −1 (ease in) .. 1 (ease out), up to 2
    std::array<float, 4> curve{}; // Kind::Curve: cubic Bézier control points x1,y1,x2,y2
    // Eased progress for linear progress p in [0, 1]; None holds (returns 0).
    float apply(float p) const;
};

// One key of a two-value channel (translate x,y; rotate: a = rotation, b = skew; scale x,y).
struct ValueKey {
    float time = 0, duration = 0; // seconds
    Tween tween;
    float a = 0, b = 0;
    // Rotate only. direction 0: the shorter way; +1 counter-clockwise, −1 clockwise (y up),
    // then `extraTurns` full turns more that way.
    int8_t direction = 0;
    int16_t extraTurns = 0;
};

struct BoneTimeline {
    int bone = -1;
    float offset = 0; // phase shift, fraction of the animation
    std::vector<ValueKey> translate, rotate, scale;
};

struct DisplayKey {
    float time = 0;
    int displayIndex = 0;
};

struct ColorKey {
    float time = 0, duration = 0;
    Tween tween;
    ColorTransform color;
};

struct SlotTimeline {
    int slot = -1;
    std::vector<DisplayKey> display;
    std::vector<ColorKey> color;
};

// A custom frame event, a sound event or a "play animation" action on the main timeline.
struct ActionData {
    enum class Type : uint8_t { Play = 0, Frame = 10, Sound = 11 };
    Type type = Type::Frame;
    float time = 0;
    std::string name;
    std::string bone, slot;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
};

struct ZOrderKey {
    float time = 0;
    std::vector<int> offsets; // slotIndex, offset pairs
};

struct AnimationData {
    std::string name;
    float duration = 0;   // seconds
    int frameCount = 0;   // duration in frames, as stored
    int playTimes = 1;    // 0 = forever
    float fadeInTime = 0; // seconds
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<ActionData> actions; // sorted by time
    std::vector<ZOrderKey> zOrder;
};

struct BoneData {
    std::string name;
    int parent = -1;
    float length = 0;
    Transform transform;
    bool inheritRotation = true;
    bool inheritScale = true;
};

struct DisplayData {
    enum class Type : uint8_t { Image, Armature, Mesh, BoundingBox };
    Type type = Type::Image;
    std::string name;
    std::string path; // texture name (name when absent)
    Transform transform;
    Vec2 pivot{0.5f, 0.5f}; // fraction of the untrimmed image, measured from its top-left
};

struct SlotData {
    std::string name;
    int bone = -1;
    int displayIndex = 0; // −1: nothing shown
    ColorTransform color;
    std::string blendMode; // "" = normal
};

struct SkinData {
    std::string name;
    std::vector<std::vector<DisplayData>> slotDisplays; // by slot index; empty = no entry
};

struct ArmatureData {
    std::string name;
    std::string type = "Armature";
    float frameRate = 24;
    Rect aabb;                   // y down as stored
    std::vector<BoneData> bones; // parents before children
    std::vector<SlotData> slots; // setup draw order
    std::vector<SkinData> skins; // the default skin ("") first when present
    std::vector<AnimationData> animations;
    std::string defaultAnimation; // from defaultActions; "" = none

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const SkinData* findSkin(const std::string& name) const; // "" = the first skin
    const AnimationData* findAnimation(const std::string& name) const;
};

struct DragonBonesData {
    std::string name;
    std::string version;
    float frameRate = 24;
    std::vector<ArmatureData> armatures;

    const ArmatureData* findArmature(const std::string& name) const; // "" = the first
};

// One packed region of an atlas image (pixels, origin top-left, y down). x, y, width, height
// are the block as stored in the atlas; a rotated region is stored turned 90° clockwise, so it
// shows `height` wide and `width` high. The trim frame is in the shown orientation.
struct TextureRegion {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;
    float frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0; // trim; frameWidth 0 = none
    bool rotated = false;
    bool trimmed() const { return frameWidth > 0 && frameHeight > 0; }
    // Size of the packed pixels as shown.
    Size displaySize() const { return rotated ? Size{height, width} : Size{width, height}; }
    // Untrimmed image size.
    Size originalSize() const { return trimmed() ? Size{frameWidth, frameHeight} : displaySize(); }
};

struct TextureAtlasData {
    std::string name;
    std::string imagePath; // as stored, relative to the atlas file
    float width = 0, height = 0;
    float scale = 1;
    std::vector<TextureRegion> regions;

    const TextureRegion* findRegion(const std::string& name) const;
};

} // namespace orb::skeleton
