// DragonBones JSON reader: skeleton files (4.x, 5.x) and texture atlases.
//
// Every key is optional unless named below and gets the format's default; wrong-typed values
// read as their default. Required: the version (major 4 or 5), the `armature` list, names of
// armatures, bones, slots and animations, a slot's bone, an atlas's `imagePath`, `SubTexture`
// list and each region's name and rectangle. nlohmann-json is used in its non-throwing mode and
// any stray exception is caught here, so nothing escapes to callers.
#include "skeleton/SkeletonParser.h"

#include "base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orb::skeleton {

namespace {

using json = nlohmann::json;

// Turns JSON text into shared armature or atlas data, working from the top level down: skeleton,
// armature, then bones, slots, skins and animations. One Context travels through each parse,
// holding the first fatal error, the set of unsupported features met and the frame rate of the
// armature being read. Readers return false or null to abandon the whole file, while unsupported
// features are noted and reading goes on. Order matters inside an armature: bones are sorted
// before slots look them up, and both must be final before skins and timelines store indexes into
// them. The two entry points at the end do the logging.
constexpr const char* kTag = "SKELETON";

// Numbers out of range of the target type read as the default: converting them would be
// undefined behaviour, and no real file holds them.
float toFloat(const json& v, float def) {
    // Booleans and numeric strings are not numbers to the JSON library, so "12" or true gives the
    // default here.
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    // JSON numbers are held as doubles, so 1e39 is finite and still too large for a float; it
    // reads as the default.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()
               ? static_cast<float>(d)
               : def;
}

int toInt(const json& v, int def) {
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    // Written as a negated comparison so that NaN also takes the default. The limit is symmetric,
    // which rejects INT_MIN as well; callers can therefore pass the result to std::abs without
    // overflow.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<int>::max()))) return def;
    // The range check above has already run, so neither a 64-bit integer nor the narrowing to int
    // can overflow here.
    if (v.is_number_integer()) return static_cast<int>(v.get<int64_t>());
    // Fractions round to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(d));
}

float num(const json& o, const char* key, float def) {
    if (!o.is_object()) return def;
    auto it = o.find(key);
    return it == o.end() ? def : toFloat(*it, def);
}

int integer(const json& o, const char* key, int def) {
    if (!o.is_object()) return def;
    auto it = o.find(key);
    if (it == o.end()) return def;
    // Flags and counts share this reader, so true reads as 1 and false as 0 before toInt, which
    // would reject a boolean.
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return toInt(*it, def);
}

bool boolean(const json& o, const char* key, bool def) {
    if (!o.is_object()) return def;
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    // The mirror of integer(): a flag written as 0 or 1 is accepted, with any non-zero number
    // meaning true.
    if (it->is_number()) return it->get<double>() != 0;
    return def;
}

std::string str(const json& o, const char* key, const std::string& def = {}) {
    if (!o.is_object()) return def;
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return def;
    return it->get<std::string>();
}

// Returns a reference into `o`, or to one shared null value when the key is absent or `o` is not
// an object. Calls can be nested without checks because the other readers take null as "use the
// default". The reference lasts only as long as `o`, so do not pass a temporary and keep the
// result.
const json& member(const json& o, const char* key) {
    static const json kNull;
    if (!o.is_object()) return kNull;
    auto it = o.find(key);
    return it == o.end() ? kNull : *it;
}

// A list member; a missing or non-array member reads as empty.
const json& list(const json& o, const char* key) {
    // The array check matters to the loops over the result: iterating a JSON object would visit
    // its values, and iterating a lone number or string would visit that value once.
    static const json kEmpty = json::array();
    const json& m = member(o, key);
    return m.is_array() ? m : kEmpty;
}

// Negated because flipping the y axis reverses the sense of rotation: 90 in the file becomes -π/2
// here. It must stay paired with the negated y values, or bones would turn against their own
// offsets.
float degToRadFlipped(float deg) { return -deg * kPi / 180.0f; }

float normalizeAngle(float a) {
    // remainder can return either end of the range for the same direction, so the next line folds
    // -π onto π and each direction has one value. For example, 340° becomes -20°.
    a = std::remainder(a, 2 * kPi); // [−π, π]
    if (a <= -kPi) a += 2 * kPi;
    return a;
}

// Data transform (y down, degrees) → engine transform (y up, radians, flipped).
Transform readTransform(const json& t) {
    // A missing transform arrives as null and comes out as the identity: zero offset and angles,
    // scale 1.
    Transform r;
    r.x = num(t, "x", 0);
    r.y = -num(t, "y", 0);
    r.skX = degToRadFlipped(num(t, "skX", 0));
    r.skY = degToRadFlipped(num(t, "skY", 0));
    r.scX = num(t, "scX", 1);
    r.scY = num(t, "scY", 1);
    return r;
}

ColorTransform readColor(const json& c) {
    ColorTransform r;
    // Multipliers are percentages in the file and become factors, so 50 gives 0.5 and a missing
    // colour leaves the slot unchanged. The offsets below are kept in the file's own units.
    r.aM = num(c, "aM", 100) / 100.0f;
    r.rM = num(c, "rM", 100) / 100.0f;
    r.gM = num(c, "gM", 100) / 100.0f;
    r.bM = num(c, "bM", 100) / 100.0f;
    r.aO = num(c, "aO", 0);
    r.rO = num(c, "rO", 0);
    r.gO = num(c, "gO", 0);
    r.bO = num(c, "bO", 0);
    return r;
}

// tweenEasing null/absent → hold (unless a curve is given), 0 → linear, else the easing value.
Tween readTween(const json& f) {
    Tween t;
    const json& curve = member(f, "curve");
    // A curve wins over tweenEasing, but only when its first four values are all numbers;
    // otherwise the easing below decides. Values after the fourth are not read.
    if (curve.is_array() && curve.size() >= 4 &&
        std::all_of(curve.begin(), curve.begin() + 4,
                    [](const json& v) { return v.is_number(); })) {
        t.kind = Tween::Kind::Curve;
        for (int i = 0; i < 4; ++i)
            t.curve[i] = toFloat(curve[i], 0);
        return t;
    }
    const json& e = member(f, "tweenEasing");
    // NAN serves as the default so that an out-of-range number can be told from a real 0. Such a
    // number leaves the tween at its initial kind instead of turning it linear.
    if (e.is_number() && std::isfinite(toFloat(e, NAN))) {
        const float v = toFloat(e, 0);
        t.kind = v == 0 ? Tween::Kind::Linear : Tween::Kind::Easing;
        t.easing = v;
    }
    return t;
}

// State of one parse, created anew for each file by the entry points, so errors and notes never
// carry over from one file to the next.
struct Context {
    std::string source;
    std::string error;
    std::vector<std::string> skipped;
    // readArmature sets this before it reads any animation, and the timeline readers divide by it.
    // It has to stay above zero.
    float frameRate = 24;

