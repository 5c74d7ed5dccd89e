// Boss: the round bread creature with a face, in nine stages that grow more menacing (crust
// colour, spikes, angrier eyes and mouth, a third eye, then a crown).
//
// Each stage is a set of display indices ("look"); "step_N" (2 s) squashes, flashes and
// switches to look N, "loop_N" (1 s) is that stage's idle. Every animation keys every
// stage-dependent slot, so a look never depends on which animation ran before.
#include "art/Characters.h"

#include <array>
#include <cmath>
#include <map>
#include <string>

namespace assetgen {
namespace {

// Draws the boss's part images and assembles them into one skeleton with bones, slots and eighteen
// animations. The parts meet only through strings and indices: look() returns positions in the
// display lists that buildBoss() fills, and animation tracks name bones and slots by the same
// strings, so these places must change together. Drawing functions count stages from 0, while
// look(), the animations and the image names count from 1. buildBoss() draws the images first,
// then lists bones and slots, and last adds the animations, whose slot tracks come from look()
// through addLook().
constexpr double kPi = 3.14159265358979323846;
constexpr int kStages = 9;

// The crust colours the back slice, the crumb the front slice, and the glow both the halo round
// the crust and the aura.
struct StageColours {
    Rgb crust, crumb, glow;
};

// Row 0 is stage 1, so code that counts stages from 1 must subtract 1 before indexing.
const std::array<StageColours, kStages> kStage = {{
    {hex(0xf2a93b), hex(0xffe3a3), hex(0xffc850)},
    {hex(0xf28a2e), hex(0xffd08a), hex(0xff9a3c)},
    {hex(0xf0622a), hex(0xffb98a), hex(0xff6a3a)},
    {hex(0xe83a4a), hex(0xff9fae), hex(0xff3c6a)},
    {hex(0xd41f5e), hex(0xff8cc0), hex(0xff2f8f)},
    {hex(0xb21a8a), hex(0xf07ee0), hex(0xe83cff)},
    {hex(0x7a1fb0), hex(0xc08cff), hex(0x9a4cff)},
    {hex(0x4a1890), hex(0x9a6cf0), hex(0xff2050)},
    {hex(0x2a0c4a), hex(0x6a3ab0), hex(0xff1a2a)},
}};

// Spikes visible per stage, and which spike image (0 small, 1 long) the stage uses.
constexpr std::array<int, kStages> kSpikeCount = {0, 2, 2, 4, 4, 6, 6, 8, 8};
// Degrees with y pointing down, so negative angles are the upper half. Even entries lie on the
// right and each odd one mirrors the entry before it, which keeps any even count symmetric: 2
// spikes sit at -22.5 and -157.5, 4 fill the upper half, and the lower ones come last.
constexpr std::array<double, 8> kSpikeAngle = {-22.5, -157.5, -67.5, -112.5,
                                               22.5,  157.5,  67.5,  112.5};

// Takes the stage counted from 1, unlike the drawing functions. Stage 6 is the first with long
// spikes.
int spikeType(int stage) { return stage >= 6 ? 1 : 0; }

// A toast-slice silhouette in the box (x, y, w, h): two round top lobes over a squarish base.
void toastPath(cairo_t* cr, double x, double y, double w, double h) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + 0.16 * w, y + h);
    cairo_line_to(cr, x + 0.84 * w, y + h);
    cairo_curve_to(cr, x + 0.93 * w, y + h, x + 0.92 * w, y + 0.92 * h, x + 0.91 * w, y + 0.84 * h);
    cairo_line_to(cr, x + 0.89 * w, y + 0.48 * h);
    // The control points lie outside the box, at 1.04 and 1.02 of the width, but the curve itself
    // reaches only about 0.97, so the outline stays inside the box it was given.
    cairo_curve_to(cr, x + 1.04 * w, y + 0.40 * h, x + 1.02 * w, y + 0.02 * h, x + 0.5 * w, y);
    cairo_curve_to(cr, x - 0.02 * w, y + 0.02 * h, x - 0.04 * w, y + 0.40 * h, x + 0.11 * w,
                   y + 0.48 * h);
    cairo_line_to(cr, x + 0.09 * w, y + 0.84 * h);
    cairo_curve_to(cr, x + 0.08 * w, y + 0.92 * h, x + 0.07 * w, y + h, x + 0.16 * w, y + h);
    cairo_close_path(cr);
}

