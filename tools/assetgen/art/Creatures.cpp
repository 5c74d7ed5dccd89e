// Creatures: the flying pony (faces left, -x), the cat seen from above (head up), the bee (head
// down) and the giant cat paw (reaching up).
//
// Limbs hang from their own bones so the run, gallop, wing-beat and slap cycles move them; the
// scale reference slots ("body", "cat_body", "bee", "paw") keep a fixed image so the game's
// size-from-slot rules give stable results.
#include "art/Characters.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

// Each animal is drawn limb by limb into separate images, which its builder hangs on a bone tree
// so that a few rotation, shift and scale tracks move the whole figure. The pony and the cat are
// drawn and laid out in grid units: their images are enlarged while drawing, and scaleLayout
// brings the offsets to the same size as the last step. The bee and the paw are written in pixels
// and skip that step. As elsewhere, strings link tracks, slots, bones and parts, and -y is up. The
// last function collects the skeletons of the whole game.
constexpr double kTau = 6.283185307179586;
constexpr Rgb kWhite{1, 1, 1};
// The pony and the cat are drawn on a 1-unit grid and blown up by these factors: the menu shows
// the pony 0.3 W and the cat 0.13 W wide, the largest uses of their scale slots.
constexpr double kPony = 1.75;
constexpr double kCat = 1.25;

// Rounds up so the enlarged drawing is not cut at the right or bottom edge: the cat's paw is 26
// units wide, 32.5 px at 1.25, and gets 33.
int px(double units, double k) { return static_cast<int>(std::ceil(units * k)); }

// For tracks that change size alone; offset and rotation stay zero in every such key.
BoneKey sc(double t, double sx, double sy) { return {t, 0, 0, 0, sx, sy, true}; }

// ---- pony ----

constexpr Rgb kPonyHi = hex(0xffe0f6), kPonyLo = hex(0xd878ff), kPonyLine = hex(0xfff4fc);

Image ponyBody() {
    Image img(px(128, kPony), px(80, kPony));
    Pen p(img);
    cairo_t* cr = *p;
    // From here on coordinates are grid units, and line widths grow with them. The image size
    // above went through px with the same factor, so the two must change together.
    cairo_scale(cr, kPony, kPony);
    auto path = [](cairo_t* c) { ellipsePath(c, 64, 42, 54, 28); };
    neonShape(cr, path, kPonyHi, kPonyLo, kPonyLine, 2.5, hex(0xff3cc7), 5, 14, 70);
    // A rainbow mark on the flank.
    const Rgb bands[] = {hex(0xff3c6a), hex(0xffd23c), hex(0x35f2ff)};
    for (int i = 0; i < 3; ++i) {
        cairo_new_sub_path(cr);
        // Angles from half a turn to a full turn give the upper half of the circle in y-down
        // space. Radii 16, 11.5 and 7 with 3.5 wide lines leave a gap of 1 between the bands.
        cairo_arc(cr, 78, 50, 16 - 4.5 * i, kTau * 0.5, kTau);
        setRgba(cr, bands[i]);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
    return img;
}

// The bone does not sit in the middle of this image: the slot offset (-8, -18) used in buildPony
// puts it at point (44, 54), by the neck, so the head nods from there. Moving the neck means
// changing that offset too.
Image ponyHead() {
    Image img(px(72, kPony), px(72, kPony));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kPony, kPony);
    auto neck = [](cairo_t* c) {
        cairo_move_to(c, 36, 40);
        cairo_line_to(c, 60, 70);
        cairo_line_to(c, 70, 56);
        cairo_line_to(c, 54, 30);
        cairo_close_path(c);
        circlePath(c, 42, 30, 19);
        ellipsePath(c, 22, 40, 17, 12);
        cairo_move_to(c, 44, 14);
        cairo_line_to(c, 52, 2);
        cairo_line_to(c, 56, 18);
        cairo_close_path(c);
    };
    neonShape(cr, neck, kPonyHi, kPonyLo, kPonyLine, 2.5, hex(0xff3cc7), 4, 2, 70);
    // Golden horn.
    cairo_move_to(cr, 34, 14);
    cairo_line_to(cr, 18, 2);
    cairo_line_to(cr, 40, 10);
    cairo_close_path(cr);
    setRgba(cr, hex(0xffd23c));
    cairo_fill_preserve(cr);
    setRgba(cr, hex(0xfff4c0));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    ellipsePath(cr, 34, 28, 5, 6.5);
    setRgba(cr, hex(0x1a0a40));
    cairo_fill(cr);
    // The glint is up and to the left of the eye's centre, and is drawn last so it stays on top.
    circlePath(cr, 32.5, 26, 2);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    circlePath(cr, 11, 40, 2.2);
    setRgba(cr, hex(0x8a2a8a));
    cairo_fill(cr);
    return img;
}

