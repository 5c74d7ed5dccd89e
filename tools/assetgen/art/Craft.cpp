// Craft and effects: the ship, the three rockets, the portal, the heart (star bonus), the
// explosion flash and the space decoration.
//
// Everything that flies points its nose up (-y in the file's y-down space); engine flames hang
// below on their own bone so "loop" can flicker them. The explosion is drawn near white so the
// game's yellow tint shows.
#include "art/Characters.h"

#include <cmath>
#include <string>

namespace assetgen {
namespace {

// Each builder here draws its parts into off-screen cairo images first, then lays out bones, slots
// and keyed tracks, and returns the finished skeleton by value. Plain strings tie these together:
// a slot names its bone and its part, and a track names the bone or slot it moves, so a rename has
// to reach every place that uses the string. Offsets assume an image is centred on its bone, and
// slots are listed back to front. The image helpers know nothing of skeletons; numbers such as an
// engine's offset are therefore matched by hand to points in the drawings.
constexpr double kTau = 6.283185307179586;
constexpr Rgb kWhite{1, 1, 1};

// A key holds a whole pose, so this one fills the offset and rotation with zero. A track that also
// needs to move or turn has to write its keys out in full, as the sparkle does.
BoneKey sc(double t, double sx, double sy) { return {t, 0, 0, 0, sx, sy, true}; }
// The scale is filled with 1, not 0, because a zero scale would collapse the part to nothing.
BoneKey mv(double t, double x, double y) { return {t, x, y, 0, 1, 1, true}; }

// Paints the same teardrop three times, each smaller and hotter than the last: outer colour,
// yellow, white. The round end is at the top and the tip points down.
Image flame(int w, int h, Rgb outer) {
    Image img(w, h);
    Pen p(img);
    cairo_t* cr = *p;
    // The inset pulls in both sides and lifts the tip by one and a half times as much. For the
    // ship's 32 x 48 flame the tips land at y 46, 39.28 and 32.56. An inset above 0.35 w would
    // push the side control points past the centre line and cross the outline.
    auto tear = [&](double inset, double top) {
        cairo_new_path(cr);
        cairo_move_to(cr, w / 2.0, h - 2.0 - inset * 1.5);
        cairo_curve_to(cr, w * 0.9 - inset, h * 0.55, w * 0.85 - inset, top, w / 2.0, top);
        cairo_curve_to(cr, w * 0.15 + inset, top, w * 0.1 + inset, h * 0.55, w / 2.0,
                       h - 2.0 - inset * 1.5);
        cairo_close_path(cr);
    };
    // Largest first: each later fill covers the middle of the one before, leaving a rim of the
    // outer colours.
    tear(0, 2);
    setRgba(cr, outer, 0.55);
    cairo_fill(cr);
    tear(w * 0.14, 3);
    setRgba(cr, hex(0xffd84a), 0.9);
    cairo_fill(cr);
    tear(w * 0.28, 4);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

// A soft glow that reaches the image edge, with a hard white core of 0.16 times the size: radius
// 2.56 for the 16 px ship light, 4.48 for the 28 px moon.
Image dot(int size, Rgb c) {
    Image img(size, size);
    Pen p(img);
    softDisc(*p, size / 2.0, size / 2.0, size / 2.0, c, 1);
    circlePath(*p, size / 2.0, size / 2.0, size * 0.16);
    setRgba(*p, kWhite);
    cairo_fill(*p);
    return img;
}

// The hull is mirrored about x = 36, the middle of the 72 px image, so the ship turns evenly about
// its bone.
Image shipBody() {
    Image img(72, 96);
    Pen p(img);
    cairo_t* cr = *p;
    auto hull = [](cairo_t* c) {
        cairo_move_to(c, 36, 5);
        cairo_curve_to(c, 44, 20, 48, 40, 50, 54);
        cairo_line_to(c, 67, 78);
        cairo_line_to(c, 66, 88);
        cairo_line_to(c, 44, 80);
        cairo_line_to(c, 36, 86);
        cairo_line_to(c, 28, 80);
        cairo_line_to(c, 6, 88);
        cairo_line_to(c, 5, 78);
        cairo_line_to(c, 22, 54);
        cairo_curve_to(c, 24, 40, 28, 20, 36, 5);
        cairo_close_path(c);
    };
    // The last two arguments, 5 and 88, are the top and bottom y of the hull path. Keep them in
    // step with the path when its height changes.
    neonShape(cr, hull, hex(0xd8fdff), hex(0x1c8cd8), hex(0xffffff), 2.5, hex(0x35f2ff), 4, 5, 88);
    // Both wing stripes are collected in one path and filled together after the loop; the sign of
    // side mirrors them, for example x 20 and 52 at the first corner.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 36 + side * 16, 58);
        cairo_line_to(cr, 36 + side * 30, 80);
        cairo_line_to(cr, 36 + side * 28, 86);
        cairo_line_to(cr, 36 + side * 12, 76);
        cairo_close_path(cr);
    }
    setRgba(cr, hex(0xff3cc7));
    cairo_fill(cr);
    ellipsePath(cr, 36, 40, 6.5, 12);
    setRgba(cr, hex(0x1a0a40));
    // Preserving the path lets the stroke reuse the same ellipse. Filling first matters, as a
    // later fill would cover the inner half of the outline.
    cairo_fill_preserve(cr);
    setRgba(cr, hex(0xff9be6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    ellipsePath(cr, 34, 36, 2, 4);
    setRgba(cr, kWhite, 0.9);
    cairo_fill(cr);
    return img;
}

} // namespace

// The flame and both lights hang below the body bone, so the body's sway carries them along and
// their own tracks add only flicker.
Skeleton buildShip() {
    Skeleton sk;
    sk.folder = "ship_2";
    sk.base = "Ship_2";
    sk.parts.push_back({"ship/body_1", shipBody()});
    sk.parts.push_back({"ship/flame", flame(32, 48, hex(0xff5a1a))});
    sk.parts.push_back({"ship/light", dot(16, hex(0xff3cc7))});
    // Offsets count from the centre of the 72 x 96 body image. The engine at y 34 is image y 82,
    // inside the tail, and a light at (-28, 36) is image point (8, 84), near the wing tip.
    sk.bones = {{"root", ""},
                {"body", "root"},
                {"engine", "body", 0, 34},
                {"light_l", "body", -28, 36},
                {"light_r", "body", 28, 36}};
    // The flame comes first, so it is drawn behind the hull. Its top edge works out at image y 80
    // while the hull's tail reaches 86 in the middle, and that overlap hides the join.
    sk.slots = {{"flame", "engine", {{"ship/flame", 0, 20}}, 0},
                {"body_1", "body", {{"ship/body_1"}}, 0},
                {"light_l", "light_l", {{"ship/light"}}, 0},
                {"light_r", "light_r", {{"ship/light"}}, 0}};
    SkAnim loop{"loop", 12, 0, {}, {}};
    // Scaling the engine bone rather than the flame's slot keeps the top of the flame near the
    // nozzle while its tip moves up and down. The length varies more than the width.
    loop.bones.push_back(cycleScale("engine", 12, {1, 0.8, 1.1, 0.9}, {1, 0.6, 1.25, 0.8}));
    loop.bones.push_back(cycleRot("body", 12, {0, 1.5, 0, -1.5}));
    loop.bones.push_back(cycleScale("light_l", 12, {1, 0.6}, {1, 0.6}));
    loop.bones.push_back(cycleScale("light_r", 12, {0.6, 1}, {0.6, 1}));
    // The two lights fade in opposite phase: at frame 6 the left one is at 0.35 and the right one
    // at 1. Keys 0 and 12 are equal, so the loop has no jump, and the fades match the size changes
    // above.
    loop.slots.push_back({"light_l", {{0, 0, 1, true}, {6, 0, 0.35, true}, {12, 0, 1, true}}});
    loop.slots.push_back({"light_r", {{0, 0, 0.35, true}, {6, 0, 1, true}, {12, 0, 0.35, true}}});
    sk.anims.push_back(loop);
    return sk;
}

namespace {

// Holds what differs between the rockets by value; the pattern on the body and the porthole size
// are chosen from the style number instead.
struct RocketStyle {
    Rgb bodyTop, bodyBottom, nose, fin, glow, flameOuter;
    double width; // body width in px
};

// Layers go on from back to front: fins, body, nose and markings clipped to the body, then the
// porthole. The image size is the same for every style, so the body width only changes how much of
// it is filled.
Image rocketBody(const RocketStyle& st, int style) {
    Image img(40, 96);
    Pen p(img);
    cairo_t* cr = *p;
    const double hw = st.width / 2, cx = 20;
    // Fins first, behind the body.
    auto fins = [&](cairo_t* c) {
        // The fin tips stay at x 3 and 37 whatever the width, while the roots follow the body: hw
        // 8 puts the upper root at 20 ± 6.4, hw 12 at 20 ± 9.6. A half width near 17 would leave
        // no fin showing.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(c, cx + side * hw * 0.8, 58);
            cairo_line_to(c, cx + side * 17, 80);
            cairo_line_to(c, cx + side * 17, 90);
            cairo_line_to(c, cx + side * hw * 0.6, 82);
            cairo_close_path(c);
        }
    };
    neonShape(cr, fins, shade(st.fin, 0.3), st.fin, shade(st.fin, 0.6), 1.8, st.glow, 2.5, 58, 90);
    auto body = [&](cairo_t* c) {
        cairo_move_to(c, cx, 4);
        cairo_curve_to(c, cx + hw * 1.1, 18, cx + hw, 40, cx + hw, 60);
        cairo_line_to(c, cx + hw * 0.8, 84);
        cairo_line_to(c, cx - hw * 0.8, 84);
        cairo_line_to(c, cx - hw, 60);
        cairo_curve_to(c, cx - hw, 40, cx - hw * 1.1, 18, cx, 4);
        cairo_close_path(c);
    };
    neonShape(cr, body, st.bodyTop, st.bodyBottom, shade(st.bodyTop, 0.7), 2, st.glow, 3, 4, 84);
    // Nose cone.
    cairo_save(cr);
    // The body outline now serves as a clip, so the plain rectangles below take on its curved
    // edge. The restore further down lifts the clip again.
    body(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 40, 24);
    setRgba(cr, st.nose);
    cairo_fill(cr);
    // Style 2 gets four slanted stripes, each 8 px higher on the right: the first runs from y 34
    // to 26, the last from 70 to 62. Style 4 gets one yellow band, and any other style a band in
    // the nose colour.
    if (style == 2) {
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, cx - hw, 34 + i * 12);
            cairo_line_to(cr, cx + hw, 26 + i * 12);
        }
        setRgba(cr, hex(0x9dff3a));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    } else if (style == 4) {
        cairo_rectangle(cr, 0, 62, 40, 6);
        setRgba(cr, hex(0xffd23c));
        cairo_fill(cr);
    } else {
        cairo_rectangle(cr, 0, 70, 40, 5);
        setRgba(cr, st.nose);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // Drawn after the restore, so it is not clipped and lies on top of the stripes.
    circlePath(cr, cx, 40, style == 4 ? 5.5 : 4.5);
    setRgba(cr, hex(0x102040));
    cairo_fill_preserve(cr);
    setRgba(cr, hex(0xbff8ff));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    return img;
}

} // namespace

// Any style other than 2 or 4 takes the look of the last branch, but the folder, base and part
// names still carry the number that was passed in.
Skeleton buildRocket(int style) {
    RocketStyle st;
    if (style == 2)
        st = {hex(0x9ffcff),
              hex(0x0f8a9a),
              hex(0x35f2ff),
              hex(0x1fd0a0),
              hex(0x35f2ff),
              hex(0x3affb0),
              16};
    else if (style == 4)
        st = {hex(0xe0b8ff),
              hex(0x5a20b0),
              hex(0xffd23c),
              hex(0xff3cc7),
              hex(0xc060ff),
              hex(0xff3cc7),
              24};
    else
        st = {hex(0xffffff),
              hex(0xb0b8cc),
              hex(0xff2a4a),
              hex(0xff2a4a),
              hex(0xff6a6a),
              hex(0xff5a1a),
              20};
    Skeleton sk;
    sk.folder = "rocket_" + std::to_string(style);
    sk.base = "Rocket_" + std::to_string(style);
    // Part names have no underscore where the folder has one: style 2 gives "rocket2/body_1" in
    // folder "rocket_2".
    const std::string pre = "rocket" + std::to_string(style) + "/";
    sk.parts.push_back({pre + "body_1", rocketBody(st, style)});
    sk.parts.push_back({pre + "flame", flame(28, 44, st.flameOuter)});
    // The engine sits at image y 86, just below the body's end at 84. With the flame's offset of
    // 18 its tip is 38 px under the bone at rest, about 51 px at scale 1.35 and 21 px at 0.55.
    sk.bones = {{"root", ""}, {"body", "root"}, {"engine", "body", 0, 38}};
    sk.slots = {{"flame", "engine", {{pre + "flame", 0, 18}}, 0},
                {"body_1", "body", {{pre + "body_1"}}, 0}};
    SkAnim loop{"loop", 12, 0, {}, {}};
    loop.bones.push_back(cycleScale("engine", 12, {1, 0.75, 1.15, 0.85}, {1, 0.55, 1.35, 0.75}));
    // Style 2 rocks further than the others, 4 degrees against 2.5 to either side.
    loop.bones.push_back(
        cycleRot("body", 12, {0, style == 2 ? 4 : 2.5, 0, style == 2 ? -4 : -2.5}));
    sk.anims.push_back(loop);
    return sk;
}

namespace {

Image portalRing() {
    Image img(128, 128);
    Pen p(img);
    cairo_t* cr = *p;
    circlePath(cr, 64, 64, 50);
    neonStroke(cr, hex(0xff3cc7), hex(0xff8fe0), 8, 12);
    for (int i = 0; i < 12; ++i) {
        // Without a new sub-path cairo_arc would draw a straight line from the end of the previous
        // arc to the start of this one. Each dash covers 0.28 of a 0.52 radian step, so the gaps
        // are slightly shorter than the dashes.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 64, 64, 58, kTau * i / 12, kTau * i / 12 + 0.28);
    }
    neonStroke(cr, hex(0x35f2ff), hex(0xbffbff), 3, 3);
    return img;
}

Image portalSwirl() {
    Image img(112, 112);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 56, 56, 52, hex(0x5a20b0), 0.8);
    for (int arm = 0; arm < 3; ++arm) {
        const double a0 = kTau * arm / 3;
        for (int i = 0; i <= 30; ++i) {
            // Each arm is a polyline of 31 points whose radius grows from 6 to 46 while the angle
            // advances 3.4 radians, a little over half a turn.
            const double t = i / 30.0, a = a0 + t * 3.4, r = 6 + 40 * t;
            // Starting each arm with a move keeps the three apart, although they share one path
            // and one stroke.
            if (i == 0)
                cairo_move_to(cr, 56 + r * std::cos(a), 56 + r * std::sin(a));
            else
                cairo_line_to(cr, 56 + r * std::cos(a), 56 + r * std::sin(a));
        }
    }
    neonStroke(cr, hex(0x35f2ff), hex(0xd8fdff), 4, 6);
    return img;
}

Image portalCore() {
    Image img(56, 56);
    Pen p(img);
    softDisc(*p, 28, 28, 27, hex(0xe0b8ff), 1);
    starPath(*p, 28, 28, 20, 5, 4, 0);
    setRgba(*p, kWhite, 0.9);
    cairo_fill(*p);
    return img;
}

// Unlike dot, this has no white core, takes its opacity from the caller and leaves a 1 px margin,
// so the glow ends before the image edge.
Image glowDisc(int size, Rgb c, double a) {
    Image img(size, size);
    Pen p(img);
    softDisc(*p, size / 2.0, size / 2.0, size / 2.0 - 1, c, a);
    return img;
}

} // namespace

