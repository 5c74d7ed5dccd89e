// Images: the single textures, one small drawing function each.
//
// Look: neon arcade on deep space. Coloured art is bright and saturated with a light outline
// and a soft glow; tinted art is drawn white or light grey. Each function returns its image at
// the size chosen for its on-screen use (noted beside it in design points, W = 360).
#include "art/Images.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

// One full turn in radians. Cairo's y axis points down, so angles grow clockwise on screen: 0 is
// right, kTau / 4 is down and kTau * 3 / 4 is up.
constexpr double kTau = 6.283185307179586;
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kCyan = hex(0x35f2ff);
constexpr Rgb kMagenta = hex(0xff3cc7);
constexpr Rgb kViolet = hex(0x8a5bff);
constexpr Rgb kGold = hex(0xffd23c);
constexpr Rgb kNight = hex(0x0b1030);

// Appends a closed heart to the current path without painting it. It starts at the bottom tip,
// climbs the left lobe to the notch at cy - 0.24 s, then mirrors the same offsets down the right
// side, so a change to one side needs its twin. With cy = 34 and s = 58 the tip lies at y 58.4 and
// the notch at 20.1.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + 0.42 * s);
    cairo_curve_to(cr, cx - 0.62 * s, cy - 0.02 * s, cx - 0.52 * s, cy - 0.55 * s, cx - 0.24 * s,
                   cy - 0.5 * s);
    cairo_curve_to(cr, cx - 0.08 * s, cy - 0.47 * s, cx, cy - 0.34 * s, cx, cy - 0.24 * s);
    cairo_curve_to(cr, cx, cy - 0.34 * s, cx + 0.08 * s, cy - 0.47 * s, cx + 0.24 * s,
                   cy - 0.5 * s);
    cairo_curve_to(cr, cx + 0.52 * s, cy - 0.55 * s, cx + 0.62 * s, cy - 0.02 * s, cx,
                   cy + 0.42 * s);
    cairo_close_path(cr);
}

// 0.14 W wide: tinted red and black by the game, so white.
Image aim() {
    Image img(160, 160);
    Pen p(img);
    cairo_t* cr = *p;
    const double c = 80;
    circlePath(cr, c, c, 50);
    neonStroke(cr, kWhite, hex(0xf0f0f0), 7, 12);
    circlePath(cr, c, c, 26);
    neonStroke(cr, kWhite, hex(0xe0e0e0), 4, 6);
    // The four ticks run from radius 36 to 70, crossing the outer ring at 50. Each has its own
    // move_to, so they gather as separate lines in one path and a single neonStroke call draws
    // them all.
    for (int i = 0; i < 4; ++i) {
        const double a = kTau * i / 4;
        cairo_move_to(cr, c + 36 * std::cos(a), c + 36 * std::sin(a));
        cairo_line_to(cr, c + 70 * std::cos(a), c + 70 * std::sin(a));
    }
    neonStroke(cr, kWhite, kWhite, 6, 8);
    circlePath(cr, c, c, 6);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

// The beehive, 0.1 W wide.
Image hive() {
    Image img(128, 128);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 64, 68, 62, hex(0xffb020), 0.35);
    const Rgb amber = hex(0xffb325), deep = hex(0xd9731a);
    // Each row is centre y, half width and nominal height. Rows go from top to bottom, so each
    // lower band is painted over the edge of the one above.
    const double rows[][3] = {
        {22, 26, 16}, {38, 40, 18}, {58, 48, 20}, {80, 50, 20}, {100, 40, 18}};
    for (const auto& r : rows) {
        auto path = [&](cairo_t* c) {
            // Starts a fresh sub-path so that the arc is not joined by a line to an earlier point.
            cairo_new_sub_path(c);
            cairo_save(c);
            cairo_translate(c, 64, r[0]);
            // The half height is half the nominal height plus 6, which makes neighbours overlap:
            // the first row spans y 8 to 36 and the second 23 to 53.
            cairo_scale(c, r[1], r[2] / 2 + 6);
            cairo_arc(c, 0, 0, 1, 0, kTau);
            // Cairo stores path points already transformed, so undoing the scale here keeps the
            // ellipse but lets the outline be stroked with an even width.
            cairo_restore(c);
        };
        neonShape(cr, path, shade(amber, 0.35), deep, hex(0xfff1b0), 2.5, amber, 0, r[0] - 12,
                  r[0] + 12);
    }
    // Drops any path left by the rows, so the fill below covers just the dark opening, an ellipse
    // spanning y 75 to 93.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 64, 84);
    cairo_scale(cr, 11, 9);
    cairo_arc(cr, 0, 0, 1, 0, kTau);
    cairo_restore(cr);
    setRgba(cr, hex(0x2a1200));
    cairo_fill(cr);
    return img;
}