// One function serves both because the strands differ only in their curves and image size. The
// tail grows rightward from x 6, the mane downward from y 6.
Image ponyMane(bool tail) {
    const int w = tail ? 72 : 48, h = tail ? 56 : 64;
    Image img(px(w, kPony), px(h, kPony));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kPony, kPony);
    const Rgb cols[] = {hex(0x35f2ff), hex(0xff3cc7), hex(0xffd23c)};
    for (int i = 0; i < 3; ++i) {
        if (tail) {
            cairo_move_to(cr, 6, 12 + i * 6);
            cairo_curve_to(cr, 30, 4 + i * 8, 40, 40 + i * 4, 66, 30 + i * 8);
        } else {
            cairo_move_to(cr, 10 + i * 10, 6);
            cairo_curve_to(cr, 30 + i * 6, 20, 6 + i * 8, 36, 24 + i * 8, 58);
        }
        // Stroked inside the loop because every strand has its own colour; later strands overlap
        // earlier ones.
        neonStroke(cr, cols[i], shade(cols[i], 0.4), 6, 5);
    }
    return img;
}

// The wing's root sits at the bottom-left corner (12, 48); it reaches up and back.
Image ponyWing(bool back) {
    Image img(px(80, kPony), px(56, kPony));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kPony, kPony);
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 12, 48);
        cairo_curve_to(c, 14, 20, 40, 4, 76, 6);
        cairo_curve_to(c, 66, 14, 70, 20, 60, 24);
        cairo_curve_to(c, 66, 30, 56, 34, 48, 34);
        cairo_curve_to(c, 50, 42, 36, 46, 12, 48);
        cairo_close_path(c);
    };
    // The far wing shares the outline and differs only in its duller colours, so both wings use
    // the same slot offset.
    const Rgb a = back ? hex(0xb0d8ff) : hex(0xffffff), b = back ? hex(0x6a7ad8) : hex(0x9ff6ff);
    neonShape(cr, path, a, b, kWhite, 2, hex(0x35f2ff), 4, 6, 48);
    return img;
}

// The leg hangs from its top: the slot offset of 18 puts the bone at y 4 of this 44-unit image,
// and a rotation swings the hoof end.
Image ponyLeg(bool back) {
    Image img(px(20, kPony), px(44, kPony));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kPony, kPony);
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 4, 2);
        cairo_line_to(c, 16, 2);
        cairo_line_to(c, 14, 34);
        cairo_line_to(c, 6, 34);
        cairo_close_path(c);
    };
    neonShape(cr, path, back ? hex(0xd0a0e8) : kPonyHi, back ? hex(0x9048c0) : kPonyLo, kPonyLine,
              1.5, kPonyLo, 0, 2, 34);
    // The hoof starts 1 unit above the leg's lower edge at 34, so no gap shows between them, and
    // is wider than the leg there, 12 units against 8.
    cairo_rectangle(cr, 4, 33, 12, 9);
    setRgba(cr, hex(0x35f2ff));
    cairo_fill(cr);
    return img;
}