Image breadBack(int s) {
    const StageColours& c = kStage[static_cast<size_t>(s)];
    Image img(160, 144);
    Pen p(img);
    // The toast leaves a margin of 10 to 12 pixels to the image edge, where the glow has room. The
    // 10 and 134 passed below are the top and bottom of this box (10 + 124), so they must follow
    // if it moves.
    auto path = [](cairo_t* cr) { toastPath(cr, 12, 10, 136, 124); };
    neonShape(*p, path, shade(c.crust, 0.25), shade(c.crust, -0.35), shade(c.crust, 0.7), 3.5,
              c.glow, 8, 10, 134);
    return img;
}

Image breadFront(int s) {
    const StageColours& c = kStage[static_cast<size_t>(s)];
    Image img(128, 112);
    Pen p(img);
    cairo_t* cr = *p;
    auto path = [](cairo_t* cc) { toastPath(cc, 6, 6, 116, 100); };
    neonShape(cr, path, shade(c.crumb, 0.3), c.crumb, shade(c.crumb, 0.6), 2, c.crumb, 0, 6, 106);
    // Seeds run from 1000 to 1008, one per stage, so each stage has its own crumb pattern and a
    // rebuild does not depend on earlier random draws.
    Rng rng(1000 + static_cast<std::uint64_t>(s));
    setRgba(cr, shade(c.crumb, -0.25), 0.5);
    for (int i = 0; i < 26; ++i) {
        const double x = rng.uniform(22, 106), y = rng.uniform(30, 96);
        ellipsePath(cr, x, y, rng.uniform(1.2, 2.8), rng.uniform(0.8, 1.8));
    }
    // All 26 pores are filled as one path. Filling them one by one at half opacity would darken
    // the places where they overlap.
    cairo_fill(cr);
    return img;
}

Image aura(int s) {
    const StageColours& c = kStage[static_cast<size_t>(s)];
    Image img(128, 128);
    Pen p(img);
    // The opacity grows with the stage, from 0.35 for s = 0 to 0.75 for s = 8, and so stays below
    // 1.
    softDisc(*p, 64, 64, 63, c.glow, 0.35 + 0.05 * s);
    return img;
}