// A popcorn kernel, 0.032 W wide; fills its square so the round hit area meets the corners.
Image popcorn() {
    Image img(48, 48);
    Pen p(img);
    cairo_t* cr = *p;
    // Each puff is x, y and radius; together they span 4 to 44 across and 4 to 43 down. The last
    // one fills the middle: its centre (24, 25) is not inside any of the other five circles.
    const double puffs[][3] = {{24, 14, 10}, {14, 22, 10}, {34, 22, 10},
                               {18, 33, 10}, {31, 33, 10}, {24, 25, 9}};
    // All puffs go into one path so they are filled as a single shape. They overlap, which works
    // with cairo's default winding rule; an even-odd fill would punch holes where two puffs meet.
    auto path = [&](cairo_t* c) {
        for (const auto& q : puffs)
            circlePath(c, q[0], q[1], q[2]);
    };
    neonShape(cr, path, hex(0xfffdf0), hex(0xffe7a0), hex(0xfff4c0), 1.5, kGold, 3, 4, 44);
    for (const auto& q : {std::array<double, 2>{20, 20}, {29, 27}, {22, 31}}) {
        circlePath(cr, q[0], q[1], 2.6);
        setRgba(cr, hex(0xffc21a));
        cairo_fill(cr);
    }
    return img;
}

// The shield beam: 1.25 R tall, anchored at its bottom centre, bright at the base, pointing up.
Image beam() {
    Image img(192, 512);
    Pen p(img);
    cairo_t* cr = *p;
    // Wedge glow spanning the safe sector, fading upwards.
    cairo_move_to(cr, 96 - 10, 512);
    cairo_line_to(cr, 2, 0);
    cairo_line_to(cr, 190, 0);
    cairo_line_to(cr, 96 + 10, 512);
    cairo_close_path(cr);
    // The gradient runs from y 512 up to y 0, so offset 0 is the base of the beam and offset 1 its
    // faded far end.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 512, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern, so ours can be released; leaving
    // this out would leak the pattern.
    cairo_pattern_destroy(g);
    // Core beam.
    for (int i = 0; i < 5; ++i) {
        const double w = 8 + 10 * i;
        cairo_move_to(cr, 96 - w / 2, 512);
        cairo_line_to(cr, 96 - w * 0.2, 0);
        cairo_line_to(cr, 96 + w * 0.2, 0);
        cairo_line_to(cr, 96 + w / 2, 512);
        cairo_close_path(cr);
        cairo_pattern_t* c = cairo_pattern_create_linear(0, 512, 0, 0);
        cairo_pattern_add_color_stop_rgba(c, 0, 1, 1, 1, 0.9 - 0.15 * i);
        cairo_pattern_add_color_stop_rgba(c, 1, 1, 1, 1, 0.05);
        cairo_set_source(cr, c);
        cairo_fill(cr);
        cairo_pattern_destroy(c);
    }
    cairo_save(cr);
    cairo_translate(cr, 96, 500);
    // Flattens the disc to half height. Centred at y 500 with a vertical reach of 20, it runs past
    // the image's bottom edge at 512, so the flare is cut off flush with the anchor.
    cairo_scale(cr, 1, 0.5);
    softDisc(cr, 0, 0, 40, kWhite, 1);
    cairo_restore(cr);
    return img;
}

// A debris shard, 0.07 W wide: light grey so a tint would show.
Image debris() {
    Image img(80, 80);
    Pen p(img);
    cairo_t* cr = *p;
    // Five corners of the shard outline. The facet lines below repeat three of them, so moving a
    // corner here means moving it there too.
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 40, 6);
        cairo_line_to(c, 70, 30);
        cairo_line_to(c, 58, 72);
        cairo_line_to(c, 22, 66);
        cairo_line_to(c, 10, 34);
        cairo_close_path(c);
    };
    neonShape(cr, path, hex(0xffffff), hex(0xb8bcc8), kWhite, 3, kWhite, 4, 6, 72);
    // Three creases meet at the inner point (38, 40) and run out to the corners (40, 6), (58, 72)
    // and (10, 34), splitting the flat shape into facets.
    cairo_move_to(cr, 40, 6);
    cairo_line_to(cr, 38, 40);
    cairo_line_to(cr, 58, 72);
    cairo_move_to(cr, 38, 40);
    cairo_line_to(cr, 10, 34);
    setRgba(cr, hex(0x8c909c), 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return img;
}