// Drawn in pixels, not grid units. Its slot has no offset from the bone, so the layout scaling has
// nothing to shift there.
Image burst(Rgb c) {
    Image img(128, 128);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 64, 64, 63, c, 0.9);
    starPath(cr, 64, 64, 62, 20, 8, 0.2);
    setRgba(cr, kWhite, 0.9);
    cairo_fill(cr);
    return img;
}

} // namespace

// Parts and layout are in grid units until the last step. The burst is in the skeleton from the
// start but hidden, and belongs to the boom animation alone.
Skeleton buildPony() {
    Skeleton sk;
    sk.folder = "pony";
    sk.base = "Pony";
    sk.parts.push_back({"pony/body", ponyBody()});
    sk.parts.push_back({"pony/head", ponyHead()});
    sk.parts.push_back({"pony/mane", ponyMane(false)});
    sk.parts.push_back({"pony/tail", ponyMane(true)});
    sk.parts.push_back({"pony/wing", ponyWing(false)});
    sk.parts.push_back({"pony/wing_back", ponyWing(true)});
    sk.parts.push_back({"pony/leg", ponyLeg(false)});
    sk.parts.push_back({"pony/leg_back", ponyLeg(true)});
    sk.parts.push_back({"pony/burst", burst(hex(0xff7ad8))});
    // The burst hangs from the root, not the body, so the body's swelling in the boom does not
    // multiply its size.
    sk.bones = {{"root", ""},
                {"body", "root"},
                {"head", "body", -44, -18},
                {"tail", "body", 52, -8},
                {"wing_b", "body", 8, -22},
                {"wing_f", "body", -2, -20},
                {"leg_fl", "body", -34, 18},
                {"leg_fr", "body", -24, 20},
                {"leg_bl", "body", 30, 18},
                {"leg_br", "body", 40, 20},
                {"burst", "root"}};
    // Wing root (12, 48) of the 80 x 56 image on the bone: centre offset (28, -20).
    sk.slots = {{"wing_b", "wing_b", {{"pony/wing_back", 28, -20}}, 0},
                {"leg_fr", "leg_fr", {{"pony/leg_back", 0, 18}}, 0},
                {"leg_br", "leg_br", {{"pony/leg_back", 0, 18}}, 0},
                {"tail", "tail", {{"pony/tail", 30, 4}}, 0},
                {"body", "body", {{"pony/body"}}, 0},
                {"leg_fl", "leg_fl", {{"pony/leg", 0, 18}}, 0},
                {"leg_bl", "leg_bl", {{"pony/leg", 0, 18}}, 0},
                {"head", "head", {{"pony/head", -8, -18}}, 0},
                {"mane", "head", {{"pony/mane", 10, -16}}, 0},
                {"wing_f", "wing_f", {{"pony/wing", 28, -20}}, 0},
                {"burst", "burst", {{"pony/burst"}}, -1}};
    // Legs move in diagonal pairs: leg_fl and leg_br start swung one way, leg_fr and leg_bl the
    // other. Far limbs mostly swing a little less than near ones, for example the wings with -24
    // to 22 against -30 to 28.
    SkAnim fly{"fly", 24, 0, {}, {}};
    fly.bones.push_back(cycleRot("leg_fl", 24, {-35, 0, 35, 0}));
    fly.bones.push_back(cycleRot("leg_fr", 24, {25, 0, -35, 0}));
    fly.bones.push_back(cycleRot("leg_bl", 24, {30, 0, -30, 0}));
    fly.bones.push_back(cycleRot("leg_br", 24, {-30, 0, 25, 0}));
    fly.bones.push_back(cycleRot("wing_f", 24, {-30, 0, 28, 0}));
    fly.bones.push_back(cycleRot("wing_b", 24, {-24, 0, 22, 0}));
    fly.bones.push_back(cycleRot("head", 24, {-5, 0, 6, 0}));
    fly.bones.push_back(cycleRot("tail", 24, {8, 0, -12, 0}));
    // The head, tail, wings and legs are children of the body, so this bob carries the whole pony.
    // It starts at its highest point, -4.
    fly.bones.push_back(cycleY("body", 24, {-4, 0, 4, 0}));
    sk.anims.push_back(fly);

    SkAnim boom{"boom", 12, 1, {}, {}};
    // The body swells, eases back at frame 6, then grows to about twice its size. The limbs follow
    // without tracks of their own, since they are its children.
    boom.bones.push_back(
        {"body",
         {sc(0, 1, 1), sc(4, 1.35, 1.3), sc(6, 1.2, 1.15), sc(9, 1.7, 1.6), sc(12, 2.1, 2.0)}});
    boom.bones.push_back({"head",
                          {{0, 0, 0, 0, 1, 1, true},
                           {6, 0, -3, -12, 1, 1, true},
                           {12, 0, -6, -20, 1.2, 1.2, true}}});
    // The scale is held at 0.3 until frame 8, the frame at which the slot track below shows the
    // burst, so it appears small and grows from there.
    boom.bones.push_back(
        {"burst", {sc(0, 0.3, 0.3), sc(8, 0.3, 0.3), sc(10, 1.6, 1.6), sc(12, 2.6, 2.6)}});
    // Lists every slot except the burst. A slot added to the pony must be added here as well, or
    // it stays fully visible while the rest fades out between frames 8 and 12. The mane needs its
    // own entry because it shares the head's bone but not its slot.
    for (const char* s : {"wing_b", "leg_fr", "leg_br", "tail", "body", "leg_fl", "leg_bl", "head",
                          "mane", "wing_f"})
        boom.slots.push_back({s, {{0, 0, 1, true}, {8, 0, 1, true}, {12, 0, 0, true}}});
    // Display -1 keeps the burst hidden until frame 8 switches to image 0. The first key ends in
    // false, so nothing is blended between the two.
    boom.slots.push_back({"burst", {{0, -1, 1, false}, {8, 0, 1, true}, {12, 0, 0, true}}});
    sk.anims.push_back(boom);
    // Must come after the bones and slots are filled in, and run once: the images are already 1.75
    // times larger, and this brings the offsets in line. The wing's (28, -20) becomes (49, -35).
    scaleLayout(sk, kPony);
    return sk;
}