// Eyes: 0 round and friendly; 1 angry lid (side -1 left, +1 right); 2 glowing red slit.
Image eye(int kind, int side) {
    Image img(36, 36);
    Pen p(img);
    cairo_t* cr = *p;
    const double cx = 18, cy = 18;
    if (kind == 2) softDisc(cr, cx, cy, 18, hex(0xff2030), 0.9);
    circlePath(cr, cx, cy, 13);
    setRgba(cr, kind == 2 ? hex(0xffe0a0) : hex(0xffffff));
    // The path is preserved so that the outline is stroked along the same circle.
    cairo_fill_preserve(cr);
    setRgba(cr, hex(0x2a1030));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    if (kind == 2) {
        ellipsePath(cr, cx, cy, 2.6, 10);
        setRgba(cr, hex(0xd00010));
        cairo_fill(cr);
    } else {
        circlePath(cr, cx + side * 1.5, cy + 1.5, kind == 0 ? 7.5 : 6);
        setRgba(cr, kind == 0 ? hex(0x1a1030) : hex(0x6a0010));
        cairo_fill(cr);
        circlePath(cr, cx - 2, cy - 2.5, 2.6);
        setRgba(cr, hex(0xffffff));
        cairo_fill(cr);
    }
    if (kind >= 1) {
        // The lid: a slanted cut, lower at the inner corner (towards the nose).
        const double inner = side < 0 ? 36 : 0, outer = side < 0 ? 0 : 36;
        cairo_move_to(cr, outer, 0);
        cairo_line_to(cr, outer, 9);
        cairo_line_to(cr, inner, 19);
        cairo_line_to(cr, inner, 0);
        cairo_close_path(cr);
        // CLEAR erases to transparent instead of painting a lid, so the bread behind shows through
        // whatever its colour. The operator must go back to OVER, or the lid line drawn next would
        // erase as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_move_to(cr, outer, 9);
        cairo_line_to(cr, inner, 19);
        setRgba(cr, hex(0x2a1030));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    return img;
}

Image brow(int side) {
    Image img(44, 20);
    Pen p(img);
    cairo_t* cr = *p;
    // The inner end is the lower one, which gives the scowl. The round caps add 3.5 pixels past
    // each end, so ends at x = 4 and 40 still fit the 44 pixel image.
    const double inner = side < 0 ? 40 : 4, outer = side < 0 ? 4 : 40;
    cairo_move_to(cr, outer, 5);
    cairo_line_to(cr, inner, 15);
    setRgba(cr, hex(0x2a0a1a));
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return img;
}

// Mouths: 0 smile, 1 grimace, 2 frown with teeth, 3 wide fanged grin.
Image mouth(int kind) {
    // All four mouths share one canvas size, so changing the display does not change the size of
    // the image in the slot.
    Image img(64, 40);
    Pen p(img);
    cairo_t* cr = *p;
    const Rgb ink = hex(0x2a0a1a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (kind == 0) {
        cairo_move_to(cr, 14, 14);
        cairo_curve_to(cr, 22, 30, 42, 30, 50, 14);
        cairo_curve_to(cr, 42, 22, 22, 22, 14, 14);
        setRgba(cr, ink);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        ellipsePath(cr, 32, 23, 6, 2.5);
        setRgba(cr, hex(0xff6a8a));
        cairo_fill(cr);
    } else if (kind == 1) {
        cairo_rectangle(cr, 14, 14, 36, 12);
        setRgba(cr, ink);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int i = 1; i < 5; ++i) {
            cairo_move_to(cr, 14 + i * 7.2, 15);
            cairo_line_to(cr, 14 + i * 7.2, 25);
        }
        cairo_rectangle(cr, 15.5, 15.5, 33, 9);
        setRgba(cr, hex(0xf4f0e8));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    } else if (kind == 2) {
        cairo_move_to(cr, 10, 30);
        cairo_curve_to(cr, 20, 6, 44, 6, 54, 30);
        cairo_curve_to(cr, 44, 22, 20, 22, 10, 30);
        setRgba(cr, ink);
        cairo_fill(cr);
        for (double x : {22.0, 32.0, 42.0}) {
            cairo_move_to(cr, x - 4, 16);
            cairo_line_to(cr, x + 4, 16);
            cairo_line_to(cr, x, 24);
            cairo_close_path(cr);
        }
        setRgba(cr, hex(0xffffff));
        cairo_fill(cr);
    } else {
        cairo_move_to(cr, 4, 8);
        cairo_curve_to(cr, 16, 40, 48, 40, 60, 8);
        cairo_curve_to(cr, 44, 16, 20, 16, 4, 8);
        setRgba(cr, hex(0x3a0010));
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            const double x = 10 + i * 8.8;
            // The sine lowers the middle teeth by up to 2.5 pixels to follow the sagging upper
            // lip. Teeth 1 and 4 are the fangs: they run from top + 2 to top + 16, 14 pixels
            // against 7 for the others.
            const double top = 10 + 2.5 * std::sin(i * 0.55);
            cairo_move_to(cr, x - 4, top + 2);
            cairo_line_to(cr, x + 4, top + 2);
            cairo_line_to(cr, x, top + (i == 1 || i == 4 ? 16 : 9));
            cairo_close_path(cr);
        }
        setRgba(cr, hex(0xfff8f0));
        cairo_fill(cr);
        softDisc(cr, 32, 24, 10, hex(0xff2030), 0.6);
    }
    return img;
}