    // Keeps the first message, which lies closest to the cause; later calls do not replace it. It
    // returns false so a bool reader can fail in one statement, and pointer-returning readers add
    // `, nullptr`.
    bool fail(std::string msg) {
        if (error.empty()) error = std::move(msg);
        return false;
    }
    void skip(const std::string& what) {
        // Each distinct text is stored once, so a feature used by hundreds of keys takes up one
        // entry in the final log line.
        if (std::find(skipped.begin(), skipped.end(), what) == skipped.end())
            skipped.push_back(what);
    }
};

// Walks a keyframe list, handing each key with its start time and duration in seconds.
// The display multiplies colours (and adds the alpha offset); adding rgb offsets would need a
// second vertex colour, so files using them are told.
void noteOffsets(const ColorTransform& c, Context& ctx) {
    // Only the rgb offsets are reported; the alpha offset is applied by the display and needs no
    // note.
    if (c.rO != 0 || c.gO != 0 || c.bO != 0) ctx.skip("colour offsets rO/gO/bO (not drawn)");
}

// Positions are summed in frames and divided only when handed out. Durations of 6, 0 and 18 at 24
// fps give start times 0, 0.25 and 0.25 seconds: a zero-length key shares its start with the next
// one. Entries that are not objects are passed over and take up no time.
template <class Fn> void forEachKey(const json& frames, float frameRate, Fn&& fn) {
    float pos = 0;
    for (const json& f : frames) {
        if (!f.is_object()) continue;
        // Negative durations count as zero, which keeps start times from ever running backwards
        // within a list.
        const float d = std::max(0.0f, num(f, "duration", 1));
        fn(f, pos / frameRate, d / frameRate);
        pos += d;
    }
}

// Fills only the turn direction and whole extra turns of `k`; the angles are set by the caller.
// The two layouts count differently, as the branches show, so the flag must match the layout the
// key came from.
void readRotation(const json& f, ValueKey& k, bool v55) {
    if (v55) {
        const int cw = integer(f, "clockwise", 0);
        // Clockwise in the files stays clockwise on screen, which is negative in our y-up angles.
        k.direction = static_cast<int8_t>(cw > 0 ? -1 : cw < 0 ? 1 : 0);
        // The first unit only picks the direction; further ones add full turns. A value of 1 gives
        // direction -1 with no extra turn, and -3 gives direction 1 with two.
        k.extraTurns = static_cast<int16_t>(std::max(0, std::abs(cw) - 1));
    } else {
        const int turns = integer(f, "tweenRotate", 0);
        k.direction = static_cast<int8_t>(turns > 0 ? -1 : turns < 0 ? 1 : 0);
        // Here every unit is a full extra turn, so 1 gives direction -1 and one extra turn, unlike
        // the same value in the other layout.
        k.extraTurns = static_cast<int16_t>(std::abs(turns));
    }
}

void readEventList(const json& events, float time, std::vector<ActionData>& out) {
    for (const json& e : events) {
        if (!e.is_object()) continue;
        ActionData a;
        a.type = ActionData::Type::Frame;
        a.time = time;
        a.name = str(e, "name");
        a.bone = str(e, "bone");
        a.slot = str(e, "slot");
        // Entries of the wrong type are dropped, not replaced, so later ones move up: [1, "x", 3]
        // becomes {1, 3}. The floats and strings below follow the same rule.
        for (const json& v : list(e, "ints"))
            if (v.is_number()) a.ints.push_back(toInt(v, 0));
        for (const json& v : list(e, "floats"))
            if (v.is_number()) a.floats.push_back(toFloat(v, 0));
        for (const json& v : list(e, "strings"))
            if (v.is_string()) a.strings.push_back(v.get<std::string>());
        out.push_back(std::move(a));
    }
}

// Main-timeline (and 4.5 bone) key: events, sounds and actions in all three layouts.
void readKeyActions(const json& f, float time, const std::string& bone,
                    std::vector<ActionData>& out) {
    // Stamps the key's time and bone on each action. The bone is empty when called for the main
    // timeline.
    auto add = [&](ActionData::Type type, std::string name) {
        ActionData a;
        a.type = type;
        a.time = time;
        a.name = std::move(name);
        a.bone = bone;
        out.push_back(std::move(a));
    };
    // Within one key the order is event, sound, event list, then actions. The sort at the end of
    // readAnimation is stable, so actions with equal times keep this order.
    if (const std::string e = str(f, "event"); !e.empty()) add(ActionData::Type::Frame, e);
    if (const std::string s = str(f, "sound"); !s.empty()) add(ActionData::Type::Sound, s);
    readEventList(list(f, "events"), time, out);
    // The `actions` list is preferred, and `action` is consulted only when that is not a list.
    const json& actions =
        member(f, "actions").is_array() ? member(f, "actions") : list(f, "action");
    for (const json& a : actions) {
        // The oldest layout is a [command, argument] pair. Commands other than gotoAndPlay are
        // ignored without a note.
        if (a.is_array() && a.size() >= 2 && a[0].is_string() && a[1].is_string()) {
            if (a[0].get<std::string>() == "gotoAndPlay")
                add(ActionData::Type::Play, a[1].get<std::string>());
        } else if (a.is_object()) {
            const int type = integer(a, "type", 0);
            if (type == 0 && a.contains("gotoAndPlay")) {
                add(ActionData::Type::Play, str(a, "gotoAndPlay"));
            } else if (type == 10 || type == 11 || type == 0) {
                // Wraps the object in a one-element list to reuse the event reader, which marks
                // what it appends as Frame; the real type is then written over the appended entry.
                const size_t before = out.size();
                readEventList(json::array({a}), time, out);
                if (out.size() > before)
                    out.back().type = type == 0    ? ActionData::Type::Play
                                      : type == 11 ? ActionData::Type::Sound
                                                   : ActionData::Type::Frame;
            }
        }
    }
}

// Appends one BoneTimeline to `anim`, and for combined keys also the actions found on them. A
// timeline naming an unknown bone is noted and dropped, so a stray timeline does not reject the
// file.
void readBoneTimeline(const json& t, const ArmatureData& arm, AnimationData& anim, Context& ctx) {
    const std::string name = str(t, "name");
    const int bone = arm.findBone(name);
    if (bone < 0) {
        ctx.skip("timelines of unknown bones");
        return;
    }
    BoneTimeline bt;
    bt.bone = bone;
    bt.offset = num(t, "offset", 0);
    if (num(t, "scale", 1) != 1) ctx.skip("timeline scale");
    const float fr = ctx.frameRate;
    // The presence of a `frame` list selects the combined layout, where one key holds the whole
    // transform. Otherwise each channel has its own list with its own timing.
    if (member(t, "frame").is_array()) {
        forEachKey(list(t, "frame"), fr, [&](const json& f, float time, float dur) {
            const Transform tr = readTransform(member(f, "transform"));
            // One key is reused for the three channels. Time, duration and tween stay the same,
            // while the two values are overwritten before each push.
            ValueKey k;
            k.time = time;
            k.duration = dur;
            k.tween = readTween(f);
            k.a = tr.x;
            k.b = tr.y;
            bt.translate.push_back(k);
            k.a = tr.skY;
            // Rotation is stored as skY plus a skew. File angles skX 10 and skY 350 become -10°
            // and -350°; their difference of 340° is normalised to -20°, so the skew does not
            // swing through almost a full turn.
            k.b = normalizeAngle(tr.skX - tr.skY);
            readRotation(f, k, false);
            bt.rotate.push_back(k);
            // The turn fields belong to rotation only, so they are cleared before the same key
            // goes into the scale channel.
            k.direction = 0;
            k.extraTurns = 0;
            k.a = tr.scX;
            k.b = tr.scY;
            bt.scale.push_back(k);
            readKeyActions(f, time, name, anim.actions);
        });
    } else {
        forEachKey(list(t, "translateFrame"), fr, [&](const json& f, float time, float dur) {
            bt.translate.push_back({time, dur, readTween(f), num(f, "x", 0), -num(f, "y", 0)});
        });
        forEachKey(list(t, "rotateFrame"), fr, [&](const json& f, float time, float dur) {
            // This layout already gives rotation and skew separately, so no difference is taken;
            // both only need the flip in sign.
            ValueKey k{time, dur, readTween(f), degToRadFlipped(num(f, "rotate", 0)),
                       degToRadFlipped(num(f, "skew", 0))};
            readRotation(f, k, true);
            bt.rotate.push_back(k);
        });
        forEachKey(list(t, "scaleFrame"), fr, [&](const json& f, float time, float dur) {
            bt.scale.push_back({time, dur, readTween(f), num(f, "x", 1), num(f, "y", 1)});
        });
    }
    anim.bones.push_back(std::move(bt));
}

void readSlotTimeline(const json& t, const ArmatureData& arm, AnimationData& anim, Context& ctx) {
    const int slot = arm.findSlot(str(t, "name"));
    if (slot < 0) {
        ctx.skip("timelines of unknown slots");
        return;
    }
    SlotTimeline st;
    st.slot = slot;
    const float fr = ctx.frameRate;
    if (member(t, "frame").is_array()) {
        const json& frames = list(t, "frame");
        // Display and colour share the combined keys. A channel is filled only if at least one key
        // mentions it, since otherwise the defaults would override the slot's own display index
        // and colour.
        const bool hasDisplay = std::any_of(frames.begin(), frames.end(), [](const json& f) {
            return f.is_object() && f.contains("displayIndex");
        });
        const bool hasColor = std::any_of(frames.begin(), frames.end(), [](const json& f) {
            return f.is_object() && f.contains("color");
        });
        forEachKey(frames, fr, [&](const json& f, float time, float dur) {
            // Once the channel is in use, every key adds an entry; a key without displayIndex
            // reads as 0.
            if (hasDisplay) st.display.push_back({time, integer(f, "displayIndex", 0)});
            if (hasColor) {
                st.color.push_back({time, dur, readTween(f), readColor(member(f, "color"))});
                noteOffsets(st.color.back().color, ctx);
            }
        });
    } else {
        forEachKey(list(t, "displayFrame"), fr, [&](const json& f, float time, float) {
            st.display.push_back({time, integer(f, "value", 0)});
        });
        forEachKey(list(t, "colorFrame"), fr, [&](const json& f, float time, float dur) {
            st.color.push_back({time, dur, readTween(f), readColor(member(f, "color"))});
            noteOffsets(st.color.back().color, ctx);
        });
    }
    // A slot timeline that produced no keys is dropped, so it does not appear among the
    // animation's slots.
    if (!st.display.empty() || !st.color.empty()) anim.slots.push_back(std::move(st));
}

// Needs `arm` to have its final bones and slots, because the timelines resolve names to indexes
// here. A missing name is the only failure; everything else falls back to defaults.
bool readAnimation(const json& a, const ArmatureData& arm, Context& ctx, AnimationData& anim) {
    anim.name = str(a, "name");
    if (anim.name.empty())
        return ctx.fail("an animation of armature \"" + arm.name + "\" has no name");
    anim.frameCount = std::max(0, integer(a, "duration", 1));
    // Frames become seconds at the armature's rate: 30 frames at 24 fps last 1.25 s.
    anim.duration = static_cast<float>(anim.frameCount) / ctx.frameRate;
    anim.playTimes = std::max(0, integer(a, "playTimes", 1));
    anim.fadeInTime = std::max(0.0f, num(a, "fadeInTime", 0));
    for (const json& t : list(a, "bone"))
        readBoneTimeline(t, arm, anim, ctx);
    for (const json& t : list(a, "slot"))
        readSlotTimeline(t, arm, anim, ctx);
    forEachKey(list(a, "frame"), ctx.frameRate, [&](const json& f, float time, float) {
        readKeyActions(f, time, "", anim.actions);
    });
    const json& z = member(a, "zOrder");
    forEachKey(list(z, "frame"), ctx.frameRate, [&](const json& f, float time, float) {
        ZOrderKey k;
        k.time = time;
        for (const json& v : list(f, "zOrder"))
            if (v.is_number()) k.offsets.push_back(toInt(v, 0));
        // Offsets are read as pairs, so a leftover odd number at the end is dropped to keep the
        // list length even.
        if (k.offsets.size() % 2) k.offsets.pop_back();
        anim.zOrder.push_back(std::move(k));
    });
    if (!list(a, "ffd").empty()) ctx.skip("ffd timelines");
    // Insertion sort: stable, and the lists are short and nearly sorted already.
    for (size_t i = 1; i < anim.actions.size(); ++i)
        for (size_t j = i; j > 0 && anim.actions[j].time < anim.actions[j - 1].time; --j)
            std::swap(anim.actions[j], anim.actions[j - 1]);
    return true;
}

// Yields an entry for every kind, even those noted as unsupported, so the positions in a slot's
// display list still match the indexes used by slots and display keys.
DisplayData readDisplay(const json& d, Context& ctx) {
    DisplayData r;
    r.name = str(d, "name");
    // The path falls back to the name when absent.
    r.path = str(d, "path", r.name);
    const std::string type = str(d, "type", "image");
    if (type == "armature") {
        r.type = DisplayData::Type::Armature;
        ctx.skip("nested armature displays");
    } else if (type == "mesh") {
        r.type = DisplayData::Type::Mesh;
        ctx.skip("meshes");
    } else if (type == "boundingBox") {
        r.type = DisplayData::Type::BoundingBox;
    } else if (type != "image") {
        r.type = DisplayData::Type::BoundingBox; // shown as nothing
        ctx.skip("displays of type \"" + type + "\"");
    }
    r.transform = readTransform(member(d, "transform"));
    const json& p = member(d, "pivot");
    r.pivot = {num(p, "x", 0.5f), num(p, "y", 0.5f)};
    return r;
}

// Orders bones parents-first (the files usually are; nothing guarantees it).
bool sortBones(std::vector<BoneData>& bones, std::vector<std::string>& parents, Context& ctx,
               const std::string& armName) {
    std::vector<BoneData> sorted;
    std::vector<bool> done(bones.size(), false);
    sorted.reserve(bones.size());
    auto indexOf = [&](const std::string& n) {
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i].name == n) return static_cast<int>(i);
        return -1;
    };
    // Runs before anything is moved, while all names are still in `bones`. It also separates an
    // unknown parent from a cycle, which would look the same to the loop below.
    for (size_t i = 0; i < bones.size(); ++i)
        if (!parents[i].empty() && std::none_of(bones.begin(), bones.end(), [&](const BoneData& b) {
                return b.name == parents[i];
            }))
            return ctx.fail("bone \"" + bones[i].name + "\" of armature \"" + armName +
                            "\" has an unknown parent \"" + parents[i] + "\"");
    bool progress = true;
    while (sorted.size() < bones.size() && progress) {
        progress = false;
        for (size_t i = 0; i < bones.size(); ++i) {
            if (done[i]) continue;
            const int p = parents[i].empty() ? -1 : indexOf(parents[i]);
            if (!parents[i].empty() && p < 0) continue;
            bones[i].parent = p;
            sorted.push_back(std::move(bones[i]));
            done[i] = true;
            progress = true;
        }
    }
    // A pass that placed nothing leaves only bones waiting on each other; a bone naming itself as
    // parent ends up here too.
    if (sorted.size() < bones.size())
        return ctx.fail("the bones of armature \"" + armName + "\" form a cycle");
    bones = std::move(sorted);
    return true;
}