namespace {

// ---- cat ----

constexpr Rgb kCatHi = hex(0xffc46a), kCatLo = hex(0xf07a1a), kCatLine = hex(0xfff0d0),
              kStripe = hex(0xb04a10);

Image catBody() {
    Image img(px(84, kCat), px(180, kCat));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kCat, kCat);
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 42, 8);
        cairo_curve_to(c, 70, 8, 76, 30, 70, 60);
        cairo_curve_to(c, 64, 90, 64, 110, 74, 140);
        cairo_curve_to(c, 80, 164, 60, 174, 42, 174);
        cairo_curve_to(c, 24, 174, 4, 164, 10, 140);
        cairo_curve_to(c, 20, 110, 20, 90, 14, 60);
        cairo_curve_to(c, 8, 30, 14, 8, 42, 8);
        cairo_close_path(c);
    };
    neonShape(cr, path, kCatHi, kCatLo, kCatLine, 2.5, hex(0xffa040), 4, 8, 174);
    cairo_save(cr);
    // The outline is used a second time as a clip, so the stripes can run straight to x 10 and 74
    // and still end at the narrower waist.
    path(cr);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        const double y = 30 + i * 24;
        cairo_move_to(cr, 10, y + 6);
        // The ends lie lower than the control points, which bends each stripe toward the head: the
        // first runs from y 36 through 28.5 in the middle and back to 36.
        cairo_curve_to(cr, 30, y - 4, 54, y - 4, 74, y + 6);
    }
    setRgba(cr, kStripe, 0.75);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_restore(cr);
    return img;
}

