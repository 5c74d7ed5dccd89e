// Skeleton: atlas packing, the DragonBones 4.5 JSON writer and the pose evaluator.
//
// The atlas is a power-of-two PNG (the game mipmaps skeleton textures, which GL ES 2 allows only
// for power-of-two sizes) packed in shelves, untrimmed, with a gap so that mip levels do not
// bleed. Numbers are rounded to 1/100 so the JSON reads well and compares stably.
#include "art/Skeleton.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace assetgen {

using Json = nlohmann::ordered_json;

// Checks a Skeleton model, packs its part images into one atlas, writes the atlas and two JSON
// files, and computes poses of the same model in memory. writeSkeleton validates before anything
// else, so packing and output can rely on names that resolve and parents that come first.
// poseSlots, poseBounds and drawPose all start from evaluate, which builds bone matrices in list
// order, and then place each slot's display on its bone. Files and poses pass layout values
// through the same rounding. The model passed in is the sole state, and scaleLayout alone changes
// it.
const SkPart* Skeleton::part(const std::string& name) const {
    // The first match wins if a name occurs twice. The result points into `parts`, so it goes
    // stale once that vector grows or is replaced.
    for (const SkPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// An unknown name gives null, which evaluate takes as the setup pose, so a mistyped animation name
// poses the skeleton at rest instead of failing.
const SkAnim* Skeleton::anim(const std::string& name) const {
    for (const SkAnim& a : anims)
        if (a.name == name) return &a;
    return nullptr;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used between parts and also along the atlas border, so a part needs its own width plus 8 pixels.
constexpr int kGap = 4;

// Every number is written rounded to 1/10000, and the pose evaluator reads the same rounded
// values, so the model poses exactly as the file does.
double r2(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    // A tiny negative such as -0.00003 rounds to -0.0, which compares equal to 0 and is replaced
    // by plain zero here.
    return r == 0 ? 0.0 : r; // never "-0.0"
}

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). The field order is that of cairo_matrix_init,
// so drawPose can hand the fields over unchanged.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Scales first, then rotates, then moves. With rot 90 and unit scale, a is 0 and b is 1, so a
// point on +x lands on +y, which is downward here.
Affine local(double x, double y, double rot, double sx, double sy) {
    const double rad = rot * kPi / 180.0;
    return {sx * std::cos(rad), sx * std::sin(rad), -sy * std::sin(rad), sy * std::cos(rad), x, y};
}

// The result applies `l` first and `p` second, so the parent must be the left argument; swapping
// them would move the child in the wrong space.
Affine mul(const Affine& p, const Affine& l) {
    return {p.a * l.a + p.c * l.b, p.b * l.a + p.d * l.b,          p.a * l.c + p.c * l.d,
            p.b * l.c + p.d * l.d, p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
}

// Top-left corner of a part in atlas pixels; the list stays parallel to `sk.parts`, whatever order
// the parts are packed in.
struct Placement {
    int x = 0, y = 0;
};

// Shelf packing into the smallest power-of-two atlas; parts sorted tallest first.
bool pack(const Skeleton& sk, std::vector<Placement>& at, int& outW, int& outH) {
    std::vector<size_t> order(sk.parts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps parts of equal height in model order, so the same model gives the same
    // atlas. Sorting indices leaves the parts themselves untouched.
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
        return sk.parts[l].image.height() > sk.parts[r].image.height();
    });
    long bestArea = -1;
    // Each width gets a full trial layout. A single 100x50 part needs 108 pixels across, so 64 is
    // rejected and 128 works; its height need of 58 rounds up to 64, giving 128x64.
    for (int w = 64; w <= 4096; w *= 2) {
        std::vector<Placement> cur(sk.parts.size());
        int x = kGap, y = kGap, shelf = 0;
        bool fits = true;
        for (size_t i : order) {
            const int pw = sk.parts[i].image.width(), ph = sk.parts[i].image.height();
            if (pw + 2 * kGap > w) {
                fits = false;
                break;
            }
            // Starts a new shelf below the tallest part of the current one. The width check above
            // ensures that a part at the start of a shelf fits, so no shelf is left empty.
            if (x + pw + kGap > w) {
                x = kGap;
                y += shelf + kGap;
                shelf = 0;
            }
            cur[i] = {x, y};
            x += pw + kGap;
            shelf = std::max(shelf, ph);
        }
        if (!fits) continue;
        int h = 64;
        while (h < y + shelf + kGap)
            h *= 2;
        const long area = static_cast<long>(w) * h;
        // Smallest area first, then the squarest (a very tall strip is awkward for GPUs).
        if (bestArea < 0 || area < bestArea ||
            (area == bestArea && std::max(w, h) < std::max(outW, outH))) {
            bestArea = area;
            at = cur;
            outW = w;
            outH = h;
        }
    }
    // Fails only if some part is wider than 4088 pixels, the widest trial less both gaps. A model
    // with no parts still gets a 64x64 atlas.
    return bestArea > 0;
}

// Leaves out values that round to the defaults, 0 for position and angle and 1 for scale, so an
// identity transform becomes an empty object. Equal skX and skY express a pure rotation without
// skew.
Json transformJson(double x, double y, double rot, double sx, double sy) {
    Json t = Json::object();
    if (r2(x) != 0) t["x"] = r2(x);
    if (r2(y) != 0) t["y"] = r2(y);
    if (r2(rot) != 0) {
        t["skX"] = r2(rot);
        t["skY"] = r2(rot);
    }
    if (r2(sx) != 1) t["scX"] = r2(sx);
    if (r2(sy) != 1) t["scY"] = r2(sy);
    return t;
}

template <class Key> int frameDuration(const std::vector<Key>& keys, size_t i) {
    // A key lasts until the next one, and the last has nothing to lead to. Keys at 0, 6 and 12
    // give durations 6, 6 and 0, which add up to the animation's 12 frames.
    if (i + 1 >= keys.size()) return 0;
    return static_cast<int>(std::lround(keys[i + 1].t - keys[i].t));
}

Json animJson(const SkAnim& a) {
    Json j;
    j["name"] = a.name;
    j["duration"] = a.duration;
    j["playTimes"] = a.playTimes;
    Json bones = Json::array();
    for (const BoneTrack& tr : a.bones) {
        Json frames = Json::array();
        for (size_t i = 0; i < tr.keys.size(); ++i) {
            const BoneKey& k = tr.keys[i];
            Json f;
            f["duration"] = frameDuration(tr.keys, i);
            // Zero asks for the linear tween that evaluate computes, and null for a hold. The last
            // key has no successor to tween toward, so the field is left out.
            if (i + 1 < tr.keys.size()) f["tweenEasing"] = k.tween ? Json(0) : Json(nullptr);
            f["transform"] = transformJson(k.x, k.y, k.rot, k.sx, k.sy);
            frames.push_back(f);
        }
        bones.push_back(Json{{"name", tr.bone}, {"frame", frames}});
    }
    j["bone"] = bones;
    Json slots = Json::array();
    for (const SlotTrack& tr : a.slots) {
        // Colour is written for all keys of a track or for none, so a track that fades also states
        // its fully opaque keys.
        const bool coloured = std::any_of(tr.keys.begin(), tr.keys.end(),
                                          [](const SlotKey& k) { return k.alpha != 1; });
        Json frames = Json::array();
        for (size_t i = 0; i < tr.keys.size(); ++i) {
            const SlotKey& k = tr.keys[i];
            Json f;
            f["duration"] = frameDuration(tr.keys, i);
            if (i + 1 < tr.keys.size()) f["tweenEasing"] = k.tween ? Json(0) : Json(nullptr);
            f["displayIndex"] = k.displayIndex;
            // Alpha goes out as a whole percentage, so 0.5 becomes 50; poseSlots rounds to the
            // same step.
            if (coloured) f["color"] = Json{{"aM", static_cast<int>(std::lround(k.alpha * 100))}};
            frames.push_back(f);
        }
        slots.push_back(Json{{"name", tr.slot}, {"frame", frames}});
    }
    j["slot"] = slots;
    j["frame"] = Json::array();
    j["ffd"] = Json::array();
    return j;
}

// World matrices of every bone in the pose of animation `a` at frame t (null = setup).
struct Pose {
    // Keyed by bone name, while the two maps below are keyed by slot name.
    std::map<std::string, Affine> world;
    std::map<std::string, int> display;
    std::map<std::string, double> alpha;
};

// Leaves `t` and `tween` alone, since those steer the interpolation and are not pose values.
BoneKey rounded(BoneKey k) {
    k.x = r2(k.x);
    k.y = r2(k.y);
    k.rot = r2(k.rot);
    k.sx = r2(k.sx);
    k.sy = r2(k.sy);
    return k;
}

// Turns the short way round. From 350 to 10 the difference of -340 becomes +20, so halfway is 360,
// not 180. An exact half turn goes in the positive direction, and the result is not wrapped.
double lerpAngle(double a, double b, double p) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return a + d * p;
}

// Poses bones first and slots second. Without an animation `t` has no effect and the setup values
// stand.
Pose evaluate(const Skeleton& sk, const SkAnim* a, double t) {
    Pose pose;
    for (const SkBone& b : sk.bones) {
        double x = r2(b.x), y = r2(b.y), rot = r2(b.rot), sx = r2(b.sx), sy = r2(b.sy);
        // The search runs to the end, so the later of two tracks for one bone is the one used.
        const BoneTrack* tr = nullptr;
        if (a)
            for (const BoneTrack& bt : a->bones)
                if (bt.bone == b.name) tr = &bt;
        if (tr && !tr->keys.empty()) {
            size_t i = 0;
            // Stops at the last key at or before t. A time past the end therefore stays on the
            // final key, and one before the first key uses the first.
            while (i + 1 < tr->keys.size() && tr->keys[i + 1].t <= t)
                ++i;
            BoneKey k = rounded(tr->keys[i]);
            if (k.tween && i + 1 < tr->keys.size()) {
                const BoneKey n = rounded(tr->keys[i + 1]);
                // With keys at 0 and 12, t = 3 gives 0.25. The tiny minimum keeps keys that share
                // a time from dividing by zero.
                const double p = std::clamp((t - k.t) / std::max(1e-9, n.t - k.t), 0.0, 1.0);
                k.x += (n.x - k.x) * p;
                k.y += (n.y - k.y) * p;
                k.rot = lerpAngle(k.rot, n.rot, p);
                k.sx += (n.sx - k.sx) * p;
                k.sy += (n.sy - k.sy) * p;
            }
            x += k.x;
            y += k.y;
            rot += k.rot;
            sx *= k.sx;
            sy *= k.sy;
        }
        const Affine l = local(x, y, rot, sx, sy);
        // Bones are visited in list order, so a parent's matrix must already be stored. A name not
        // found, as for a root, makes the local matrix the world matrix.
        auto parent = pose.world.find(b.parent);
        pose.world[b.name] = parent == pose.world.end() ? l : mul(parent->second, l);
    }
    for (const SkSlot& s : sk.slots) {
        int di = s.displayIndex;
        double alpha = 1;
        const SlotTrack* tr = nullptr;
        if (a)
            for (const SlotTrack& st : a->slots)
                if (st.slot == s.name) tr = &st;
        if (tr && !tr->keys.empty()) {
            size_t i = 0;
            while (i + 1 < tr->keys.size() && tr->keys[i + 1].t <= t)
                ++i;
            // A key's index replaces the slot's setup index outright and switches at the key's own
            // frame; alpha alone is blended toward the next key.
            di = tr->keys[i].displayIndex;
            alpha = tr->keys[i].alpha;
            if (tr->keys[i].tween && i + 1 < tr->keys.size()) {
                const SlotKey& n = tr->keys[i + 1];
                const double p =
                    std::clamp((t - tr->keys[i].t) / std::max(1e-9, n.t - tr->keys[i].t), 0.0, 1.0);
                alpha += (n.alpha - alpha) * p;
            }
        }
        pose.display[s.name] = di;
        pose.alpha[s.name] = alpha;
    }
    return pose;
}

// Stops at the first problem and prints it. It guards the assumptions of the code that follows:
// parents precede children, and slots and displays refer to things that exist.
bool validate(const Skeleton& sk) {
    auto hasBone = [&](const std::string& n) {
        return std::any_of(sk.bones.begin(), sk.bones.end(),
                           [&](const SkBone& b) { return b.name == n; });
    };
    for (size_t i = 0; i < sk.bones.size(); ++i) {
        const std::string& p = sk.bones[i].parent;
        // Only earlier bones count, so a bone that names itself or a later bone is rejected, which
        // also rules out cycles.
        bool before = p.empty();
        for (size_t j = 0; j < i && !before; ++j)
            before = sk.bones[j].name == p;
        if (!before) {
            std::fprintf(stderr, "assetgen: art: %s: bone %s has no earlier parent %s\n",
                         sk.base.c_str(), sk.bones[i].name.c_str(), p.c_str());
            return false;
        }
    }
    for (const SkSlot& s : sk.slots) {
        if (!hasBone(s.bone)) {
            std::fprintf(stderr, "assetgen: art: %s: slot %s on missing bone %s\n", sk.base.c_str(),
                         s.name.c_str(), s.bone.c_str());
            return false;
        }
        for (const SkDisplay& d : s.displays)
            if (!sk.part(d.part)) {
                std::fprintf(stderr, "assetgen: art: %s: missing part %s\n", sk.base.c_str(),
                             d.part.c_str());
                return false;
            }
    }
    for (const SkAnim& a : sk.anims) {
        // The emptiness test must come before front() and back(), which are undefined on an empty
        // vector. Fixing both ends makes the written durations span the whole animation.
        for (const BoneTrack& t : a.bones)
            if (!hasBone(t.bone) || t.keys.empty() || t.keys.front().t != 0 ||
                std::lround(t.keys.back().t) != a.duration) {
                std::fprintf(stderr, "assetgen: art: %s/%s: bad track %s\n", sk.base.c_str(),
                             a.name.c_str(), t.bone.c_str());
                return false;
            }
        for (const SlotTrack& t : a.slots)
            if (t.keys.empty() || t.keys.front().t != 0 ||
                std::lround(t.keys.back().t) != a.duration) {
                std::fprintf(stderr, "assetgen: art: %s/%s: bad slot track %s\n", sk.base.c_str(),
                             a.name.c_str(), t.slot.c_str());
                return false;
            }
    }
    return true;
}

bool writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text << '\n';
    // A failed open is caught here too, because writes to a failed stream leave it failed.
    if (!out) {
        std::fprintf(stderr, "assetgen: art: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeSkeleton(const Skeleton& sk, const std::filesystem::path& dbRoot) {
    if (!validate(sk)) return false;
    std::vector<Placement> at;
    int aw = 0, ah = 0;
    if (!pack(sk, at, aw, ah)) {
        std::fprintf(stderr, "assetgen: art: %s: parts do not fit an atlas\n", sk.base.c_str());
        return false;
    }
    Image atlas(aw, ah);
    Json subs = Json::array();
    {
        // The inner block ends the Pen's life before the atlas is saved below.
        Pen pen(atlas);
        for (size_t i = 0; i < sk.parts.size(); ++i) {
            const SkPart& p = sk.parts[i];
            // The source offset puts the image's top-left corner at the same x and y that are
            // recorded in the sub-texture entry.
            cairo_set_source_surface(*pen, p.image.surface(), at[i].x, at[i].y);
            cairo_paint(*pen);
            subs.push_back(Json{{"name", p.name},
                                {"x", at[i].x},
                                {"y", at[i].y},
                                {"width", p.image.width()},
                                {"height", p.image.height()}});
        }
    }
    const std::filesystem::path dir = dbRoot / sk.folder;
    const std::string png = sk.base + "_tex.png";
    if (!atlas.writePng(dir / png)) return false;
    Json tex;
    tex["name"] = sk.base;
    tex["imagePath"] = png;
    tex["width"] = aw;
    tex["height"] = ah;
    tex["SubTexture"] = subs;

    Json skinSlots = Json::array();
    Json slots = Json::array();
    int z = 0;
    for (const SkSlot& s : sk.slots) {
        Json sj{{"name", s.name}, {"parent", s.bone}};
        if (s.displayIndex != 0) sj["displayIndex"] = s.displayIndex;
        // Numbers the slots in list order, which is also the order in which drawPose paints them.
        sj["z"] = z++;
        slots.push_back(sj);
        Json displays = Json::array();
        for (const SkDisplay& d : s.displays)
            displays.push_back(Json{{"name", d.part},
                                    {"type", "image"},
                                    {"transform", transformJson(d.x, d.y, d.rot, 1, 1)}});
        skinSlots.push_back(Json{{"name", s.name}, {"display", displays}});
    }
    // The armature's box comes from the setup pose, so animations that reach outside it do not
    // enlarge it.
    const Bounds bb = poseBounds(sk, "", 0);
    const double x0 = bb.x0, y0 = bb.y0, x1 = bb.x1, y1 = bb.y1;
    Json bones = Json::array();
    for (const SkBone& b : sk.bones) {
        Json bj{{"name", b.name}};
        if (!b.parent.empty()) bj["parent"] = b.parent;
        bj["transform"] = transformJson(b.x, b.y, b.rot, b.sx, b.sy);
        bones.push_back(bj);
    }
    Json anims = Json::array();
    for (const SkAnim& a : sk.anims)
        anims.push_back(animJson(a));

    Json arm;
    arm["name"] = "Armature";
    arm["type"] = "Armature";
    arm["frameRate"] = sk.frameRate;
    arm["aabb"] =
        Json{{"x", r2(x0)}, {"y", r2(y0)}, {"width", r2(x1 - x0)}, {"height", r2(y1 - y0)}};
    arm["bone"] = bones;
    arm["slot"] = slots;
    arm["skin"] = Json::array({Json{{"name", ""}, {"slot", skinSlots}}});
    arm["animation"] = anims;
    Json ske;
    ske["frameRate"] = sk.frameRate;
    ske["name"] = sk.base;
    ske["version"] = "4.5";
    ske["isGlobal"] = 0;
    ske["armature"] = Json::array({arm});
    // The texture JSON is attempted only after the skeleton JSON has been written.
    return writeText(dir / (sk.base + "_ske.json"), ske.dump(1)) &&
           writeText(dir / (sk.base + "_tex.json"), tex.dump(1));
}

// Angles and scale factors are ratios and stay as they are, and part images are not resized. Calls
// compound: two calls with 2 enlarge the layout fourfold.
void scaleLayout(Skeleton& sk, double k) {
    for (SkBone& b : sk.bones) {
        b.x *= k;
        b.y *= k;
    }
    for (SkSlot& s : sk.slots)
        for (SkDisplay& d : s.displays) {
            d.x *= k;
            d.y *= k;
        }
    for (SkAnim& a : sk.anims)
        for (BoneTrack& t : a.bones)
            for (BoneKey& key : t.keys) {
                key.x *= k;
                key.y *= k;
            }
}

std::vector<SlotPose> poseSlots(const Skeleton& sk, const std::string& anim, double t) {
    const Pose pose = evaluate(sk, anim.empty() ? nullptr : sk.anim(anim), t);
    std::vector<SlotPose> out;
    for (const SkSlot& s : sk.slots) {
        SlotPose sp{s.name, pose.display.at(s.name), 0, 0,
                    std::round(pose.alpha.at(s.name) * 100) / 100};
        Affine m = pose.world.at(s.bone);
        // A slot showing nothing is still reported, with its bone's origin as the position.
        if (sp.displayIndex >= 0 && sp.displayIndex < static_cast<int>(s.displays.size())) {
            const SkDisplay& d = s.displays[static_cast<size_t>(sp.displayIndex)];
            m = mul(m, local(r2(d.x), r2(d.y), r2(d.rot), 1, 1));
        }
        sp.x = m.tx;
        sp.y = m.ty;
        out.push_back(sp);
    }
    return out;
}

Bounds poseBounds(const Skeleton& sk, const std::string& anim, double t) {
    const Pose pose = evaluate(sk, anim.empty() ? nullptr : sk.anim(anim), t);
    // Starts inside out, so the first corner tested sets all four sides.
    Bounds b{1e9, 1e9, -1e9, -1e9};
    for (const SkSlot& s : sk.slots) {
        const int di = pose.display.at(s.name);
        if (di < 0 || di >= static_cast<int>(s.displays.size())) continue;
        const SkDisplay& d = s.displays[static_cast<size_t>(di)];
        const SkPart* p = sk.part(d.part);
        if (!p) continue;
        const Affine m = mul(pose.world.at(s.bone), local(r2(d.x), r2(d.y), r2(d.rot), 1, 1));
        const double hw = p->image.width() / 2.0, hh = p->image.height() / 2.0;
        // The signs visit the four corners around the image centre. A 40x20 image turned by 90
        // degrees gives a box 20 wide and 40 high. Alpha is ignored, so a faded slot still counts.
        for (int cx = -1; cx <= 1; cx += 2)
            for (int cy = -1; cy <= 1; cy += 2) {
                const double px = m.a * cx * hw + m.c * cy * hh + m.tx;
                const double py = m.b * cx * hw + m.d * cy * hh + m.ty;
                b.x0 = std::min(b.x0, px);
                b.y0 = std::min(b.y0, py);
                b.x1 = std::max(b.x1, px);
                b.y1 = std::max(b.y1, py);
            }
    }
    // With nothing shown the box is still inside out, and a zero box is returned instead.
    if (b.x0 > b.x1) b = {};
    return b;
}

void drawPose(cairo_t* cr, const Skeleton& sk, const std::string& anim, double t, double x,
              double y, double scale) {
    const Pose pose = evaluate(sk, anim.empty() ? nullptr : sk.anim(anim), t);
    for (const SkSlot& s : sk.slots) {
        const int di = pose.display.at(s.name);
        if (di < 0 || di >= static_cast<int>(s.displays.size())) continue;
        const SkDisplay& d = s.displays[static_cast<size_t>(di)];
        const SkPart* p = sk.part(d.part);
        if (!p) continue;
        const Affine m = mul(pose.world.at(s.bone), local(r2(d.x), r2(d.y), r2(d.rot), 1, 1));
        cairo_save(cr);
        // Cairo applies the latest transform to points first: display matrix, then scale, then
        // this shift. So x and y are in the caller's units and are not scaled.
        cairo_translate(cr, x, y);
        cairo_scale(cr, scale, scale);
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_transform(cr, &cm);
        // Shifts the image by half its size, because a display's origin is the image centre.
        cairo_set_source_surface(cr, p->image.surface(), -p->image.width() / 2.0,
                                 -p->image.height() / 2.0);
        cairo_paint_with_alpha(cr, std::clamp(pose.alpha.at(s.name), 0.0, 1.0));
        cairo_restore(cr);
    }
}

namespace {
// Makes n + 1 keys, with i % n bringing the first value back at the end. Four values over 10
// frames land at 0, 3, 5, 8 and 10 after rounding. n must be at least 1, since it is a divisor.
template <class Fill> BoneTrack cycle(const std::string& bone, int duration, size_t n, Fill fill) {
    BoneTrack tr{bone, {}};
    for (size_t i = 0; i <= n; ++i) {
        BoneKey k;
        k.t = std::round(static_cast<double>(duration) * static_cast<double>(i) /
                         static_cast<double>(n));
        fill(k, i % n);
        tr.keys.push_back(k);
    }
    return tr;
}
} // namespace

BoneTrack cycleRot(const std::string& bone, int duration, std::vector<double> rots) {
    return cycle(bone, duration, rots.size(), [&](BoneKey& k, size_t i) { k.rot = rots[i]; });
}

BoneTrack cycleY(const std::string& bone, int duration, std::vector<double> ys) {
    return cycle(bone, duration, ys.size(), [&](BoneKey& k, size_t i) { k.y = ys[i]; });
}

BoneTrack cycleScale(const std::string& bone, int duration, std::vector<double> sx,
                     std::vector<double> sy) {
    return cycle(bone, duration, sx.size(), [&](BoneKey& k, size_t i) {
        k.sx = sx[i];
        // A shorter `sy` repeats its last value, so one entry can serve the whole cycle; it needs
        // at least one. The number of keys follows `sx`.
        k.sy = sy[std::min(i, sy.size() - 1)];
    });
}

} // namespace assetgen