// Laser dots, 0.04 W wide, sampled nearest-neighbour and blended as a colour inversion.
Image laser(Rgb c) {
    Image img(48, 48);
    Pen p(img);
    cairo_t* cr = *p;
    // Painted from the outside in: a glow of radius 23, then solid discs of radius 11 and 6, each
    // covering the middle of the one before.
    softDisc(cr, 24, 24, 23, c, 0.9);
    circlePath(cr, 24, 24, 11);
    setRgba(cr, shade(c, 0.4));
    cairo_fill(cr);
    circlePath(cr, 24, 24, 6);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

// A soft round particle dot, white.
Image circle() {
    Image img(64, 64);
    Pen p(img);
    cairo_t* cr = *p;
    // The radius of 31 leaves a 1 px margin around the dot. Cairo extends a gradient's last stop
    // outwards, so the zero alpha there is what keeps the corners clear when the whole image is
    // painted.
    cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    // Alpha is still 0.95 at 17 px from the centre, so the dot reads as solid and fades mostly in
    // its outer 14 px.
    cairo_pattern_add_color_stop_rgba(g, 0.55, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    return img;
}

// A soft elongated glow, the rockets' trail texture.
Image egg() {
    Image img(64, 128);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_save(cr);
    cairo_translate(cr, 32, 64);
    // Doubling y turns the disc of radius 31 into an ellipse reaching 31 px sideways and 62 px up
    // and down, which fits the 64 by 128 image.
    cairo_scale(cr, 1, 2);
    softDisc(cr, 0, 0, 31, kWhite, 1);
    cairo_restore(cr);
    return img;
}

// The ship's shot, 0.01 W wide, pointing up.
Image bullet() {
    Image img(16, 40);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_save(cr);
    cairo_translate(cr, 8, 22);
    // The glow becomes an ellipse 7.2 px by 19.2 px, just inside the 16 px width.
    cairo_scale(cr, 0.45, 1.2);
    softDisc(cr, 0, 0, 16, kCyan, 0.9);
    cairo_restore(cr);
    cairo_move_to(cr, 8, 2);
    // The two curves mirror each other about x = 8, from the tip at y 2 to the tail at y 36. The
    // fuller part sits below the tip, so the shot points up.
    cairo_curve_to(cr, 13, 12, 12, 30, 8, 36);
    cairo_curve_to(cr, 4, 30, 3, 12, 8, 2);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

// The ship's motion streak: bright centre across the stroke width, soft edges.
Image streak() {
    Image img(64, 64);
    Pen p(img);
    cairo_t* cr = *p;
    // Alpha varies along x alone and every row is identical, so the texture can be stretched along
    // y without visible change.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 64, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    return img;
}

// A neon wordmark, centred on (cx, top); letters h px tall.
void wordmark(cairo_t* cr, const char* text, double cx, double top, double h, double spacing,
              Rgb halo, Rgb core, double width, double glow) {
    // The width must be measured with the same height and spacing that strokeText gets below, or
    // the text drifts off centre.
    const double w = strokeTextWidth(text, h, spacing);
    strokeText(cr, text, cx - w / 2, top, h, spacing);
    neonStroke(cr, halo, core, width, glow);
}

// The orb emblem: a ringed neon planet with the orbiting ship's dot.
void emblem(cairo_t* cr, double cx, double cy, double r) {
    softDisc(cr, cx, cy, r * 1.9, kMagenta, 0.35);
    // The ring's far half passes behind the planet, its near half in front.
    auto ringArc = [&](double a0, double a1) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1.0, 0.3);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, r * 1.55, a0, a1);
        cairo_restore(cr);
        neonStroke(cr, kCyan, hex(0x9ffbff), r * 0.09, r * 0.22);
    };
    // With y pointing down, angles from kTau / 2 to kTau form the upper half. It is drawn before
    // the planet so the planet hides its middle; the lower half follows after the planet.
    ringArc(kTau / 2, kTau);
    auto planet = [&](cairo_t* c) { circlePath(c, cx, cy, r); };
    // Light enough that the menu's red and blue glitch tints read on it.
    neonShape(cr, planet, hex(0xffd8f4), hex(0xa060ff), hex(0xffffff), r * 0.06, kMagenta, r * 0.25,
              cy - r, cy + r);
    ringArc(0, kTau / 2);
    // The player's ship: a bright spark riding the ring.
    const double a = 0.55, rx = r * 1.55 * std::cos(a), ry = r * 1.55 * 0.3 * std::sin(a);
    softDisc(cr, cx + rx * std::cos(-0.35) - ry * std::sin(-0.35),
             cy + rx * std::sin(-0.35) + ry * std::cos(-0.35), r * 0.22, kWhite, 1);
}