Image thirdEye() {
    Image img(30, 30);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 15, 15, 15, hex(0xff2040), 1);
    ellipsePath(cr, 15, 15, 11, 7);
    setRgba(cr, hex(0xfff0c0));
    cairo_fill(cr);
    ellipsePath(cr, 15, 15, 2.4, 6.5);
    setRgba(cr, hex(0xc00010));
    cairo_fill(cr);
    return img;
}

// Spikes point up (-y) with their base at the bottom edge.
Image spike(int kind) {
    const int w = kind ? 32 : 28, h = kind ? 56 : 44;
    Image img(w, h);
    Pen p(img);
    const Rgb a = kind ? hex(0xff3050) : hex(0xffe27a), b = kind ? hex(0x3a0030) : hex(0xff7a1a);
    auto path = [&](cairo_t* cr) {
        cairo_move_to(cr, w / 2.0, 4);
        cairo_curve_to(cr, w * 0.62, h * 0.4, w * 0.86, h * 0.7, w - 3.0, h - 2.0);
        cairo_line_to(cr, 3, h - 2.0);
        cairo_curve_to(cr, w * 0.14, h * 0.7, w * 0.38, h * 0.4, w / 2.0, 4);
        cairo_close_path(cr);
    };
    neonShape(*p, path, a, b, shade(a, 0.6), 2, a, 3, 4, h);
    return img;
}

Image crown() {
    Image img(100, 68);
    Pen p(img);
    cairo_t* cr = *p;
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 10, 60);
        cairo_line_to(c, 8, 18);
        cairo_line_to(c, 30, 38);
        cairo_line_to(c, 50, 8);
        cairo_line_to(c, 70, 38);
        cairo_line_to(c, 92, 18);
        cairo_line_to(c, 90, 60);
        cairo_close_path(c);
    };
    neonShape(cr, path, hex(0xfff4a0), hex(0xf09000), hex(0xfffbe0), 3, hex(0xffd23c), 5, 8, 60);
    const double gems[][3] = {{50, 46, 6}, {28, 50, 4.5}, {72, 50, 4.5}};
    for (const auto& g : gems) {
        circlePath(cr, g[0], g[1], g[2]);
        setRgba(cr, hex(0xff1a4a));
        cairo_fill(cr);
    }
    for (double x : {8.0, 50.0, 92.0}) {
        // These are the three outer tips of the crown's path: the middle one is at y = 8 and the
        // side ones at 18, so the pearls must move with the path.
        circlePath(cr, x, x == 50 ? 8 : 18, 4.5);
        setRgba(cr, hex(0xffffff));
        cairo_fill(cr);
    }
    return img;
}

using Look = std::map<std::string, int>;

// The same name serves as bone and slot, with i counted from 0.
std::string spikeSlot(int i) { return "spike_" + std::to_string(i); }

// Display index of every stage-dependent slot for stage s (1..9).
Look look(int s) {
    // Returns the same set of keys for each stage, which addLook() relies on, and uses -1 for a
    // slot that shows nothing. Stage 7, for example, gives eyes 2, brows 0, third eye 0, mouth 3,
    // no crown, and long spikes in slots 0 to 5 with 6 and 7 hidden.
    Look l;
    l["aura"] = s - 1;
    l["bread_back"] = s - 1;
    l["bread_front"] = s - 1;
    const int eyeKind = s <= 2 ? 0 : (s <= 5 ? 1 : 2);
    l["eye_l"] = eyeKind;
    l["eye_r"] = eyeKind;
    l["brow_l"] = s >= 3 ? 0 : -1;
    l["brow_r"] = s >= 3 ? 0 : -1;
    l["eye_3"] = s >= 7 ? 0 : -1;
    l["mouth"] = s <= 2 ? 0 : (s <= 4 ? 1 : (s <= 6 ? 2 : 3));
    l["crown"] = s >= 9 ? 0 : -1;
    for (int i = 0; i < 8; ++i)
        l[spikeSlot(i)] = i < kSpikeCount[static_cast<size_t>(s - 1)] ? spikeType(s) : -1;
    return l;
}