bool readArmature(const json& a, float topRate, Context& ctx, ArmatureData& arm) {
    arm.name = str(a, "name");
    if (arm.name.empty()) return ctx.fail("an armature has no name");
    arm.type = str(a, "type", "Armature");
    arm.frameRate = num(a, "frameRate", topRate);
    // `topRate` is already above zero, so this guarantees a positive divisor for all times in the
    // armature.
    if (arm.frameRate <= 0) arm.frameRate = topRate;
    ctx.frameRate = arm.frameRate;
    const json& box = member(a, "aabb");
    arm.aabb =
        Rect(num(box, "x", 0), num(box, "y", 0), num(box, "width", 0), num(box, "height", 0));

    // Runs parallel to arm.bones in file order, one entry per bone. Parents stay names until
    // sortBones, since a parent may come later in the file.
    std::vector<std::string> parents;
    for (const json& b : list(a, "bone")) {
        BoneData bd;
        bd.name = str(b, "name");
        if (bd.name.empty()) return ctx.fail("a bone of armature \"" + arm.name + "\" has no name");
        bd.length = num(b, "length", 0);
        bd.transform = readTransform(member(b, "transform"));
        bd.inheritRotation = boolean(b, "inheritRotation", true);
        bd.inheritScale = boolean(b, "inheritScale", true);
        if (!boolean(b, "inheritTranslation", true) || !boolean(b, "inheritReflection", true))
            ctx.skip("inheritTranslation/inheritReflection flags");
        parents.push_back(str(b, "parent"));
        arm.bones.push_back(std::move(bd));
    }
    if (!sortBones(arm.bones, parents, ctx, arm.name)) return false;

    for (const json& s : list(a, "slot")) {
        SlotData sd;
        sd.name = str(s, "name");
        if (sd.name.empty()) return ctx.fail("a slot of armature \"" + arm.name + "\" has no name");
        const std::string bone = str(s, "parent");
        sd.bone = arm.findBone(bone);
        // Unlike an unknown name in a timeline or skin, this rejects the file: a slot needs a bone
        // to hang on.
        if (sd.bone < 0)
            return ctx.fail("slot \"" + sd.name + "\" of armature \"" + arm.name +
                            "\" has an unknown bone \"" + bone + "\"");
        sd.displayIndex = integer(s, "displayIndex", 0);
        sd.color = readColor(member(s, "color"));
        noteOffsets(sd.color, ctx);
        const json& blend = member(s, "blendMode");
        if (blend.is_string() && blend.get<std::string>() != "normal") {
            sd.blendMode = blend.get<std::string>();
            // The draw supports these three; the rest draw as normal, and the file says so.
            if (sd.blendMode != "add" && sd.blendMode != "multiply" && sd.blendMode != "screen")
                ctx.skip("blend mode \"" + sd.blendMode + "\" (drawn as normal)");
        }
        arm.slots.push_back(std::move(sd));
    }

    for (const json& sk : list(a, "skin")) {
        SkinData skin;
        skin.name = str(sk, "name");
        // One list per slot, indexed like arm.slots; slots the skin does not mention keep an empty
        // list.
        skin.slotDisplays.resize(arm.slots.size());
        for (const json& s : list(sk, "slot")) {
            const int slot = arm.findSlot(str(s, "name"));
            if (slot < 0) {
                ctx.skip("skin entries of unknown slots");
                continue;
            }
            for (const json& d : list(s, "display"))
                skin.slotDisplays[slot].push_back(readDisplay(d, ctx));
        }
        arm.skins.push_back(std::move(skin));
    }
    // The default skin ("") first, the others in file order.
    for (size_t i = 1; i < arm.skins.size(); ++i)
        if (arm.skins[i].name.empty()) {
            // Rotating moves the one skin to the front and shifts those before it right by one:
            // "a", "b", "" becomes "", "a", "b". A swap would change the order of the others.
            std::rotate(arm.skins.begin(), arm.skins.begin() + long(i),
                        arm.skins.begin() + long(i) + 1);
            break;
        }

    if (!list(a, "ik").empty()) ctx.skip("IK constraints");
    if (!list(a, "path").empty() || !list(a, "constraint").empty()) ctx.skip("constraints");

    for (const json& an : list(a, "animation")) {
        AnimationData anim;
        if (!readAnimation(an, arm, ctx, anim)) return false;
        arm.animations.push_back(std::move(anim));
    }

    // Takes the first action that yields an animation name, from either the pair layout or the
    // object layout, where gotoAndPlay comes before gotoAndStop.
    for (const json& act : list(a, "defaultActions")) {
        if (act.is_array() && act.size() >= 2 && act[1].is_string())
            arm.defaultAnimation = act[1].get<std::string>();
        else if (act.is_object())
            arm.defaultAnimation = str(act, "gotoAndPlay", str(act, "gotoAndStop"));
        if (!arm.defaultAnimation.empty()) break;
    }
    return true;
}