// The four layers are siblings under the root, so one can turn or pulse without disturbing the
// others.
Skeleton buildPortal() {
    Skeleton sk;
    sk.folder = "portal";
    sk.base = "Portal";
    sk.parts.push_back({"portal/c1", portalRing()});
    sk.parts.push_back({"portal/swirl", portalSwirl()});
    sk.parts.push_back({"portal/core", portalCore()});
    sk.parts.push_back({"portal/glow", glowDisc(160, hex(0xb040ff), 0.6)});
    sk.bones = {
        {"root", ""}, {"glow", "root"}, {"swirl", "root"}, {"ring", "root"}, {"core", "root"}};
    // Draw order does not follow the slot numbers: c2, the swirl, lies under c1, the ring, and c3,
    // the core, is on top.
    sk.slots = {{"glow", "glow", {{"portal/glow"}}, 0},
                {"c2", "swirl", {{"portal/swirl"}}, 0},
                {"c1", "ring", {{"portal/c1"}}, 0},
                {"c3", "core", {{"portal/core"}}, 0}};
    SkAnim loop{"loop", 24, 0, {}, {}};
    loop.bones.push_back(cycleRot("swirl", 24, {0, -90, -180, -270}));
    loop.bones.push_back(cycleScale("ring", 24, {1, 1.06}, {1, 1.06}));
    // The core turns against the swirl and pulses twice per cycle.
    BoneTrack core{"core", {}};
    for (int i = 0; i <= 4; ++i) {
        const double s = i % 2 ? 1.3 : 1.0;
        // Keys fall on frames 0, 6, 12, 18 and 24 with scales 1, 1.3, 1, 1.3, 1. The modulo writes
        // the last angle as 0 instead of 360, which is the same pose as the first key.
        core.keys.push_back({6.0 * i, 0, 0, (i % 4) * 90.0, s, s, true});
    }
    loop.bones.push_back(core);
    loop.bones.push_back(cycleScale("glow", 24, {1, 1.12}, {1, 1.12}));
    sk.anims.push_back(loop);
    return sk;
}