// The game's logo for the menu: 8/9 W tall, emblem above the VELTRANIX wordmark.
Image logoName() {
    Image img(640, 672);
    Pen p(img);
    cairo_t* cr = *p;
    emblem(cr, 320, 250, 150);
    wordmark(cr, "VELTRANIX", 320, 530, 84, 12, kCyan, hex(0xe8fdff), 11, 18);
    // The underline spans 90 to 550, centred on x = 320 like the text. It sits 36 px below the
    // letters, which end at 530 + 84 = 614.
    cairo_move_to(cr, 90, 650);
    cairo_line_to(cr, 550, 650);
    neonStroke(cr, kMagenta, hex(0xffb8ec), 5, 10);
    return img;
}

// A wide variant of the logo (kept in the registry, not shown by the menu).
Image logoWide() {
    Image img(768, 256);
    Pen p(img);
    cairo_t* cr = *p;
    emblem(cr, 120, 128, 70);
    // The top of 92 puts the middle of the 72 px letters at y 128, level with the emblem's centre.
    wordmark(cr, "VELTRANIX", 470, 92, 72, 10, kMagenta, hex(0xffe4f8), 9, 16);
    return img;
}

// A round button: dark disc, neon ring, the icon drawn by `icon` in a 100-unit box.
template <class Icon> Image button(int size, Rgb ring, Icon icon) {
    Image img(size, size);
    Pen p(img);
    cairo_t* cr = *p;
    // The disc radius is 40% of the image size, leaving a tenth of the size on each side for the
    // outline and glow.
    const double c = size / 2.0, r = size * 0.40;
    softDisc(cr, c, c, size * 0.5, ring, 0.35);
    auto disc = [&](cairo_t* cc) { circlePath(cc, c, c, r); };
    neonShape(cr, disc, hex(0x1a2260), kNight, shade(ring, 0.6), size * 0.035, ring, size * 0.05,
              c - r, c + r);
    cairo_save(cr);
    // Maps the 100-unit icon box to a square of side 1.24 r centred in the disc. Its corners lie
    // 0.88 r from the centre, so the box stays within the disc. For size 160, r is 64, the box
    // starts at 40.3 and one unit is 0.79 px; line widths set by the icon scale along with it.
    cairo_translate(cr, c - r * 0.62, c - r * 0.62);
    cairo_scale(cr, r * 1.24 / 100.0, r * 1.24 / 100.0);
    icon(cr);
    // Undoes the box transform together with graphics settings the icon changed, such as the line
    // width or fill rule.
    cairo_restore(cr);
    return img;
}

// The play icon. Its box from x 30 to 92 is not centred, but the triangle's centroid is at about
// (50.7, 50), so it looks balanced in the round disc.
void iconTriangle(cairo_t* cr) {
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 30, 10);
        cairo_line_to(c, 92, 50);
        cairo_line_to(c, 30, 90);
        cairo_close_path(c);
    };
    neonShape(cr, path, hex(0xffffff), hex(0xb8fbff), kWhite, 4, kCyan, 8, 10, 90);
}