bool supportedVersion(const std::string& v) {
    if (v.empty() || v[0] < '0' || v[0] > '9') return false;
    // atoi stops at the first non-digit, so "5.5" gives 5. The whole leading number counts: "45.0"
    // gives 45 and is refused.
    const int major = std::atoi(v.c_str());
    return major == 4 || major == 5;
}

// Called only after a successful skeleton parse, so a rejected file logs its error alone.
void reportSkipped(const Context& ctx) {
    if (ctx.skipped.empty()) return;
    std::string all;
    for (const auto& s : ctx.skipped)
        all += (all.empty() ? "" : ", ") + s;
    ORB_LOGW(kTag, "%s: skipped what this runtime does not support: %s", ctx.source.c_str(),
             all.c_str());
}

// Shared end of both entry points on failure: logs the stored message, copies it out if the caller
// passed a string, and returns null of the right type.
template <class T> std::shared_ptr<T> failWith(const Context& ctx, std::string* error) {
    ORB_LOGE(kTag, "%s: %s", ctx.source.c_str(), ctx.error.c_str());
    if (error) *error = ctx.error;
    return nullptr;
}

std::shared_ptr<DragonBonesData> parseSkeleton(std::string_view text, Context& ctx) {
    // The last argument turns exceptions off, so bad text gives a discarded value to test for. The
    // tree is local to this function; what the result keeps has been copied out of it.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return ctx.fail("not valid JSON (malformed or truncated)"), nullptr;
    if (!root.is_object())
        return ctx.fail("not a skeleton file (top level is not an object)"), nullptr;
    auto data = std::make_shared<DragonBonesData>();
    data->version = str(root, "version");
    if (data->version.empty()) return ctx.fail("no \"version\""), nullptr;
    if (!supportedVersion(data->version))
        return ctx.fail("unsupported version \"" + data->version + "\" (4.x and 5.x are read)"),
               nullptr;
    if (boolean(root, "isGlobal", false))
        return ctx.fail("absolute (isGlobal) bone data is not supported"), nullptr;
    data->name = str(root, "name");
    data->frameRate = num(root, "frameRate", 24);
    // This fallback is what lets readArmature rely on a positive rate from the top level.
    if (data->frameRate <= 0) data->frameRate = 24;
    const json& arms = member(root, "armature");
    if (!arms.is_array()) return ctx.fail("no \"armature\" list"), nullptr;
    for (const json& a : arms) {
        ArmatureData arm;
        // One bad armature rejects the whole file; no partial data is returned.
        if (!readArmature(a, data->frameRate, ctx, arm)) return nullptr;
        data->armatures.push_back(std::move(arm));
    }
    return data;
}