namespace {

Image heartBody() {
    Image img(96, 88);
    Pen p(img);
    cairo_t* cr = *p;
    auto path = [](cairo_t* c) {
        // The outline is written as fractions of s, measured from (cx, cy). With these values the
        // lobes peak at y 6, the notch is at 26.8 and the tip at 79.6, which is what the 6 and 80
        // given to neonShape match.
        const double cx = 48, cy = 46, s = 80;
        cairo_move_to(c, cx, cy + 0.42 * s);
        // The first control point lies at x -1.6, outside the image, but a Bezier does not reach
        // its control points: the curve itself stays at about x 11 or more.
        cairo_curve_to(c, cx - 0.62 * s, cy - 0.02 * s, cx - 0.52 * s, cy - 0.55 * s, cx - 0.24 * s,
                       cy - 0.5 * s);
        cairo_curve_to(c, cx - 0.08 * s, cy - 0.47 * s, cx, cy - 0.34 * s, cx, cy - 0.24 * s);
        cairo_curve_to(c, cx, cy - 0.34 * s, cx + 0.08 * s, cy - 0.47 * s, cx + 0.24 * s,
                       cy - 0.5 * s);
        cairo_curve_to(c, cx + 0.52 * s, cy - 0.55 * s, cx + 0.62 * s, cy - 0.02 * s, cx,
                       cy + 0.42 * s);
        cairo_close_path(c);
    };
    neonShape(cr, path, hex(0xff8fd0), hex(0xe0104a), hex(0xffd8ec), 3, hex(0xff3c8a), 5, 6, 80);
    ellipsePath(cr, 30, 28, 9, 6);
    setRgba(cr, kWhite, 0.75);
    cairo_fill(cr);
    return img;
}

Image sparkle() {
    Image img(28, 28);
    Pen p(img);
    softDisc(*p, 14, 14, 13, kWhite, 0.6);
    starPath(*p, 14, 14, 13, 2.5, 4, 0);
    setRgba(*p, kWhite);
    cairo_fill(*p);
    return img;
}

} // namespace

