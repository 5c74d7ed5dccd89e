// Canvas: Cairo helpers, the neon look, the stroke font, the PRNG and PNG output.
//
// The stroke font is our own: angular glyphs on a 4 x 6 grid (y down), written as move/line
// commands, so the wordmarks need no installed font and look the same on every machine.
#include "art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace assetgen {

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The sign of t picks the target colour and its size is the mix weight, so t should stay within
// -1..1. A channel of 0.2 with t = 0.75 becomes 0.2 + 0.8 * 0.75 = 0.8; with t = -0.5 it becomes
// 0.1.
Rgb shade(Rgb c, double t) { return t >= 0 ? mix(c, Rgb{1, 1, 1}, t) : mix(c, Rgb{0, 0, 0}, -t); }

Image::Image(int w, int h) : w_(w), h_(h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure through an error surface rather than a null pointer, so the status has
    // to be asked for. The size is zeroed along with the unset pointer so that loops over width
    // and height do nothing.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        w_ = h_ = 0;
        return;
    }
    s_.reset(s);
}

bool Image::writePng(const std::filesystem::path& file) const {
    if (!s_) {
        std::fprintf(stderr, "assetgen: art: no image for %s\n", file.c_str());
        return false;
    }
    // A folder error is not reported here; if it matters, the PNG write below fails and prints the
    // path.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    cairo_surface_flush(s_.get());
    const cairo_status_t st = cairo_surface_write_to_png(s_.get(), file.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "assetgen: art: cannot write %s: %s\n", file.c_str(),
                     cairo_status_to_string(st));
        return false;
    }
    return true;
}

// The context holds its own reference to the surface until the destructor releases it.
Pen::Pen(const Image& img) : cr_(cairo_create(img.surface())) {}
Pen::Pen(cairo_surface_t* s) : cr_(cairo_create(s)) {}
Pen::~Pen() { cairo_destroy(cr_); }