void iconTrophy(cairo_t* cr) {
    auto cup = [](cairo_t* c) {
        cairo_move_to(c, 24, 12);
        cairo_line_to(c, 76, 12);
        cairo_curve_to(c, 76, 50, 64, 62, 50, 62);
        cairo_curve_to(c, 36, 62, 24, 50, 24, 12);
        cairo_close_path(c);
        // The stem starts at y 60, overlapping the cup's bottom at 62 so no gap shows. Cup, stem
        // and base all run in the same direction, so the winding rule fills the overlap.
        cairo_rectangle(c, 44, 60, 12, 14);
        cairo_rectangle(c, 30, 74, 40, 12);
    };
    neonShape(cr, cup, hex(0xfff3a0), hex(0xffa800), hex(0xfff8d0), 3, kGold, 6, 12, 86);
    // The handles are open curves stroked after the cup, so their ends lie over its sides.
    cairo_move_to(cr, 24, 20);
    cairo_curve_to(cr, 6, 20, 8, 44, 28, 44);
    cairo_move_to(cr, 76, 20);
    cairo_curve_to(cr, 94, 20, 92, 44, 72, 44);
    neonStroke(cr, kGold, hex(0xfff0a0), 4, 4);
}

// Appends a crown filling the box at (x, y) of size w by h: the middle point touches the top edge,
// the side points sit at a quarter of the height and the valleys at 0.55 of it.
void crownPath(cairo_t* c, double x, double y, double w, double h) {
    cairo_move_to(c, x, y + h);
    cairo_line_to(c, x, y + h * 0.25);
    cairo_line_to(c, x + w * 0.25, y + h * 0.55);
    cairo_line_to(c, x + w * 0.5, y);
    cairo_line_to(c, x + w * 0.75, y + h * 0.55);
    cairo_line_to(c, x + w, y + h * 0.25);
    cairo_line_to(c, x + w, y + h);
    cairo_close_path(c);
}

void iconCrown(cairo_t* cr) {
    auto path = [](cairo_t* c) { crownPath(c, 12, 18, 76, 60); };
    neonShape(cr, path, hex(0xfff09a), hex(0xff9a00), hex(0xfff8d0), 3.5, kGold, 6, 18, 78);
    // Beads on the three points. The crown box puts the tips at y 18 in the middle and y 33 at the
    // sides, and the beads sit 1 or 2 units higher. These positions are separate from crownPath
    // and must follow it. Comparing x with 50 is exact, as the loop uses the literal itself.
    for (double x : {12.0, 50.0, 88.0}) {
        circlePath(cr, x, x == 50 ? 16 : 32, 6);
        setRgba(cr, hex(0xff4fd8));
        cairo_fill(cr);
    }
}

void iconShare(cairo_t* cr) {
    // The links are drawn first so the dots cover their ends and the bend. The same three points
    // appear again in the loop below.
    cairo_move_to(cr, 74, 22);
    cairo_line_to(cr, 28, 50);
    cairo_line_to(cr, 74, 78);
    neonStroke(cr, kCyan, hex(0xc8fdff), 6, 5);
    for (const auto& q : {std::array<double, 2>{74, 22}, {28, 50}, {74, 78}}) {
        auto dot = [&](cairo_t* c) { circlePath(c, q[0], q[1], 13); };
        neonShape(cr, dot, kWhite, hex(0x9ff6ff), kWhite, 2, kCyan, 5, q[1] - 13, q[1] + 13);
    }
}

// The loudspeaker body shared by the sound-on and sound-off icons. It ends at x 50, leaving the
// right half of the box for the waves or the cross.
void speaker(cairo_t* cr) {
    auto path = [](cairo_t* c) {
        cairo_move_to(c, 8, 36);
        cairo_line_to(c, 26, 36);
        cairo_line_to(c, 50, 14);
        cairo_line_to(c, 50, 86);
        cairo_line_to(c, 26, 64);
        cairo_line_to(c, 8, 64);
        cairo_close_path(c);
    };
    neonShape(cr, path, kWhite, hex(0xc0f8ff), kWhite, 3, kCyan, 5, 14, 86);
}

void iconSoundOn(cairo_t* cr) {
    speaker(cr);
    for (int i = 0; i < 2; ++i) {
        // Without a new sub-path, cairo would join the end of the first wave to the start of the
        // second with a straight line. The radii are 18 and 34, so the outer wave reaches x 86.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 52, 50, 18 + 16 * i, -0.9, 0.9);
    }
    neonStroke(cr, kCyan, hex(0xc8fdff), 5, 5);
}