Skeleton buildHeart() {
    Skeleton sk;
    sk.folder = "heart";
    sk.base = "Heart";
    sk.parts.push_back({"heart/body_1", heartBody()});
    sk.parts.push_back({"heart/glow", glowDisc(128, hex(0xff3c8a), 0.55)});
    sk.parts.push_back({"heart/sparkle", sparkle()});
    // The sparkle is a child of the body, so it rides the heartbeat on the upper right lobe; the
    // glow hangs from the root and keeps its own rhythm.
    sk.bones = {
        {"root", ""}, {"glow", "root", 0, 2}, {"body", "root"}, {"sparkle", "body", 24, -22}};
    sk.slots = {{"glow", "glow", {{"heart/glow"}}, 0},
                {"body_1", "body", {{"heart/body_1"}}, 0},
                {"sparkle", "sparkle", {{"heart/sparkle"}}, 0}};
    SkAnim loop{"loop", 24, 0, {}, {}};
    // A strong beat at frame 5, a weaker one at 15, then a rest until 24. The uneven spacing is
    // why the keys are written by hand.
    loop.bones.push_back(
        {"body",
         {sc(0, 1, 1), sc(5, 1.18, 1.14), sc(10, 0.95, 0.97), sc(15, 1.08, 1.06), sc(24, 1, 1)}});
    loop.bones.push_back({"glow", {sc(0, 1, 1), sc(6, 1.3, 1.3), sc(24, 1, 1)}});
    // The star turns 90 degrees while it flares, then rewinds to 0 between frames 16 and 24. That
    // is hard to notice because it is small (0.4) and faint (0.2) by then.
    loop.bones.push_back({"sparkle",
                          {{0, 0, 0, 0, 0.4, 0.4, true},
                           {8, 0, 0, 45, 1.2, 1.2, true},
                           {16, 0, 0, 90, 0.4, 0.4, true},
                           {24, 0, 0, 0, 0.4, 0.4, true}}});
    loop.slots.push_back(
        {"sparkle", {{0, 0, 0.2, true}, {8, 0, 1, true}, {16, 0, 0.2, true}, {24, 0, 0.2, true}}});
    sk.anims.push_back(loop);
    return sk;
}