std::uint64_t Rng::next() {
    // The state only steps by a fixed odd constant, with 64-bit wraparound intended; the mixing
    // below works on a copy and never feeds back. Changing any constant or shift changes every
    // seeded drawing.
    s_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform(double lo, double hi) {
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the divisor is 2^53. A
    // shifted value of 2^52 is therefore one half, and uniform(10, 20) gives 15.
    return lo + (hi - lo) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

void setRgba(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void neonStroke(cairo_t* cr, Rgb halo, Rgb core, double width, double glow) {
    // cairo_stroke consumes the path, so a copy is kept and appended again for each pass.
    cairo_path_t* p = cairo_copy_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    constexpr int kSteps = 7;
    // Goes from widest to narrowest, so the faint layers pile up towards the centre. With width 4
    // and glow 14, the line shrinks from 32 to 8 while alpha rises from 0.06 to about 0.077. Glow
    // counts twice because a stroke spreads to both sides of its path.
    for (int i = kSteps; i >= 1; --i) {
        cairo_new_path(cr);
        cairo_append_path(cr, p);
        setRgba(cr, halo, 0.06 + 0.02 * (kSteps - i) / kSteps);
        cairo_set_line_width(cr, width + 2.0 * glow * i / kSteps);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_append_path(cr, p);
    setRgba(cr, core);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, p);
    setRgba(cr, shade(core, 0.75), 0.9);
    // The floor of 1 keeps the centre line visible on thin strokes: width 2 would otherwise give
    // 0.7.
    cairo_set_line_width(cr, std::max(1.0, width * 0.35));
    cairo_stroke(cr);
    cairo_path_destroy(p);
    cairo_new_path(cr);
}

void softDisc(cairo_t* cr, double x, double y, double r, Rgb c, double a0) {
    cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, a0);
    // A straight fade would still have 0.55 * a0 here; the lower value concentrates the light near
    // the centre.
    cairo_pattern_add_color_stop_rgba(g, 0.45, c.r, c.g, c.b, a0 * 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    // Expects an empty current path, since whatever is already there would be joined to the arc
    // and filled with it.
    cairo_arc(cr, x, y, r, 0, 6.283185307179586);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void circlePath(cairo_t* cr, double x, double y, double r) {
    // Drops the current point; otherwise cairo_arc would draw a line from it to the start of the
    // circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 6.283185307179586);
}

void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_new_sub_path(cr);
    // The scale covers only the building of the arc. The path survives the restore, so a later
    // stroke keeps an even line width instead of a stretched one. Both radii must be nonzero, as
    // Cairo rejects a scale of 0.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double r0, double r1, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * points; ++i) {
        // The quarter turn taken off puts vertex 0 straight up, as y grows downwards. Five points
        // make ten vertices 36 degrees apart, starting at -90 and -54, with even ones on r0 and
        // odd ones on r1.
        const double a = rot + 6.283185307179586 * i / (2.0 * points) - 6.283185307179586 / 4;
        const double r = i % 2 ? r1 : r0;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

namespace {

struct Glyph {
    char c;
    double advance; // grid units
    // Tokens must be separated by spaces, because strokeText reads them with stream extraction.
    const char* cmds;
};

// "M x y" moves, "L x y" draws a line, "Z" closes the subpath. Grid 4 wide, 6 tall, y down.
constexpr Glyph kGlyphs[] = {
    {'A', 4, "M 0 6 L 0 2 L 2 0 L 4 2 L 4 6 M 0 3.6 L 4 3.6"},
    {'B', 4, "M 0 0 L 3 0 L 4 1 L 4 2 L 3 3 L 0 3 M 3 3 L 4 4 L 4 5 L 3 6 L 0 6 L 0 0"},
    {'C', 4, "M 4 0 L 1 0 L 0 1 L 0 5 L 1 6 L 4 6"},
    {'D', 4, "M 0 0 L 3 0 L 4 1 L 4 5 L 3 6 L 0 6 Z"},
    {'E', 4, "M 4 0 L 0 0 L 0 6 L 4 6 M 0 3 L 3 3"},
    {'G', 4, "M 4 1 L 3 0 L 1 0 L 0 1 L 0 5 L 1 6 L 3 6 L 4 5 L 4 3.2 L 2.2 3.2"},
    {'I', 2, "M 1 0 L 1 6"},
    {'K', 4, "M 0 0 L 0 6 M 4 0 L 0 3.6 M 1.4 2.6 L 4 6"},
    {'L', 4, "M 0 0 L 0 6 L 4 6"},
    {'M', 5, "M 0 6 L 0 0 L 2.5 3 L 5 0 L 5 6"},
    {'N', 4, "M 0 6 L 0 0 L 4 6 L 4 0"},
    {'O', 4, "M 1 0 L 3 0 L 4 1 L 4 5 L 3 6 L 1 6 L 0 5 L 0 1 Z"},
    {'P', 4, "M 0 6 L 0 0 L 3 0 L 4 1 L 4 2 L 3 3 L 0 3"},
    {'R', 4, "M 0 6 L 0 0 L 3 0 L 4 1 L 4 2 L 3 3 L 0 3 M 2 3 L 4 6"},
    {'S', 4, "M 4 0.6 L 3.4 0 L 1 0 L 0 1 L 0 2 L 1 3 L 3 3 L 4 4 L 4 5 L 3 6 L 0.6 6 L 0 5.4"},
    {'T', 4, "M 0 0 L 4 0 M 2 0 L 2 6"},
    {'U', 4, "M 0 0 L 0 5 L 1 6 L 3 6 L 4 5 L 4 0"},
    {'V', 4, "M 0 0 L 2 6 L 4 0"},
    {'W', 5, "M 0 0 L 1.2 6 L 2.5 3 L 3.8 6 L 5 0"},
    {'X', 4, "M 0 0 L 4 6 M 4 0 L 0 6"},
    {'Y', 4, "M 0 0 L 2 3 L 4 0 M 2 3 L 2 6"},
    {'0', 4, "M 1 0 L 3 0 L 4 1 L 4 5 L 3 6 L 1 6 L 0 5 L 0 1 Z M 4 1 L 0 5"},
    {'1', 3, "M 0.5 1 L 1.5 0 L 1.5 6"},
    {'2', 4, "M 0 1 L 1 0 L 3 0 L 4 1 L 4 2.4 L 0 6 L 4 6"},
    {'3', 4, "M 0 0 L 4 0 L 2 2.6 L 3 2.6 L 4 3.6 L 4 5 L 3 6 L 0 6"},
    {' ', 3, ""},
};

// Matches exactly, so lower case finds nothing; both callers then leave a gap of 3 grid units.
const Glyph* findGlyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

} // namespace

double strokeTextWidth(std::string_view text, double h, double spacing) {
    const double u = h / 6.0;
    double w = 0;
    for (char c : text) {
        const Glyph* g = findGlyph(c);
        // The fallback of 3 must stay equal to the one in strokeText, or measured and drawn widths
        // drift apart.
        w += (g ? g->advance : 3) * u + spacing;
    }
    // Spacing was added after every character, so the last one is taken off. "IT" at h = 12 and
    // spacing 2 has u = 2, giving 6 + 10 - 2 = 14.
    return text.empty() ? 0 : w - spacing;
}

double strokeText(cairo_t* cr, std::string_view text, double x, double y, double h,
                  double spacing) {
    const double u = h / 6.0;
    double pen = x;
    for (char c : text) {
        const Glyph* g = findGlyph(c);
        if (!g) {
            pen += 3 * u + spacing;
            continue;
        }
        // Only path segments are appended; stroking is left to the caller, so a whole word can go
        // through neonStroke at once.
        std::istringstream in(g->cmds);
        std::string op;
        while (in >> op) {
            if (op == "Z") {
                cairo_close_path(cr);
                // Z carries no coordinates, so it must skip the number reads below.
                continue;
            }
            double gx = 0, gy = 0;
            in >> gx >> gy;
            if (op == "M")
                cairo_move_to(cr, pen + gx * u, y + gy * u);
            else
                cairo_line_to(cr, pen + gx * u, y + gy * u);
        }
        pen += g->advance * u + spacing;
    }
    return pen - x - spacing;
}

Image upscaleNearest(const Image& src, int factor) {
    Image dst(src.width() * factor, src.height() * factor);
    if (!dst || !src) return dst;
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(src.surface());
    const unsigned char* sp = cairo_image_surface_get_data(src.surface());
    // Strides are in bytes and may include row padding, so rows are stepped by them and not by
    // width * 4.
    const int ss = cairo_image_surface_get_stride(src.surface());
    unsigned char* dp = cairo_image_surface_get_data(dst.surface());
    const int ds = cairo_image_surface_get_stride(dst.surface());
    // Integer division maps each factor x factor block to one source pixel: with factor 3, columns
    // 0 to 2 read column 0 and column 3 reads column 1.
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x)
            std::memcpy(dp + y * ds + x * 4, sp + (y / factor) * ss + (x / factor) * 4, 4);
    // Tells Cairo that the pixels were changed without its drawing calls.
    cairo_surface_mark_dirty(dst.surface());
    return dst;
}

} // namespace assetgen