std::shared_ptr<TextureAtlasData> parseAtlas(std::string_view text, Context& ctx) {
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return ctx.fail("not valid JSON (malformed or truncated)"), nullptr;
    if (!root.is_object())
        return ctx.fail("not an atlas file (top level is not an object)"), nullptr;
    auto atlas = std::make_shared<TextureAtlasData>();
    atlas->name = str(root, "name");
    atlas->imagePath = str(root, "imagePath");
    if (atlas->imagePath.empty()) return ctx.fail("no \"imagePath\""), nullptr;
    atlas->width = num(root, "width", 0);
    atlas->height = num(root, "height", 0);
    atlas->scale = num(root, "scale", 1);
    if (atlas->scale <= 0) atlas->scale = 1;
    const json& subs = member(root, "SubTexture");
    if (!subs.is_array()) return ctx.fail("no \"SubTexture\" list"), nullptr;
    for (const json& s : subs) {
        TextureRegion r;
        r.name = str(s, "name");
        if (r.name.empty()) return ctx.fail("a SubTexture has no name"), nullptr;
        // Checked up front because num() would turn a missing edge into 0 and hide the mistake.
        // The frame values further down are optional and do default to 0.
        for (const char* k : {"x", "y", "width", "height"})
            if (!member(s, k).is_number())
                return ctx.fail("SubTexture \"" + r.name + "\" has no \"" + k + "\""), nullptr;
        r.x = num(s, "x", 0);
        r.y = num(s, "y", 0);
        r.width = num(s, "width", 0);
        r.height = num(s, "height", 0);
        r.frameX = num(s, "frameX", 0);
        r.frameY = num(s, "frameY", 0);
        r.frameWidth = num(s, "frameWidth", 0);
        r.frameHeight = num(s, "frameHeight", 0);
        r.rotated = boolean(s, "rotated", false);
        atlas->regions.push_back(std::move(r));
    }
    return atlas;
}

} // namespace

std::shared_ptr<DragonBonesData>
parseDragonBonesData(std::string_view text, const std::string& source, std::string* error) {
    Context ctx;
    ctx.source = source;
    std::shared_ptr<DragonBonesData> data;
    try {
        data = parseSkeleton(text, ctx);
    } catch (const std::exception& e) {
        // Keeps an earlier message if one was already recorded, since fail() stores only the
        // first.
        ctx.fail(std::string("unreadable data: ") + e.what());
        data = nullptr;
    }
    if (!data) return failWith<DragonBonesData>(ctx, error);
    reportSkipped(ctx);
    return data;
}

// Follows the same steps as the skeleton entry point, without a report of skipped features because
// the atlas reader never notes any.
std::shared_ptr<TextureAtlasData>
parseTextureAtlasData(std::string_view text, const std::string& source, std::string* error) {
    Context ctx;
    ctx.source = source;
    std::shared_ptr<TextureAtlasData> atlas;
    try {
        atlas = parseAtlas(text, ctx);
    } catch (const std::exception& e) {
        ctx.fail(std::string("unreadable data: ") + e.what());
        atlas = nullptr;
    }
    if (!atlas) return failWith<TextureAtlasData>(ctx, error);
    return atlas;
}

} // namespace orb::skeleton