namespace {

// A light flash: white core and twelve rays, so the game's yellow tint colours it.
Image flash() {
    Image img(320, 320);
    Pen p(img);
    cairo_t* cr = *p;
    // Drawing happens on a 256-unit grid centred on 128, enlarged to the 320 px image. Radii must
    // stay below 128 to avoid being cut off.
    cairo_scale(cr, 1.25, 1.25);
    softDisc(cr, 128, 128, 126, hex(0xfffbe8), 0.8);
    // The fixed seed makes the irregular rays the same in every build. An extra draw in the loop
    // would shift the values of the rays after it.
    Rng rng(77);
    for (int i = 0; i < 12; ++i) {
        // Neighbouring rays are 0.52 radians apart and move by at most 0.12 each, so they keep
        // their order and stay at least 0.28 apart.
        const double a = kTau * i / 12 + rng.uniform(-0.12, 0.12), len = rng.uniform(90, 122);
        cairo_move_to(cr, 128 + 14 * std::cos(a + 0.25), 128 + 14 * std::sin(a + 0.25));
        cairo_line_to(cr, 128 + len * std::cos(a), 128 + len * std::sin(a));
        cairo_line_to(cr, 128 + 14 * std::cos(a - 0.25), 128 + 14 * std::sin(a - 0.25));
        cairo_close_path(cr);
    }
    // One fill for the whole path keeps the opacity even where the ray bases overlap; separate
    // fills would build up there.
    setRgba(cr, kWhite, 0.85);
    cairo_fill(cr);
    softDisc(cr, 128, 128, 60, kWhite, 1);
    return img;
}

// A shock ring of jagged fragments, light grey and white.
Image shock() {
    Image img(320, 320);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_scale(cr, 1.25, 1.25);
    Rng rng(91);
    for (int i = 0; i < 18; ++i) {
        // The outer radius is counted from the inner one, so no fragment is shorter than 14 units,
        // and the longest ends at 126, inside the 128 limit.
        const double a = kTau * i / 18, r0 = rng.uniform(86, 100), r1 = r0 + rng.uniform(14, 26);
        cairo_move_to(cr, 128 + r0 * std::cos(a - 0.1), 128 + r0 * std::sin(a - 0.1));
        cairo_line_to(cr, 128 + r1 * std::cos(a), 128 + r1 * std::sin(a));
        cairo_line_to(cr, 128 + r0 * std::cos(a + 0.1), 128 + r0 * std::sin(a + 0.1));
        cairo_close_path(cr);
    }
    setRgba(cr, hex(0xf4f4f4), 0.9);
    cairo_fill(cr);
    // The circle's radius of 84 lies just inside the smallest fragment base, 86.
    circlePath(cr, 128, 128, 84);
    neonStroke(cr, kWhite, hex(0xf8f8f8), 5, 12);
    return img;
}

} // namespace