void iconSoundOff(cairo_t* cr) {
    speaker(cr);
    cairo_move_to(cr, 62, 34);
    cairo_line_to(cr, 92, 66);
    cairo_move_to(cr, 92, 34);
    cairo_line_to(cr, 62, 66);
    neonStroke(cr, kMagenta, hex(0xffc0ee), 6, 5);
}

// A cog: eight teeth around a ring, a hole in the middle.
void iconGear(cairo_t* cr) {
    auto cog = [](cairo_t* c) {
        constexpr int kTeeth = 8;
        for (int i = 0; i < kTeeth * 4; ++i) {
            // Each tooth takes four points 11.25 degrees apart, two on radius 44 and two on radius
            // 32. Points 0 and 1 lie at -16.9 and -5.6 degrees on the outside, points 2 and 3 at
            // 5.6 and 16.9 on the inside, and the step from 1 to 2 makes the slanted flank. Point
            // 4 starts the next tooth at 28.1 degrees.
            const double a = kTau * (i - 1.5) / (kTeeth * 4);
            const double r = (i % 4 < 2) ? 44 : 32;
            const double x = 50 + r * std::cos(a), y = 50 + r * std::sin(a);
            if (i == 0)
                cairo_move_to(c, x, y);
            else
                cairo_line_to(c, x, y);
        }
        cairo_close_path(c);
        cairo_new_sub_path(c);
        // The hole is traced against the direction of the teeth, so it stays open under the
        // winding rule as well as under even-odd.
        cairo_arc_negative(c, 50, 50, 14, kTau, 0);
        cairo_close_path(c);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    neonShape(cr, cog, kWhite, hex(0xe0c8ff), kWhite, 3, kViolet, 6, 6, 94);
    // The fill rule belongs to the context, not to the path, so it is put back to cairo's default
    // for whatever is drawn next.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void iconRepeat(cairo_t* cr) {
    cairo_new_sub_path(cr);
    // Sweeps clockwise from -72 to 223.2 degrees, leaving a gap of about 65 degrees at the upper
    // left.
    cairo_arc(cr, 50, 52, 32, -kTau * 0.2, kTau * 0.62);
    neonStroke(cr, kCyan, hex(0xc8fdff), 9, 7);
    auto head = [](cairo_t* c) {
        // This must equal the arc's start angle, as the arrowhead is placed around that end. The
        // point works out at about (59.9, 21.6), and the head's tip lies 16 units to its right. It
        // is drawn after the arc, so it covers the blunt end.
        const double a = -kTau * 0.2;
        const double x = 50 + 32 * std::cos(a), y = 52 + 32 * std::sin(a);
        cairo_move_to(c, x + 16, y - 2);
        cairo_line_to(c, x - 6, y - 16);
        cairo_line_to(c, x - 4, y + 14);
        cairo_close_path(c);
    };
    neonShape(cr, head, kWhite, hex(0x9ff6ff), kWhite, 2, kCyan, 5, 0, 40);
}

// The bonus star (kept in the registry).
Image star() {
    Image img(96, 96);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 48, 50, 46, kGold, 0.5);
    auto path = [](cairo_t* c) { starPath(c, 48, 50, 38, 16, 5, 0); };
    // The limits 12 and 88 are the star's centre y of 50 plus and minus its outer radius of 38.
    neonShape(cr, path, hex(0xfff6b0), hex(0xffa200), hex(0xfffbe0), 3, kGold, 5, 12, 88);
    return img;
}

// The slow-motion token, 0.08 W wide; it spins, so it reads at any angle: an hourglass in a
// clock ring.
Image slow() {
    Image img(128, 128);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 64, 64, 63, kMagenta, 0.45);
    auto ring = [](cairo_t* c) { circlePath(c, 64, 64, 50); };
    neonShape(cr, ring, hex(0x3a0f52), hex(0x160a30), hex(0xffb8ec), 5, kMagenta, 8, 14, 114);
    // Twelve ticks, 30 degrees apart, run from radius 42 to 47, just inside the ring at 50. They
    // are collected in one path and stroked once after the loop.
    for (int i = 0; i < 12; ++i) {
        const double a = kTau * i / 12;
        cairo_move_to(cr, 64 + 42 * std::cos(a), 64 + 42 * std::sin(a));
        cairo_line_to(cr, 64 + 47 * std::cos(a), 64 + 47 * std::sin(a));
    }
    setRgba(cr, hex(0xffd0f4));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The outline maps onto itself after a half turn about (64, 64), with a neck 8 px wide at the
    // centre.
    auto glass = [](cairo_t* c) {
        cairo_move_to(c, 44, 34);
        cairo_line_to(c, 84, 34);
        cairo_line_to(c, 68, 64);
        cairo_line_to(c, 84, 94);
        cairo_line_to(c, 44, 94);
        cairo_line_to(c, 60, 64);
        cairo_close_path(c);
    };
    neonShape(cr, glass, hex(0xd8fdff), hex(0x6fe8ff), kWhite, 3, kCyan, 5, 34, 94);
    // The sand is a pile in the lower bulb, painted over the glass. Its base at y 92 stays inside
    // the bulb, whose bottom edge is at 94.
    cairo_move_to(cr, 50, 92);
    cairo_line_to(cr, 78, 92);
    cairo_line_to(cr, 64, 74);
    cairo_close_path(cr);
    setRgba(cr, kGold);
    cairo_fill(cr);
    return img;
}