// Slot tracks holding `from` until frame `at`, then `to` until `end`.
void addLook(SkAnim& a, const Look& from, const Look& to, double at, int end) {
    for (const auto& [slot, idx] : to) {
        SlotTrack tr{slot, {}};
        // With at = 0 this key is left out, since it would share frame 0 with the next one; `from`
        // is then not used. Otherwise at() throws if the two looks do not have the same slots.
        if (at > 0) tr.keys.push_back({0, from.at(slot), 1, false});
        tr.keys.push_back({at, idx, 1, false});
        // Repeats the index at the last frame so that the track spans the whole animation.
        tr.keys.push_back({static_cast<double>(end), idx, 1, false});
        a.slots.push_back(tr);
    }
}

BoneTrack keys(const std::string& bone, std::vector<BoneKey> k) { return {bone, std::move(k)}; }

// The three helpers each set one kind of change and leave the others neutral. Values are relative
// to the bone's rest pose: the aura bone rests at scale 1.8 and is still keyed around 1.
BoneKey sc(double t, double sx, double sy) { return {t, 0, 0, 0, sx, sy, true}; }
BoneKey mv(double t, double x, double y) { return {t, x, y, 0, 1, 1, true}; }
BoneKey rt(double t, double r) { return {t, 0, 0, r, 1, 1, true}; }

SkAnim loopAnim(int s) {
    SkAnim a{"loop_" + std::to_string(s), 24, 0, {}, {}};
    // Idle movement grows from 1 at stage 1 to 1.96 at stage 9, where the body widens by about 7
    // percent at frame 6. The tracks end on the values they start with, so the loop closes without
    // a jump.
    const double amp = 1 + 0.12 * (s - 1);
    a.bones.push_back(
        keys("body", {sc(0, 1, 1), sc(6, 1 + 0.035 * amp, 1 - 0.03 * amp), sc(12, 1, 1),
                      sc(18, 1 - 0.025 * amp, 1 + 0.035 * amp), sc(24, 1, 1)}));
    a.bones.push_back(keys("face", {mv(0, 0, 0), mv(12, 0, 2.5), mv(24, 0, 0)}));
    a.bones.push_back(
        keys("aura", {sc(0, 1, 1), sc(12, 1 + 0.08 * amp, 1 + 0.08 * amp), sc(24, 1, 1)}));
    for (const char* e : {"eye_l", "eye_r"}) {
        // Follows the eye images chosen in look(): round and lidded eyes blink, flattened to a
        // tenth at frame 19, while the slit eyes from stage 6 on pulse and never close.
        if (s < 6)
            a.bones.push_back(keys(
                e, {sc(0, 1, 1), sc(17, 1, 1), sc(19, 1.05, 0.1), sc(21, 1, 1), sc(24, 1, 1)}));
        else
            a.bones.push_back(keys(e, {sc(0, 1, 1), sc(12, 1.12, 1.12), sc(24, 1, 1)}));
    }
    if (s >= 3) {
        a.bones.push_back(
            keys("spikes", {rt(0, 0), rt(6, 2 + 0.4 * s), rt(18, -2 - 0.4 * s), rt(24, 0)}));
        for (int i = 0; i < 8; ++i) {
            // Even spikes are on the right and stretch at frame 6, odd ones are on the left and
            // stretch at frame 18, so the two sides take turns. Slots hidden at this stage get a
            // track too, which shows nothing.
            const double ph = i % 2 ? 18 : 6;
            a.bones.push_back(keys(spikeSlot(i), {sc(0, 1, 1), sc(ph, 1, 1.18), sc(24, 1, 1)}));
        }
    }
    if (s >= 3) a.bones.push_back(keys("brow_l", {rt(0, 0), rt(12, -6), rt(24, 0)}));
    if (s >= 3) a.bones.push_back(keys("brow_r", {rt(0, 0), rt(12, 6), rt(24, 0)}));
    if (s >= 5) a.bones.push_back(keys("mouth", {sc(0, 1, 1), sc(12, 1.06, 1.18), sc(24, 1, 1)}));
    if (s >= 7) {
        std::vector<BoneKey> tremble;
        // The sign flips with each key, two frames apart, and the size grows from 0.8 at stage 7
        // to 2.4 at stage 9. The inner test forces 0 at frames 0 and 24, so the shake starts and
        // ends at rest.
        for (int f = 0; f <= 24; f += 2)
            tremble.push_back(mv(f, (f % 4 ? 1 : -1) * (f % 24 ? 0.8 * (s - 6) : 0), 0));
        a.bones.push_back(keys("root", tremble));
        a.bones.push_back(keys("eye_3", {sc(0, 1, 1), sc(12, 1.25, 1.25), sc(24, 1, 1)}));
    }
    // Written out in full because these keys move and turn the crown at once, and mv() and rt()
    // each reset the other channel.
    if (s == 9)
        a.bones.push_back(keys("crown", {{0, 0, 0, 0, 1, 1, true},
                                         {6, 0, -3, 4, 1, 1, true},
                                         {18, 0, -3, -4, 1, 1, true},
                                         {24, 0, 0, 0, 1, 1, true}}));
    addLook(a, look(s), look(s), 0, a.duration);
    return a;
}

