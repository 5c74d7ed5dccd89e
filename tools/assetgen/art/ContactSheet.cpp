// Contact sheet: one PNG with every image and one posed frame of every animation, labelled,
// on the game's deep-space gradient, for reviewing the art at a glance.
//
// Poses come from our own skeleton model (not from the written files), so the sheet shows what
// the data says. Labels use Cairo's toy text API; only the sheet depends on installed fonts.
#include "art/Art.h"
#include "art/Characters.h"
#include "art/Images.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace assetgen {
namespace {

constexpr int kCellW = 220, kCellH = 236, kCols = 8, kHeader = 40;
constexpr double kBox = 190; // the largest side an item is drawn at

struct Cell {
    std::string label, sub;
    const Image* image = nullptr;
    const Skeleton* skeleton = nullptr;
    std::string anim;
    double frame = 0;
};

void label(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb c) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_move_to(cr, x - ext.width / 2 - ext.x_bearing, y);
    setRgba(cr, c);
    cairo_show_text(cr, text.c_str());
}

} // namespace

bool writeContactSheet(const std::filesystem::path&, const std::string& outPng) {
    const std::vector<ImageAsset> images = buildImages();
    const std::vector<Skeleton> skeletons = buildSkeletons();
    std::vector<Cell> cells;
    for (const ImageAsset& a : images) {
        Cell c;
        c.label = a.path.substr(7); // drop "images/"
        c.sub = std::to_string(a.image.width()) + " x " + std::to_string(a.image.height());
        c.image = &a.image;
        cells.push_back(c);
    }
    for (const Skeleton& sk : skeletons)
        for (const SkAnim& an : sk.anims) {
            Cell c;
            c.label = sk.folder + " : " + an.name;
            // Steps are shown after the change, loops a third into the cycle.
            // One-shot bursts are shown near their peak.
            const bool step = an.name.rfind("step_", 0) == 0;
            const bool burst = an.name == "boom" || an.name == "start";
            c.frame = an.duration * (step ? 0.8 : burst ? 0.7 : 0.3);
            c.sub = "frame " + std::to_string(static_cast<int>(c.frame)) + " / " +
                    std::to_string(an.duration);
            c.skeleton = &sk;
            c.anim = an.name;
            cells.push_back(c);
        }
    const int rows = static_cast<int>((cells.size() + kCols - 1) / kCols);
    Image sheet(kCols * kCellW, kHeader + rows * kCellH);
    if (!sheet) return false;
    Pen pen(sheet);
    cairo_t* cr = *pen;
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, sheet.height());
    cairo_pattern_add_color_stop_rgb(bg, 0, 5 / 255.0, 15 / 255.0, 45 / 255.0);
    cairo_pattern_add_color_stop_rgb(bg, 1, 10 / 255.0, 15 / 255.0, 22 / 255.0);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    label(cr,
          "VELTRANIX art: " + std::to_string(images.size()) + " images, " +
              std::to_string(skeletons.size()) + " skeletons",
          sheet.width() / 2.0, 27, 18, hex(0xd8fdff));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const double x = static_cast<double>(i % kCols) * kCellW,
                     y = kHeader + static_cast<double>(i / kCols) * kCellH;
        cairo_rectangle(cr, x + 4, y + 4, kCellW - 8, kCellH - 8);
        setRgba(cr, hex(0x35f2ff), 0.12);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        const double cx = x + kCellW / 2.0, cy = y + 8 + kBox / 2.0;
        if (c.image) {
            // Small textures are shown enlarged (their true size is in the label).
            const double s = std::min(2.0, kBox / std::max(c.image->width(), c.image->height()));
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, c.image->surface(), -c.image->width() / 2.0,
                                     -c.image->height() / 2.0);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            const Bounds b = poseBounds(*c.skeleton, c.anim, c.frame);
            const double w = std::max(1.0, b.x1 - b.x0), h = std::max(1.0, b.y1 - b.y0);
            const double s = std::min(1.0, kBox / std::max(w, h));
            drawPose(cr, *c.skeleton, c.anim, c.frame, cx - (b.x0 + w / 2) * s,
                     cy - (b.y0 + h / 2) * s, s);
        }
        label(cr, c.label, cx, y + kCellH - 26, 11, hex(0xe8f0ff));
        label(cr, c.sub, cx, y + kCellH - 12, 9.5, hex(0x8aa0c8));
    }
    const bool ok = sheet.writePng(outPng);
    if (ok)
        std::printf("assetgen: art: contact sheet %s (%zu cells)\n", outPng.c_str(), cells.size());
    return ok;
}

} // namespace assetgen