// The HUD's star slot: a heart, white (the slot is tinted white or black).
Image heartSlot() {
    Image img(64, 64);
    Pen p(img);
    cairo_t* cr = *p;
    auto path = [](cairo_t* c) { heartPath(c, 32, 34, 58); };
    neonShape(cr, path, hex(0xffffff), hex(0xd4d4dc), kWhite, 2, kWhite, 3, 6, 60);
    return img;
}

// An empty star slot: the heart's outline as a neon tube in the heart bonus's pink, drawn in its
// own colours (the game does not tint it) so it reads on the night sky where a black heart hid.
Image heartSlotEmpty() {
    Image img(64, 64);
    Pen p(img);
    cairo_t* cr = *p;
    heartPath(cr, 32, 34, 50);
    neonStroke(cr, hex(0xff3c8a), hex(0xff9cc4), 3, 6);
    return img;
}

Image psLine() {
    Image img(32, 32);
    Pen p(img);
    cairo_t* cr = *p;
    // The stops begin at 0.2 and end at 0.8. Cairo extends the end stops, so the columns left of x
    // 6.4 and right of 25.6 stay clear and the line peaks at x 16.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 32, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.2, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    return img;
}

Image psSquare() {
    Image img(32, 32);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_rectangle(cr, 5, 5, 22, 22);
    setRgba(cr, kWhite, 0.35);
    cairo_set_line_width(cr, 6);
    // Keeps the path for the fill that follows; a plain stroke would clear it. The 6 px stroke
    // straddles the edge and the opaque fill hides its inner half, leaving a faint 3 px rim from 2
    // to 30.
    cairo_stroke_preserve(cr);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

Image psTriangle() {
    Image img(32, 32);
    Pen p(img);
    cairo_t* cr = *p;
    cairo_move_to(cr, 16, 3);
    cairo_line_to(cr, 29, 27);
    cairo_line_to(cr, 3, 27);
    cairo_close_path(cr);
    setRgba(cr, kWhite, 0.35);
    cairo_set_line_width(cr, 4);
    // With cairo's default mitred joins the sharp corners would reach past the image, the top one
    // to about y -1; round joins stay within 2 px of each corner.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

Image skull() {
    Image img(64, 64);
    Pen p(img);
    cairo_t* cr = *p;
    auto path = [](cairo_t* c) {
        cairo_new_sub_path(c);
        // Runs clockwise over the top from 151 to 389 degrees, so both ends lie at y 38.6,
        // mirrored about x = 32. The lines that follow narrow to the jaw at y 52.
        cairo_arc(c, 32, 28, 22, kTau * 0.42, kTau * 1.08);
        cairo_line_to(c, 44, 52);
        cairo_line_to(c, 20, 52);
        cairo_close_path(c);
    };
    neonShape(cr, path, kWhite, hex(0xd0d0d8), kWhite, 2, kWhite, 3, 6, 52);
    for (double x : {23.0, 41.0}) {
        circlePath(cr, x, 30, 6.5);
        setRgba(cr, hex(0x202028));
        cairo_fill(cr);
    }
    cairo_move_to(cr, 32, 36);
    cairo_line_to(cr, 28, 43);
    cairo_line_to(cr, 36, 43);
    cairo_close_path(cr);
    // The nose uses the dark colour still set by the eye loop, so it has to be filled before
    // another source is chosen.
    cairo_fill(cr);
    return img;
}

// A background star: bright core with a small four-point sparkle, white (tinted by alpha).
Image psStar() {
    Image img(32, 32);
    Pen p(img);
    cairo_t* cr = *p;
    softDisc(cr, 16, 16, 15, kWhite, 0.8);
    // Outer radius 15 against inner 2.5 gives thin spikes; the solid core drawn last covers the
    // place where they meet.
    starPath(cr, 16, 16, 15, 2.5, 4, 0);
    setRgba(cr, kWhite, 0.8);
    cairo_fill(cr);
    circlePath(cr, 16, 16, 3.5);
    setRgba(cr, kWhite);
    cairo_fill(cr);
    return img;
}

// The studio logo of the intro: drawn small without anti-aliasing and blown up 4x, so the
// nearest-neighbour sampling the intro uses shows deliberate pixels.
Image studioLogo() {
    Image small(200, 100);
    {
        // The inner block ends the Pen's lifetime before upscaleNearest reads the small image.
        Pen p(small);
        cairo_t* cr = *p;
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Centred with margin: the intro shows this 1.1 screens wide, so the edges fall off.
        cairo_translate(cr, 8, 2);
        circlePath(cr, 46, 46, 26);
        setRgba(cr, hex(0xff3cc7));
        cairo_fill(cr);
        circlePath(cr, 40, 40, 12);
        setRgba(cr, hex(0xff9be6));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, 46, 46);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1.0, 0.28);
        // Unlike the emblem's split ring, this one is a single full ellipse stroked after the
        // planet, so it passes in front all the way round.
        cairo_arc(cr, 0, 0, 40, 0, kTau);
        cairo_restore(cr);
        setRgba(cr, hex(0x35f2ff));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_rectangle(cr, 80, 26, 4, 4);
        setRgba(cr, kWhite);
        cairo_fill(cr);
        strokeText(cr, "ORB", 92, 24, 36, 6);
        setRgba(cr, hex(0x35f2ff));
        cairo_set_line_width(cr, 5);
        // The square cap stays set in the context, so the smaller text below is stroked with it
        // too.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_stroke(cr);
        strokeText(cr, "STUDIO", 94, 72, 12, 4);
        setRgba(cr, hex(0xff9be6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Each small pixel becomes a 4 by 4 block, so the result is 800 by 400.
    return upscaleNearest(small, 4);
}

} // namespace

std::vector<ImageAsset> buildImages() {
    std::vector<ImageAsset> out;
    auto add = [&](const char* path, Image img) {
        out.push_back({std::string("images/") + path, std::move(img)});
    };
    add("abilities/aim.png", aim());
    add("abilities/uly.png", hive());
    add("abilities/popcorn.png", popcorn());
    add("abilities/explosion.png", beam());
    add("abilities/drel.png", debris());
    add("abilities/laser_1.png", laser(kCyan));
    add("abilities/laser_2.png", laser(kMagenta));
    add("abilities/laser_3.png", laser(hex(0x9dff3a)));
    add("circle.png", circle());
    add("egg.png", egg());
    add("bullet.png", bullet());
    add("ms_1.png", streak());
    add("ds/logo_name_game.png", logoName());
    add("ds/logo_main_new.png", logoWide());
    add("ds/btn_play.png", button(320, kMagenta, iconTriangle));
    add("ds/btn_ach.png", button(192, kGold, iconTrophy));
    add("ds/btn_crown.png", button(192, kViolet, iconCrown));
    add("ds/btn_share.png", button(160, kCyan, iconShare));
    add("ds/btn_sound_on.png", button(160, kCyan, iconSoundOn));
    add("ds/btn_sound_off.png", button(160, kMagenta, iconSoundOff));
    add("ds/btn_repeat.png", button(256, kCyan, iconRepeat));
    add("ds/btn_settings.png", button(160, kViolet, iconGear));
    add("sp/star.png", star());
    add("sp/slow.png", slow());
    add("sp/heart.png", heartSlot());
    add("sp/heart_empty.png", heartSlotEmpty());
    add("ps_line.png", psLine());
    add("ps_sq.png", psSquare());
    add("ps_triangle_32.png", psTriangle());
    add("skull.png", skull());
    add("ps_star.png", psStar());
    add("logo_main.png", studioLogo());
    return out;
}

} // namespace assetgen