Image catHead() {
    Image img(px(76, kCat), px(64, kCat));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kCat, kCat);
    auto path = [](cairo_t* c) {
        ellipsePath(c, 38, 38, 28, 22);
        cairo_move_to(c, 12, 30);
        cairo_line_to(c, 10, 4);
        cairo_line_to(c, 30, 18);
        cairo_close_path(c);
        cairo_move_to(c, 64, 30);
        cairo_line_to(c, 66, 4);
        cairo_line_to(c, 46, 18);
        cairo_close_path(c);
    };
    neonShape(cr, path, kCatHi, kCatLo, kCatLine, 2.5, hex(0xffa040), 3, 4, 60);
    // The tests against 38, the centre line, mirror the triangle. For x = 16 the corners are at x
    // 14, 13 and 24; for x = 60 they are at 62, 63 and 52.
    for (double x : {16.0, 60.0}) {
        cairo_move_to(cr, x - (x < 38 ? 2 : -2), 24);
        cairo_line_to(cr, x + (x < 38 ? -3 : 3), 10);
        cairo_line_to(cr, x + (x < 38 ? 8 : -8), 20);
        cairo_close_path(cr);
    }
    setRgba(cr, hex(0xff8ab0));
    cairo_fill(cr);
    // Filled one ellipse at a time because iris and pupil differ in colour; the pupil is a narrow
    // slit on the same centre.
    for (double x : {28.0, 48.0}) {
        ellipsePath(cr, x, 34, 4.5, 5.5);
        setRgba(cr, hex(0x30ff9a));
        cairo_fill(cr);
        ellipsePath(cr, x, 34, 1.5, 4.5);
        setRgba(cr, hex(0x102010));
        cairo_fill(cr);
    }
    // The upper whisker rises from y 46 to 42, the lower one stays level at 50. They end at x 2
    // and 74, just inside the 76-unit image.
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, 38 + side * 12, 46 + i * 4);
            cairo_line_to(cr, 38 + side * 36, 42 + i * 8);
        }
    setRgba(cr, kWhite, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return img;
}

Image catTail() {
    Image img(px(24, kCat), px(72, kCat));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kCat, kCat);
    cairo_move_to(cr, 12, 4);
    cairo_curve_to(cr, 16, 24, 6, 44, 12, 66);
    neonStroke(cr, hex(0xffa040), kCatLo, 10, 3);
    // Stripes across the tail, following its curve (the same Bezier as above).
    for (double t : {0.3, 0.55, 0.8}) {
        const double u = 1 - t;
        const double x = u * u * u * 12 + 3 * u * u * t * 16 + 3 * u * t * t * 6 + t * t * t * 12;
        const double y = u * u * u * 4 + 3 * u * u * t * 24 + 3 * u * t * t * 44 + t * t * t * 66;
        cairo_move_to(cr, x - 4, y);
        cairo_line_to(cr, x + 4, y);
    }
    setRgba(cr, kStripe, 0.85);
    cairo_set_line_width(cr, 3.5);
    // Set explicitly because the cap is context state that earlier drawing may have changed. Round
    // caps would lengthen each 8-unit stripe by 1.75 at both ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    return img;
}

// One image serves all four feet. It is symmetrical about x = 13, so neither side needs mirroring,
// and the toe lines are at the top, the walking direction.
Image catPaw() {
    Image img(px(26, kCat), px(32, kCat));
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, kCat, kCat);
    auto path = [](cairo_t* c) { ellipsePath(c, 13, 16, 10, 13); };
    neonShape(cr, path, hex(0xfff0e0), hex(0xffc090), kCatLine, 1.5, kCatHi, 0, 3, 29);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 8 + i * 5, 4);
        cairo_line_to(cr, 8 + i * 5, 9);
    }
    setRgba(cr, kStripe);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    return img;
}

} // namespace