SkAnim stepAnim(int s) {
    SkAnim a{"step_" + std::to_string(s), 48, 1, {}, {}};
    // Stage 1 has no predecessor, so it points to itself and prev - 1 stays a valid index below.
    const int prev = s == 1 ? 1 : s - 1;
    const double sw = 20; // the frame at which the new look appears
    if (s == 1) {
        a.bones.push_back(keys("body", {sc(0, 0.2, 0.2), sc(16, 1.2, 1.2), sc(24, 0.9, 0.9),
                                        sc(32, 1.06, 1.06), sc(40, 0.98, 0.98), sc(48, 1, 1)}));
    } else {
        // The body is squashed flattest at frame 16 and springs tall by 22, so the images change
        // at frame 20 in the middle of the fastest movement.
        a.bones.push_back(keys("body", {sc(0, 1, 1), sc(8, 1.1, 0.88), sc(16, 1.14, 0.84),
                                        sc(22, 0.86, 1.22), sc(28, 1.18, 0.9), sc(34, 0.95, 1.05),
                                        sc(40, 1.03, 0.98), sc(48, 1, 1)}));
        std::vector<BoneKey> shake;
        const double amp = 2 + 0.5 * s;
        // Shakes from side to side until the new look appears, by 3 at stage 2 and 6.5 at stage 9.
        // The keys after the loop add a hop of 10 upwards and the landing.
        for (int f = 0; f <= 20; f += 2)
            shake.push_back(mv(f, f == 0 ? 0 : (f % 4 ? amp : -amp), 0));
        shake.push_back(mv(22, 0, -10));
        shake.push_back(mv(30, 0, 0));
        shake.push_back(mv(48, 0, 0));
        a.bones.push_back(keys("root", shake));
    }
    a.bones.push_back(keys(
        "aura", {sc(0, 1, 1), sc(sw, 0.8, 0.8), sc(24, 1.7, 1.7), sc(36, 1, 1), sc(48, 1, 1)}));
    // The eyes are nearly shut at frame 18, two frames before their image changes, and open wide
    // afterwards, so the change happens behind the blink.
    for (const char* e : {"eye_l", "eye_r"})
        a.bones.push_back(keys(
            e, {sc(0, 1, 1), sc(18, 1.1, 0.15), sc(24, 1.3, 1.3), sc(32, 1, 1), sc(48, 1, 1)}));
    a.bones.push_back(keys(
        "mouth", {sc(0, 1, 1), sc(18, 1.2, 0.6), sc(24, 1, 1.35), sc(34, 1, 1), sc(48, 1, 1)}));
    const int had = s == 1 ? 0 : kSpikeCount[static_cast<size_t>(prev - 1)];
    // True only for stage 6, where the spikes turn long. There had is 4, so spikes 0 to 3 withdraw
    // and grow back while 4 and 5 sprout for the first time.
    const bool regrow = s > 1 && spikeType(s) != spikeType(prev);
    // Only the spikes visible after the step get a track. The counts in kSpikeCount never fall, so
    // no spike ever has to be animated away.
    for (int i = 0; i < kSpikeCount[static_cast<size_t>(s - 1)]; ++i) {
        if (i >= had)
            a.bones.push_back(
                keys(spikeSlot(i), {sc(0, 0.01, 0.01), sc(sw, 0.01, 0.01), sc(30, 1.3, 1.35),
                                    sc(38, 0.9, 0.9), sc(48, 1, 1)}));
        else if (regrow) // the old spike withdraws just before the new kind pushes out
            a.bones.push_back(
                keys(spikeSlot(i), {sc(0, 1, 1), sc(12, 1.1, 1.2), sc(sw, 0.01, 0.01),
                                    sc(30, 1.3, 1.35), sc(38, 0.9, 0.9), sc(48, 1, 1)}));
        else
            a.bones.push_back(
                keys(spikeSlot(i), {sc(0, 1, 1), sc(sw, 1.1, 1.25), sc(30, 1, 1), sc(48, 1, 1)}));
    }
    a.bones.push_back(keys("spikes", {rt(0, 0), rt(sw, -8), rt(30, 6), rt(40, -2), rt(48, 0)}));
    // Stages 3, 7 and 9 are those where look() first shows the brows, the third eye and the crown.
    // If a threshold moves there, its entrance here must move too, or the part pops in without
    // growing.
    if (s == 3) {
        a.bones.push_back(keys("brow_l", {sc(0, 0.01, 0.01), sc(sw, 0.01, 0.01), sc(28, 1.2, 1.2),
                                          sc(36, 1, 1), sc(48, 1, 1)}));
        a.bones.push_back(keys("brow_r", {sc(0, 0.01, 0.01), sc(sw, 0.01, 0.01), sc(28, 1.2, 1.2),
                                          sc(36, 1, 1), sc(48, 1, 1)}));
    }
    if (s == 7)
        a.bones.push_back(keys("eye_3", {sc(0, 0.01, 0.01), sc(sw, 0.01, 0.01), sc(30, 1.4, 1.4),
                                         sc(38, 1, 1), sc(48, 1, 1)}));
    if (s == 9)
        a.bones.push_back(keys("crown", {mv(0, 0, -90), mv(sw, 0, -90), mv(32, 0, 0), mv(36, 0, -8),
                                         mv(40, 0, 0), mv(48, 0, 0)}));
    // Stage 1 shows its look from frame 0, having no earlier one to hold; later stages keep the
    // previous look until frame 20.
    addLook(a, look(prev), look(s), s == 1 ? 0 : sw, a.duration);
    return a;
}

} // namespace