// Runs once over 12 frames and ends fully faded. The contact sheet matches the name "start" to
// show it at 0.7 of its length, frame 8.4, instead of 0.3.
Skeleton buildBoom() {
    Skeleton sk;
    sk.folder = "boom_3";
    sk.base = "Boom_3";
    sk.parts.push_back({"boom/exp_1", flash()});
    sk.parts.push_back({"boom/exp_2", shock()});
    sk.bones = {{"root", ""}, {"shock", "root"}, {"flash", "root"}};
    sk.slots = {{"exp_2", "shock", {{"boom/exp_2"}}, 0}, {"exp_1", "flash", {{"boom/exp_1"}}, 0}};
    SkAnim start{"start", 12, 1, {}, {}};
    // The flash peaks at frame 3 and then shrinks, while the shock ring keeps growing to 1.6 and
    // turns the other way, so the ring emerges from behind it.
    start.bones.push_back({"flash",
                           {{0, 0, 0, 0, 0.3, 0.3, true},
                            {3, 0, 0, 10, 1.2, 1.2, true},
                            {7, 0, 0, 16, 1.0, 1.0, true},
                            {12, 0, 0, 20, 0.85, 0.85, true}}});
    start.bones.push_back({"shock",
                           {{0, 0, 0, 0, 0.4, 0.4, true},
                            {5, 0, 0, -12, 1.1, 1.1, true},
                            {12, 0, 0, -30, 1.6, 1.6, true}}});
    start.slots.push_back({"exp_1", {{0, 0, 1, true}, {6, 0, 1, true}, {12, 0, 0, true}}});
    start.slots.push_back({"exp_2", {{0, 0, 0.9, true}, {4, 0, 1, true}, {12, 0, 0, true}}});
    sk.anims.push_back(start);
    return sk;
}