// The slot is called "cat_body" while its bone is "body"; bone tracks here use the bone name.
Skeleton buildCat() {
    Skeleton sk;
    sk.folder = "cat";
    sk.base = "Cat";
    sk.parts.push_back({"cat/cat_body", catBody()});
    sk.parts.push_back({"cat/head", catHead()});
    sk.parts.push_back({"cat/tail", catTail()});
    sk.parts.push_back({"cat/paw", catPaw()});
    sk.bones = {{"root", ""},
                {"body", "root"},
                {"head", "body", 0, -80},
                {"tail", "body", 0, 80},
                {"paw_fl", "body", -36, -58},
                {"paw_fr", "body", 36, -58},
                {"paw_bl", "body", -34, 62},
                {"paw_br", "body", 34, 62}};
    // The paws are listed first and so lie under the body, showing only where they stick out. The
    // tail's offset of 34 puts its bone 2 units from the top of the image, where the tail begins,
    // so it swings from there.
    sk.slots = {
        {"paw_fl", "paw_fl", {{"cat/paw"}}, 0},     {"paw_fr", "paw_fr", {{"cat/paw"}}, 0},
        {"paw_bl", "paw_bl", {{"cat/paw"}}, 0},     {"paw_br", "paw_br", {{"cat/paw"}}, 0},
        {"tail", "tail", {{"cat/tail", 0, 34}}, 0}, {"cat_body", "body", {{"cat/cat_body"}}, 0},
        {"head", "head", {{"cat/head", 0, -8}}, 0}};
    SkAnim fly{"fly", 24, 0, {}, {}};
    // Diagonal feet move together: paw_fl and paw_br reach forward (-y) while paw_fr and paw_bl
    // push back. Front feet travel 14 units each way, hind feet 12.
    fly.bones.push_back(cycleY("paw_fl", 24, {-14, 0, 14, 0}));
    fly.bones.push_back(cycleY("paw_br", 24, {-12, 0, 12, 0}));
    fly.bones.push_back(cycleY("paw_fr", 24, {14, 0, -14, 0}));
    fly.bones.push_back(cycleY("paw_bl", 24, {12, 0, -12, 0}));
    fly.bones.push_back(cycleRot("body", 24, {0, 3, 0, -3}));
    // The head turns against the body to keep looking ahead: when the body is at 3 degrees the
    // head's -5 leaves it at -2 overall.
    fly.bones.push_back(cycleRot("head", 24, {0, -5, 0, 5}));
    fly.bones.push_back(cycleRot("tail", 24, {0, 22, 0, -22}));
    sk.anims.push_back(fly);
    scaleLayout(sk, kCat);
    return sk;
}

namespace {

// ---- bee ----

Image beeBody() {
    Image img(72, 96);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_move_to(cr, 36, 2);
    cairo_line_to(cr, 31, 14);
    cairo_line_to(cr, 41, 14);
    cairo_close_path(cr);
    setRgba(cr, hex(0xf0f0f0));
    cairo_fill(cr);
    auto abdomen = [](cairo_t* c) { ellipsePath(c, 36, 38, 24, 27); };
    neonShape(cr, abdomen, hex(0xfff27a), hex(0xffb000), hex(0xfffbd0), 2.5, hex(0xffd23c), 4, 11,
              65);
    cairo_save(cr);
    // Repeats the ellipse of the abdomen as a clip; both have to change together, or the stripes
    // would spill over or stop short.
    ellipsePath(cr, 36, 38, 24, 27);
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i)
        cairo_rectangle(cr, 0, 20 + i * 14, 72, 6);
    setRgba(cr, hex(0x1a1020));
    cairo_fill(cr);
    cairo_restore(cr);
    auto head = [](cairo_t* c) { circlePath(c, 36, 74, 14); };
    neonShape(cr, head, hex(0x4a3a60), hex(0x1a1020), hex(0xfff27a), 2, hex(0xffd23c), 0, 60, 88);
    for (int side = -1; side <= 1; side += 2) {
        circlePath(cr, 36 + side * 6.5, 78, 3.6);
        setRgba(cr, kWhite);
        cairo_fill(cr);
        cairo_move_to(cr, 36 + side * 5, 86);
        cairo_curve_to(cr, 36 + side * 8, 92, 36 + side * 14, 92, 36 + side * 16, 88);
    }
    setRgba(cr, hex(0x1a1020));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return img;
}