Skeleton buildBoss() {
    Skeleton sk;
    sk.folder = "boss_new";
    sk.base = "Boss_new";
    for (int s = 0; s < kStages; ++s) {
        sk.parts.push_back({"boss/bread_back_" + std::to_string(s + 1), breadBack(s)});
        sk.parts.push_back({"boss/bread_front_" + std::to_string(s + 1), breadFront(s)});
        sk.parts.push_back({"boss/aura_" + std::to_string(s + 1), aura(s)});
    }
    // One image serves both eyes of the friendly look, so both pupils sit 1.5 pixels to the left.
    // The later kinds need a left and a right image because their lids slant towards the nose.
    sk.parts.push_back({"boss/eye_0", eye(0, -1)});
    sk.parts.push_back({"boss/eye_l_1", eye(1, -1)});
    sk.parts.push_back({"boss/eye_r_1", eye(1, 1)});
    sk.parts.push_back({"boss/eye_l_2", eye(2, -1)});
    sk.parts.push_back({"boss/eye_r_2", eye(2, 1)});
    sk.parts.push_back({"boss/brow_l", brow(-1)});
    sk.parts.push_back({"boss/brow_r", brow(1)});
    for (int m = 0; m < 4; ++m)
        sk.parts.push_back({"boss/mouth_" + std::to_string(m), mouth(m)});
    sk.parts.push_back({"boss/eye_3", thirdEye()});
    sk.parts.push_back({"boss/spike_0", spike(0)});
    sk.parts.push_back({"boss/spike_1", spike(1)});
    sk.parts.push_back({"boss/crown", crown()});

    // Offsets are relative to the parent, and a parent is listed before its children. The aura and
    // spikes hang on the root, not the body, so the body's squash does not distort them while a
    // shake of the root carries everything along.
    sk.bones = {{"root", "", 0, 0, 0, 1, 1},          {"aura", "root", 0, 4, 0, 1.8, 1.8},
                {"spikes", "root", 0, 4, 0, 1, 1},    {"body", "root", 0, 0, 0, 1, 1},
                {"face", "body", 0, 10, 0, 1, 1},     {"eye_l", "face", -22, -2, 0, 1, 1},
                {"eye_r", "face", 22, -2, 0, 1, 1},   {"brow_l", "face", -24, -22, 0, 1, 1},
                {"brow_r", "face", 24, -22, 0, 1, 1}, {"eye_3", "face", 0, -42, 0, 1, 1},
                {"mouth", "face", 0, 26, 0, 1, 1},    {"crown", "body", 0, -84, 0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        const double a = kSpikeAngle[static_cast<size_t>(i)];
        // Places the bones on an ellipse of 64 by 56. The spike images point up, which is -90
        // degrees here, hence the added 90: spike 0 at -22.5 lands near (59, -21), turned by 67.5.
        const double rad = a * kPi / 180;
        sk.bones.push_back(
            {spikeSlot(i), "spikes", 64 * std::cos(rad), 56 * std::sin(rad), a + 90, 1, 1});
    }

    auto stageDisplays = [](const char* what) {
        std::vector<SkDisplay> d;
        // The order matters: stage s lands at position s - 1, the index look() returns for it.
        for (int s = 1; s <= kStages; ++s)
            d.push_back({std::string("boss/") + what + "_" + std::to_string(s)});
        return d;
    };
    sk.slots.push_back({"aura", "aura", stageDisplays("aura"), 0});
    // Each offset is half the image height less 4 (44 / 2 - 4 = 18 and 56 / 2 - 4 = 24), so both
    // kinds sit alike on the bone. The initial index in each slot matches look(1), which has no
    // spikes.
    for (int i = 0; i < 8; ++i)
        sk.slots.push_back(
            {spikeSlot(i), spikeSlot(i), {{"boss/spike_0", 0, -18}, {"boss/spike_1", 0, -24}}, -1});
    sk.slots.push_back({"bread_back", "body", stageDisplays("bread_back"), 0});
    std::vector<SkDisplay> front = stageDisplays("bread_front");
    for (SkDisplay& d : front)
        d.y = 8;
    sk.slots.push_back({"bread_front", "body", front, 0});
    // The list order is the eye kind from look(): friendly, angry, slit. The mouth list follows
    // the same rule with its four kinds.
    sk.slots.push_back({"eye_l", "eye_l", {{"boss/eye_0"}, {"boss/eye_l_1"}, {"boss/eye_l_2"}}, 0});
    sk.slots.push_back({"eye_r", "eye_r", {{"boss/eye_0"}, {"boss/eye_r_1"}, {"boss/eye_r_2"}}, 0});
    sk.slots.push_back({"eye_3", "eye_3", {{"boss/eye_3"}}, -1});
    sk.slots.push_back({"brow_l", "brow_l", {{"boss/brow_l"}}, -1});
    sk.slots.push_back({"brow_r", "brow_r", {{"boss/brow_r"}}, -1});
    sk.slots.push_back({"mouth",
                        "mouth",
                        {{"boss/mouth_0"}, {"boss/mouth_1"}, {"boss/mouth_2"}, {"boss/mouth_3"}},
                        0});
    sk.slots.push_back({"crown", "crown", {{"boss/crown"}}, -1});

    for (int s = 1; s <= kStages; ++s)
        sk.anims.push_back(stepAnim(s));
    for (int s = 1; s <= kStages; ++s)
        sk.anims.push_back(loopAnim(s));
    return sk;
}

} // namespace assetgen
