// Canvas: the small drawing kit every art asset is made with (Cairo surfaces, neon strokes and
// glows, gradients, a stroke font, a seeded PRNG, deterministic PNG output).
//
// Not a general graphics library: only what the asset builders need. Surfaces are owned by
// `Image` (RAII); a `Pen` borrows one for drawing. Single-threaded, no global state; every
// random draw comes from an explicitly seeded `Rng`, so the same code gives the same bytes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace assetgen {

// A colour with float channels 0..1.
struct Rgb {
    double r = 1, g = 1, b = 1;
};
// Parses 0xRRGGBB.
constexpr Rgb hex(std::uint32_t v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}
// Linear mix of two colours, t = 0 gives a.
Rgb mix(Rgb a, Rgb b, double t);
// Mixes towards white (t > 0) or black (t < 0).
Rgb shade(Rgb c, double t);

// An ARGB32 image surface that owns its pixels. Empty (null) when creation failed.
class Image {
public:
    Image() = default;
    Image(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }
    cairo_surface_t* surface() const { return s_.get(); }
    explicit operator bool() const { return s_ != nullptr; }
    // Writes a PNG, creating parent folders. Returns false (after printing why) on failure.
    bool writePng(const std::filesystem::path& file) const;

private:
    struct Del {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    std::unique_ptr<cairo_surface_t, Del> s_;
    int w_ = 0, h_ = 0;
};

// A Cairo context on an image; every drawing helper takes one.
class Pen {
public:
    explicit Pen(const Image& img);
    explicit Pen(cairo_surface_t* s);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    cairo_t* operator*() const { return cr_; }

private:
    cairo_t* cr_;
};

// Small seeded generator (splitmix64); the same seed always gives the same sequence.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next();
    // Uniform in [lo, hi).
    double uniform(double lo, double hi);

private:
    std::uint64_t s_;
};

void setRgba(cairo_t* cr, Rgb c, double a = 1.0);

// Strokes the current path as a neon tube: a soft halo of `glow` px in `halo`, a core of
// `width` px in `core`, and a thin white-hot centre line. Clears the path.
void neonStroke(cairo_t* cr, Rgb halo, Rgb core, double width, double glow);
// Fills the current path with a vertical gradient (top `a`, bottom `b`), then draws a soft
// outer glow of `glow` px in `glowColour` behind it and a light outline of `line` px in
// `outline`. The path is built by `path` (called several times). Clears the path.
template <class PathFn>
void neonShape(cairo_t* cr, PathFn path, Rgb a, Rgb b, Rgb outline, double line, Rgb glowColour,
               double glow, double y0, double y1);
// Path helpers: a circle, an ellipse and a star (r0 outer, r1 inner, first point up) as new
// subpaths of the current path.
void circlePath(cairo_t* cr, double x, double y, double r);
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry);
void starPath(cairo_t* cr, double cx, double cy, double r0, double r1, int points, double rot);
// A radial soft glow disc centred at (x, y), colour fading from alpha `a0` to 0.
void softDisc(cairo_t* cr, double x, double y, double r, Rgb c, double a0);

// Appends the path of `text` in the arcade stroke font (capitals, digits and space) to the
// current path: letters `h` px tall, starting at the top-left (x, y). Returns the total width.
double strokeText(cairo_t* cr, std::string_view text, double x, double y, double h, double spacing);
// Width `strokeText` would use, without drawing.
double strokeTextWidth(std::string_view text, double h, double spacing);

// Copies `src` into `dst` scaled by an integer factor with nearest-neighbour sampling.
Image upscaleNearest(const Image& src, int factor);

template <class PathFn>
void neonShape(cairo_t* cr, PathFn path, Rgb a, Rgb b, Rgb outline, double line, Rgb glowColour,
               double glow, double y0, double y1) {
    cairo_new_path(cr);
    if (glow > 0) {
        constexpr int kSteps = 6;
        for (int i = kSteps; i >= 1; --i) {
            path(cr);
            setRgba(cr, glowColour, 0.07);
            cairo_set_line_width(cr, line + 2.0 * glow * i / kSteps);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
    }
    path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    if (line > 0) {
        setRgba(cr, outline, 0.95);
        cairo_set_line_width(cr, line);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

} // namespace assetgen