// The membrane is translucent, so the body shows through where a wing crosses it. Both wings use
// this image, which is symmetrical about x = 20.
Image beeWing() {
    Image img(40, 52);
    Pen p(img);
    cairo_t* cr = *p;
    ellipsePath(cr, 20, 26, 15, 23);
    setRgba(cr, hex(0xd8fdff), 0.6);
    cairo_fill_preserve(cr);
    setRgba(cr, kWhite, 0.95);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 46);
    cairo_line_to(cr, 20, 10);
    setRgba(cr, hex(0x9ff6ff), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return img;
}

} // namespace

// Needs no scaleLayout call, as drawings and offsets are already in pixels.
Skeleton buildBee() {
    Skeleton sk;
    sk.folder = "bee";
    sk.base = "Bee";
    sk.parts.push_back({"bee/bee", beeBody()});
    sk.parts.push_back({"bee/wing", beeWing()});
    sk.bones = {
        {"root", ""}, {"body", "root"}, {"wing_l", "body", -10, 14}, {"wing_r", "body", 10, 14}};
    // The third number of a wing's display tilts the image by 25 degrees outward at rest. Both
    // wings follow the bee's body in the list, so they are drawn over it.
    sk.slots = {{"bee", "body", {{"bee/bee"}}, 0},
                {"wing_l", "wing_l", {{"bee/wing", -14, -20, -25}}, 0},
                {"wing_r", "wing_r", {{"bee/wing", 14, -20, 25}}, 0}};
    SkAnim fly{"fly", 8, 0, {}, {}};
    // At mid-cycle the wing turns a further 35 degrees and shortens to 0.6 of its length. The
    // right wing has the same keys with the angle's sign reversed, so both beat in step.
    fly.bones.push_back(
        {"wing_l",
         {{0, 0, 0, 0, 1, 1, true}, {4, 0, 0, -35, 1, 0.6, true}, {8, 0, 0, 0, 1, 1, true}}});
    fly.bones.push_back(
        {"wing_r",
         {{0, 0, 0, 0, 1, 1, true}, {4, 0, 0, 35, 1, 0.6, true}, {8, 0, 0, 0, 1, 1, true}}});
    fly.bones.push_back(cycleY("body", 8, {0, 1.5}));
    sk.anims.push_back(fly);
    return sk;
}

namespace {

// ---- paw ----

// The giant paw reaches up: forearm from the bottom edge, round paw with pink beans on top.
Image pawArm() {
    Image img(180, 340);
    Pen p(img);
    cairo_t* cr = *p;
    // The outline is mirrored about x = 90 and ends in a straight cut at y 338, close to the
    // image's lower edge, where the arm bone sits.
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 40, 338);
        cairo_curve_to(c, 36, 240, 30, 170, 26, 110);
        cairo_curve_to(c, 20, 30, 60, 10, 90, 10);
        cairo_curve_to(c, 120, 10, 160, 30, 154, 110);
        cairo_curve_to(c, 150, 170, 144, 240, 140, 338);
        cairo_close_path(c);
    };
    neonShape(cr, path, hex(0xffffff), hex(0xc8c0e8), hex(0xffffff), 3, hex(0xff7ad8), 8, 10, 338);
    cairo_move_to(cr, 60, 300);
    cairo_curve_to(cr, 64, 260, 62, 220, 66, 190);
    cairo_move_to(cr, 120, 300);
    cairo_curve_to(cr, 116, 260, 118, 220, 114, 190);
    setRgba(cr, hex(0xa8a0d0), 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    ellipsePath(cr, 90, 92, 30, 24);
    setRgba(cr, hex(0xff8ab8));
    cairo_fill(cr);
    // The toe centres are mirrored about x = 90, the outer pair lower. The claws are spaced to
    // match, so moving a toe means moving its claw in pawClaws.
    const double toes[][2] = {{50, 52}, {74, 34}, {106, 34}, {130, 52}};
    for (const auto& t : toes) {
        ellipsePath(cr, t[0], t[1], 11, 13);
        setRgba(cr, hex(0xff8ab8));
        cairo_fill(cr);
    }
    return img;
}