namespace {

Image planet() {
    Image img(96, 96);
    Pen p(img);
    cairo_t* cr = *p;
    auto disc = [](cairo_t* c) { circlePath(c, 48, 48, 38); };
    neonShape(cr, disc, hex(0x6ff0d8), hex(0x145a8a), hex(0xc8fff4), 2, hex(0x35f2ff), 6, 10, 86);
    cairo_save(cr);
    // The same circle as the disc clips the three bands, which are drawn across the full image
    // width at y 34, 48 and 62.
    circlePath(cr, 48, 48, 38);
    cairo_clip(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, 0, 34 + i * 14, 96, 5);
    }
    setRgba(cr, hex(0x0a3050), 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    return img;
}

Image planetRing() {
    Image img(150, 50);
    Pen p(img);
    cairo_t* cr = *p;
    ellipsePath(cr, 75, 25, 66, 15);
    neonStroke(cr, hex(0xff3cc7), hex(0xffb0ea), 4, 6);
    return img;
}

} // namespace

Skeleton buildSpace() {
    Skeleton sk;
    sk.folder = "space";
    sk.base = "Space";
    sk.parts.push_back({"space/planet", planet()});
    sk.parts.push_back({"space/ring", planetRing()});
    sk.parts.push_back({"space/moon", dot(28, hex(0xffd23c))});
    // The ring is tilted by -12 degrees in its rest pose, so its track only adds a sway of 4
    // degrees to either side.
    sk.bones = {
        {"root", ""}, {"planet", "root"}, {"ring", "root", 0, 0, -12}, {"moon", "root", 70, 0}};
    sk.slots = {{"planet", "planet", {{"space/planet"}}, 0},
                {"ring", "ring", {{"space/ring"}}, 0},
                {"moon", "moon", {{"space/moon"}}, 0}};
    SkAnim idle{"idle", 48, 0, {}, {}};
    BoneTrack moon{"moon", {}};
    for (int i = 0; i <= 8; ++i) {
        const double a = kTau * i / 8;
        // Keys are offsets from the moon's rest point (70, 0), hence the -70. The result is an
        // ellipse of 70 by 22 around the planet: at i = 2 the offset (-70, 22) puts the moon at
        // (0, 22), and i = 8 returns to the start.
        moon.keys.push_back(mv(6.0 * i, 70 * std::cos(a) - 70, 22 * std::sin(a)));
    }
    idle.bones.push_back(moon);
    idle.bones.push_back(cycleRot("ring", 48, {0, 4, 0, -4}));
    idle.bones.push_back(cycleScale("planet", 48, {1, 1.04}, {1, 1.04}));
    sk.anims.push_back(idle);
    return sk;
}

} // namespace assetgen
