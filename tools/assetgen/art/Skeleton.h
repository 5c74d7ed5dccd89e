// Skeleton: our in-memory model of one animated character, and the three things done with it:
// pack its part images into an atlas, write the DragonBones 4.5 JSON pair plus atlas PNG, and
// pose it at a time for the contact sheet.
//
// Coordinates are the file format's own: x right, y DOWN, angles in degrees, positive turns +x
// toward +y (clockwise on screen). Keyframe values are offsets from the setup pose (translate and
// rotate add, scale multiplies), exactly as written to the file. Times are in frames at
// `frameRate`. The model owns its part images; nothing here keeps global state.
#pragma once

#include "art/Canvas.h"

#include <filesystem>
#include <string>
#include <vector>

namespace assetgen {

struct SkPart {
    std::string name; // texture name in the atlas, e.g. "boss/bread_back_1"
    Image image;
};

struct SkBone {
    std::string name, parent; // empty parent = root
    double x = 0, y = 0, rot = 0, sx = 1, sy = 1;
};

struct SkDisplay {
    std::string part; // SkPart name
    double x = 0, y = 0, rot = 0;
};

struct SkSlot {
    std::string name, bone;
    std::vector<SkDisplay> displays;
    int displayIndex = 0; // -1 = nothing shown
};

// One bone key at frame `t` (absolute); values are offsets from the setup pose.
struct BoneKey {
    double t = 0;
    double x = 0, y = 0, rot = 0, sx = 1, sy = 1;
    bool tween = true; // false = hold until the next key
};

// One slot key at frame `t`: display index (steps) and alpha multiplier 0..1 (tweens).
struct SlotKey {
    double t = 0;
    int displayIndex = 0;
    double alpha = 1;
    bool tween = true;
};

struct BoneTrack {
    std::string bone;
    std::vector<BoneKey> keys; // sorted by t, first at 0, last at the animation's duration
};

struct SlotTrack {
    std::string slot;
    std::vector<SlotKey> keys;
};

struct SkAnim {
    std::string name;
    int duration = 24; // frames
    int playTimes = 0; // 0 = loop forever
    std::vector<BoneTrack> bones;
    std::vector<SlotTrack> slots;
};

struct Skeleton {
    std::string folder; // "boss_new"
    std::string base;   // "Boss_new": files Boss_new_ske.json, Boss_new_tex.json, Boss_new_tex.png
    int frameRate = 24;
    std::vector<SkPart> parts;
    std::vector<SkBone> bones; // parents before children
    std::vector<SkSlot> slots; // draw order, first drawn first
    std::vector<SkAnim> anims;

    const SkPart* part(const std::string& name) const;
    const SkAnim* anim(const std::string& name) const;
};

// Writes db/<folder>/<base>_ske.json, _tex.json and _tex.png under `dbRoot`. Returns false
// (after printing why) on failure, including a model that names a missing bone or part.
bool writeSkeleton(const Skeleton& sk, const std::filesystem::path& dbRoot);

// Draws the skeleton posed at frame `t` of animation `anim` (empty = setup pose) with the
// armature origin at (x, y) and uniform scale `scale`.
void drawPose(cairo_t* cr, const Skeleton& sk, const std::string& anim, double t, double x,
              double y, double scale);

// Multiplies every position (bones, displays, translation keys) by k, for art drawn k times
// larger than the grid its layout was written on.
void scaleLayout(Skeleton& sk, double k);

// Where each slot's current display sits in that pose: display index and the display origin
// (image centre) in armature space, y down. For checking a runtime against our model.
struct SlotPose {
    std::string slot;
    int displayIndex = 0;
    double x = 0, y = 0;
    double alpha = 1;
};
std::vector<SlotPose> poseSlots(const Skeleton& sk, const std::string& anim, double t);

// Bounding box (x0, y0, x1, y1) of the shown displays in that pose, in armature space.
struct Bounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Bounds poseBounds(const Skeleton& sk, const std::string& anim, double t);

// Key helpers: a loop track whose keys are spread evenly over `duration` frames and whose last
// key repeats the first, so the cycle is seamless.
BoneTrack cycleRot(const std::string& bone, int duration, std::vector<double> rots);
BoneTrack cycleY(const std::string& bone, int duration, std::vector<double> ys);
BoneTrack cycleScale(const std::string& bone, int duration, std::vector<double> sx,
                     std::vector<double> sy);

} // namespace assetgen