Image pawClaws() {
    Image img(150, 50);
    Pen p(img);
    cairo_t* cr = *p;
    // Measured from the image centre at 75 the claws are at -45, -17, 17 and 45, close to the toes
    // at -40, -16, 16 and 40 from the arm's centre.
    const double xs[] = {30, 58, 92, 120};
    for (double x : xs) {
        cairo_move_to(cr, x - 7, 46);
        cairo_curve_to(cr, x - 6, 24, x - 2, 10, x + 3, 4);
        cairo_curve_to(cr, x + 4, 18, x + 7, 34, x + 7, 46);
        cairo_close_path(cr);
    }
    setRgba(cr, hex(0xffffff));
    cairo_fill_preserve(cr);
    setRgba(cr, hex(0x9ff6ff));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return img;
}

} // namespace

// The arm pivots on its lower edge, so the paw strikes like a lever and stretches upward. The
// "paw" slot has no track and keeps its image throughout.
Skeleton buildPaw() {
    Skeleton sk;
    sk.folder = "paw";
    sk.base = "Paw";
    sk.parts.push_back({"paw/paw", pawArm()});
    sk.parts.push_back({"paw/claws", pawClaws()});
    sk.bones = {{"root", ""}, {"arm", "root"}, {"claws", "arm", 0, -334}};
    // The offset -170 is half the 340 px image height, which puts the arm's lower edge on the
    // bone. The claws are listed first, so their roots lie behind the paw, and start hidden.
    sk.slots = {{"claws", "claws", {{"paw/claws"}}, -1}, {"paw", "arm", {{"paw/paw", 0, -170}}, 0}};
    SkAnim hit{"hit", 16, 0, {}, {}};
    // The arm pulls back 34 px by frame 5, shoots up past its rest position at 8, flattens at 9 on
    // impact, and is back at rest from 12 to 16. Scales oppose each other at the impact, 1.14 wide
    // and 0.86 high, to suggest a soft body.
    hit.bones.push_back({"arm",
                         {{0, 0, 0, 0, 1, 1, true},
                          {5, 0, 34, -5, 0.96, 0.9, true},
                          {8, 0, -26, 2, 1, 1.1, true},
                          {9, 0, -20, 0, 1.14, 0.86, true},
                          {12, 0, 0, 0, 1, 1, true},
                          {16, 0, 0, 0, 1, 1, true}}});
    // The claws are at 0.3 of their length whenever they appear or vanish, at frames 6 and 11, so
    // the switch in the slot track below hardly shows. They peak at frame 8, together with the
    // reach.
    hit.bones.push_back(
        {"claws",
         {sc(0, 1, 0.3), sc(6, 1, 0.3), sc(8, 1.05, 1.2), sc(11, 1, 0.3), sc(16, 1, 0.3)}});
    // The final false in each key makes these plain switches: hidden before frame 6, shown until
    // 11, hidden again to the end.
    hit.slots.push_back(
        {"claws", {{0, -1, 1, false}, {6, 0, 1, false}, {11, -1, 1, false}, {16, -1, 1, false}}});
    sk.anims.push_back(hit);
    return sk;
}

// A new character has to be added here to reach callers that walk the whole set, such as the
// contact sheet, whose cells follow this order. Each call draws every part anew, so keep the
// result rather than calling it again.
std::vector<Skeleton> buildSkeletons() {
    std::vector<Skeleton> all;
    all.push_back(buildBoss());
    all.push_back(buildShip());
    all.push_back(buildRocket(3));
    all.push_back(buildRocket(2));
    all.push_back(buildRocket(4));
    all.push_back(buildPortal());
    all.push_back(buildPony());
    all.push_back(buildCat());
    all.push_back(buildBee());
    all.push_back(buildPaw());
    all.push_back(buildHeart());
    all.push_back(buildBoom());
    all.push_back(buildSpace());
    return all;
}

} // namespace assetgen
