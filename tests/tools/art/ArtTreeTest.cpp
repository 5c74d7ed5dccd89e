// Tests of the generated art tree (images/ and db/ under the build's asset directory).
//
// The size rules come from how the game scales each image: on a 1080-px-wide phone a design
// point is about 3 px, and no image may be magnified more than 1.5x. Skeleton checks read the
// JSON directly: armature, slots and animations the game names, real bone motion, timeline
// lengths, and atlas regions inside their PNG. A fresh generation must match byte for byte.
#include "art/Art.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kRoot = ORB_TEST_ASSETS;
constexpr double kPxPerW = 1080.0; // phone pixels per design width
constexpr double kMaxMagnify = 1.5;

struct PngSize {
    bool ok = false;
    int w = 0, h = 0;
};

// Decodes the PNG fully (not just the header), so a truncated file fails.
PngSize decodePng(const fs::path& file) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    PngSize r;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        r = {true, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    }
    cairo_surface_destroy(s);
    return r;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// On-screen size of each single image in design widths, along the side the game scales by
// ('w' width, 'h' height); 0 = loaded but never shown.
struct ImageUse {
    const char* path;
    char side;
    double sizeW;
};

const ImageUse kImages[] = {
    {"abilities/aim.png", 'w', 0.14},
    {"abilities/uly.png", 'w', 0.1},
    {"abilities/popcorn.png", 'w', 0.032},
    {"abilities/explosion.png", 'h', 0.5625},
    {"abilities/drel.png", 'w', 0.07},
    {"abilities/laser_1.png", 'w', 0.04},
    {"abilities/laser_2.png", 'w', 0.04},
    {"abilities/laser_3.png", 'w', 0.04},
    {"circle.png", 'w', 0.057},
    {"egg.png", 'w', 0.03},
    {"bullet.png", 'w', 0.01},
    {"ms_1.png", 'w', 0.06},
    {"ds/logo_name_game.png", 'h', 8.0 / 9.0},
    {"ds/logo_main_new.png", 'w', 0},
    {"ds/btn_play.png", 'w', 3.5 / 9.0},
    {"ds/btn_ach.png", 'w', 1.5 / 9.0},
    {"ds/btn_crown.png", 'w', 1.5 / 9.0},
    {"ds/btn_share.png", 'w', 1.5 / 9.0},
    {"ds/btn_sound_on.png", 'w', 1.2 / 9.0},
    {"ds/btn_sound_off.png", 'w', 1.2 / 9.0},
    {"ds/btn_repeat.png", 'w', 2.25 / 9.0},
    {"ds/btn_settings.png", 'w', 1.2 / 9.0},
    {"sp/star.png", 'w', 0},
    {"sp/slow.png", 'w', 0.08},
    {"sp/heart.png", 'w', 0.048},
    {"ps_line.png", 'w', 0.01},
    {"ps_sq.png", 'w', 0},
    {"ps_triangle_32.png", 'w', 0.042},
    {"skull.png", 'w', 0},
    {"ps_star.png", 'w', 0.0375},
    {"logo_main.png", 'w', 1.1},
};

TEST(ArtImages, EveryNamedImageIsAPngLargeEnoughForItsUse) {
    for (const ImageUse& u : kImages) {
        SCOPED_TRACE(u.path);
        const fs::path file = kRoot / "images" / u.path;
        ASSERT_TRUE(fs::exists(file));
        const PngSize s = decodePng(file);
        ASSERT_TRUE(s.ok);
        const double side = u.side == 'w' ? s.w : s.h;
        const double target = u.sizeW * kPxPerW;
        EXPECT_GE(side * kMaxMagnify, target) << "magnified more than 1.5x";
        // Modest: never far beyond what the screen can show (unshown images: a fixed cap).
        EXPECT_LE(side, u.sizeW > 0 ? std::max(64.0, 3.0 * target) : 1024.0);
    }
}

TEST(ArtImages, FacingsTheGameRotatesFor) {
    // The beam is a tall strip anchored at its bottom; the bullet points up (taller than wide).
    const PngSize beam = decodePng(kRoot / "images/abilities/explosion.png");
    const PngSize bullet = decodePng(kRoot / "images/bullet.png");
    EXPECT_GT(beam.h, 2 * beam.w);
    EXPECT_GT(bullet.h, bullet.w);
}

// Mean brightness and mean colourfulness (max - min channel) of the opaque-ish pixels of a
// region, un-premultiplied, 0..1.
struct Tone {
    double brightness = 0, chroma = 0;
    int pixels = 0;
};

Tone measureTone(const fs::path& png, int x0, int y0, int w, int h) {
    Tone t;
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return t;
    }
    if (w <= 0) w = cairo_image_surface_get_width(s);
    if (h <= 0) h = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = data + y * stride + x * 4; // B G R A, premultiplied
            const double a = p[3] / 255.0;
            if (a < 0.5) continue;
            const double b = p[0] / 255.0 / a, g = p[1] / 255.0 / a, r = p[2] / 255.0 / a;
            t.brightness += (r + g + b) / 3;
            t.chroma += std::max({r, g, b}) - std::min({r, g, b});
            ++t.pixels;
        }
    cairo_surface_destroy(s);
    if (t.pixels) {
        t.brightness /= t.pixels;
        t.chroma /= t.pixels;
    }
    return t;
}

void expectLightGrey(const Tone& t) {
    ASSERT_GT(t.pixels, 0);
    EXPECT_GT(t.brightness, 0.7) << "tinted art must be light";
    EXPECT_LT(t.chroma, 0.12) << "tinted art must be nearly colourless";
}

TEST(ArtImages, TintedImagesAreLightGrey) {
    // The game multiplies these by a colour; anything but white-ish would muddy the tint.
    for (const char* path :
         {"abilities/aim.png", "abilities/drel.png", "sp/heart.png", "circle.png", "egg.png",
          "ps_triangle_32.png", "ps_star.png", "ps_line.png", "ms_1.png"}) {
        SCOPED_TRACE(path);
        expectLightGrey(measureTone(kRoot / "images" / path, 0, 0, 0, 0));
    }
    // The explosion flash slots, tinted yellow.
    const fs::path dir = kRoot / "db/boom_3";
    const json tex = json::parse(readFile(dir / "Boom_3_tex.json"), nullptr, false);
    ASSERT_FALSE(tex.is_discarded());
    for (const json& r : tex["SubTexture"]) {
        SCOPED_TRACE(r.value("name", ""));
        expectLightGrey(measureTone(dir / tex.value("imagePath", ""), r.value("x", 0),
                                    r.value("y", 0), r.value("width", 1), r.value("height", 1)));
    }
}

// ---- skeletons ----

struct SlotUse {
    const char* slot;
    char side;    // the display side the game scales by
    double sizeW; // its largest on-screen size in design widths
};

struct SkeletonUse {
    const char* folder;
    const char* base;
    std::vector<SlotUse> slots;
    std::vector<std::pair<std::string, double>> anims; // name, seconds (0 = any)
};

std::vector<SkeletonUse> skeletonUses() {
    std::vector<std::pair<std::string, double>> boss;
    for (int i = 1; i <= 9; ++i)
        boss.push_back({"step_" + std::to_string(i), 2.0});
    for (int i = 1; i <= 9; ++i)
        boss.push_back({"loop_" + std::to_string(i), 1.0});
    return {
        {"boss_new", "Boss_new", {{"bread_back", 'w', 0.135}}, boss},
        {"ship_2", "Ship_2", {{"body_1", 'h', 0.06}}, {{"loop", 0}}},
        {"rocket_3", "Rocket_3", {{"body_1", 'h', 0.08}}, {{"loop", 0}}},
        {"rocket_2", "Rocket_2", {{"body_1", 'h', 0.08}}, {{"loop", 0}}},
        {"rocket_4", "Rocket_4", {{"body_1", 'h', 0.074}}, {{"loop", 0}}},
        {"portal", "Portal", {{"c1", 'w', 0.1}}, {{"loop", 0}}},
        {"pony", "Pony", {{"body", 'w', 0.3}}, {{"fly", 0}, {"boom", 0}}},
        {"cat", "Cat", {{"cat_body", 'w', 0.13}}, {{"fly", 0}}},
        {"bee", "Bee", {{"bee", 'h', 0.08}}, {{"fly", 0}}},
        {"paw", "Paw", {{"paw", 'h', 0.45}}, {{"hit", 0}}},
        {"heart", "Heart", {{"body_1", 'w', 0.06}}, {{"loop", 0}}},
        {"boom_3", "Boom_3", {{"exp_1", 'w', 0.22 * 1.9}, {"exp_2", 'w', 0}}, {{"start", 0}}},
        {"space", "Space", {}, {}},
    };
}

json loadJson(const fs::path& file) {
    const std::string text = readFile(file);
    json j = json::parse(text, nullptr, false);
    return j;
}

bool sameTransform(const json& a, const json& b) {
    return a.value("transform", json::object()) == b.value("transform", json::object());
}

class ArtSkeleton : public ::testing::TestWithParam<SkeletonUse> {};

TEST_P(ArtSkeleton, ParsesWithArmatureSlotsAnimationsAndAtlas) {
    const SkeletonUse& u = GetParam();
    const fs::path dir = kRoot / "db" / u.folder;
    const json ske = loadJson(dir / (std::string(u.base) + "_ske.json"));
    const json tex = loadJson(dir / (std::string(u.base) + "_tex.json"));
    ASSERT_FALSE(ske.is_discarded());
    ASSERT_FALSE(tex.is_discarded());
    EXPECT_EQ(ske.value("version", ""), "4.5");
    const double rate = ske.value("frameRate", 0.0);
    ASSERT_GT(rate, 0);
    ASSERT_EQ(ske["armature"].size(), 1u);
    const json& arm = ske["armature"][0];
    EXPECT_EQ(arm.value("name", ""), "Armature");

    // Atlas: the PNG exists with the stated size and holds every region.
    const PngSize png = decodePng(dir / tex.value("imagePath", ""));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.w, tex.value("width", -1));
    EXPECT_EQ(png.h, tex.value("height", -1));
    std::map<std::string, std::pair<int, int>> regions;
    for (const json& r : tex["SubTexture"]) {
        SCOPED_TRACE(r.value("name", ""));
        const int x = r.value("x", -1), y = r.value("y", -1), w = r.value("width", 0),
                  h = r.value("height", 0);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        EXPECT_LE(x + w, png.w);
        EXPECT_LE(y + h, png.h);
        regions[r.value("name", "")] = {w, h};
    }

    // Bones resolve parent-first; slots sit on bones; displays name atlas regions.
    std::set<std::string> bones;
    for (const json& b : arm["bone"]) {
        if (b.contains("parent")) {
            EXPECT_TRUE(bones.count(b["parent"].get<std::string>())) << b["name"];
        }
        bones.insert(b["name"].get<std::string>());
    }
    std::map<std::string, int> slotIndex;
    for (const json& s : arm["slot"]) {
        EXPECT_TRUE(bones.count(s.value("parent", ""))) << s["name"];
        slotIndex[s["name"].get<std::string>()] = s.value("displayIndex", 0);
    }
    std::map<std::string, json> skin;
    ASSERT_EQ(arm["skin"].size(), 1u);
    for (const json& s : arm["skin"][0]["slot"]) {
        for (const json& d : s["display"])
            EXPECT_TRUE(regions.count(d.value("name", ""))) << d["name"];
        skin[s["name"].get<std::string>()] = s["display"];
    }

    // The slots the game reads show an image in the setup pose, large enough for its use.
    for (const SlotUse& su : u.slots) {
        SCOPED_TRACE(su.slot);
        ASSERT_TRUE(slotIndex.count(su.slot));
        const int di = slotIndex[su.slot];
        ASSERT_GE(di, 0);
        ASSERT_LT(di, static_cast<int>(skin[su.slot].size()));
        const auto [w, h] = regions[skin[su.slot][di].value("name", "")];
        EXPECT_GE((su.side == 'w' ? w : h) * kMaxMagnify, su.sizeW * kPxPerW);
    }

    // Animations: present, with their duration; every timeline spans exactly the animation;
    // at least one bone really moves.
    std::map<std::string, const json*> anims;
    for (const json& a : arm["animation"])
        anims[a["name"].get<std::string>()] = &a;
    if (u.anims.empty()) {
        EXPECT_FALSE(anims.empty()) << "one idle animation";
    }
    for (const auto& [name, seconds] : u.anims) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(anims.count(name));
        const json& a = *anims[name];
        const int duration = a.value("duration", 0);
        EXPECT_GT(duration, 0);
        if (seconds > 0) {
            EXPECT_NEAR(duration / rate, seconds, 1e-9);
        }
    }
    for (const auto& [name, a] : anims) {
        SCOPED_TRACE(name);
        const int duration = a->value("duration", 0);
        bool moves = false;
        for (const json& tl : (*a)["bone"]) {
            EXPECT_TRUE(bones.count(tl.value("name", "")));
            int sum = 0;
            const json& frames = tl["frame"];
            for (const json& f : frames)
                sum += f.value("duration", 0);
            EXPECT_EQ(sum, duration) << tl["name"];
            for (size_t i = 1; i < frames.size(); ++i)
                if (!sameTransform(frames[i], frames[0])) moves = true;
        }
        EXPECT_TRUE(moves) << "no bone motion";
        for (const json& tl : (*a)["slot"]) {
            EXPECT_TRUE(slotIndex.count(tl.value("name", "")));
            int sum = 0;
            for (const json& f : tl["frame"]) {
                sum += f.value("duration", 0);
                EXPECT_LT(f.value("displayIndex", 0),
                          static_cast<int>(skin[tl.value("name", "")].size()));
            }
            EXPECT_EQ(sum, duration) << tl["name"];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ArtSkeleton, ::testing::ValuesIn(skeletonUses()),
                         [](const auto& info) { return std::string(info.param.base); });

TEST(ArtSkeletons, EveryAtlasTheIntroPreloadsExists) {
    for (const char* f :
         {"boom_3/Boom_3", "boss_new/Boss_new", "heart/Heart", "ship_2/Ship_2", "rocket_3/Rocket_3",
          "pony/Pony", "bee/Bee", "paw/Paw", "rocket_2/Rocket_2", "rocket_4/Rocket_4",
          "portal/Portal", "cat/Cat", "space/Space"}) {
        EXPECT_TRUE(fs::exists(kRoot / "db" / (std::string(f) + "_tex.json"))) << f;
        EXPECT_TRUE(fs::exists(kRoot / "db" / (std::string(f) + "_ske.json"))) << f;
    }
}

TEST(ArtSkeletons, BossStagesChangeTheLookAndEndOnTheirStage) {
    // step_N must end showing what loop_N shows (the game switches from one to the other).
    const json ske = loadJson(kRoot / "db/boss_new/Boss_new_ske.json");
    ASSERT_FALSE(ske.is_discarded());
    std::map<std::string, std::map<std::string, int>> lastLook; // anim -> slot -> index
    for (const json& a : ske["armature"][0]["animation"])
        for (const json& tl : a["slot"])
            lastLook[a["name"].get<std::string>()][tl["name"].get<std::string>()] =
                tl["frame"].back().value("displayIndex", 0);
    std::set<std::map<std::string, int>> distinct;
    for (int n = 1; n <= 9; ++n) {
        const auto& step = lastLook["step_" + std::to_string(n)];
        const auto& loop = lastLook["loop_" + std::to_string(n)];
        EXPECT_FALSE(loop.empty());
        EXPECT_EQ(step, loop) << n;
        distinct.insert(loop);
    }
    EXPECT_EQ(distinct.size(), 9u) << "every stage looks different";
}

// ---- determinism ----

std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const char* sub : {"images", "db"}) {
        if (!fs::exists(root / sub)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / sub))
            if (e.is_regular_file())
                files[fs::relative(e.path(), root).string()] = readFile(e.path());
    }
    return files;
}

TEST(ArtDeterminism, ASecondGenerationGivesIdenticalBytes) {
    const fs::path tmp = fs::path(ORB_TEST_TMP) / "art_regen";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    ASSERT_TRUE(assetgen::generateArt(tmp));
    const auto fresh = readTree(tmp);
    const auto built = readTree(kRoot);
    ASSERT_FALSE(fresh.empty());
    for (const auto& [name, bytes] : fresh) {
        ASSERT_TRUE(built.count(name)) << name;
        EXPECT_TRUE(built.at(name) == bytes) << name << " differs";
    }
    fs::remove_all(tmp);
}

TEST(ArtDeterminism, ContactSheetIsWritten) {
    const fs::path tmp = fs::path(ORB_TEST_TMP) / "art_sheet";
    fs::create_directories(tmp);
    const fs::path png = tmp / "sheet.png";
    ASSERT_TRUE(assetgen::writeContactSheet(kRoot, png.string()));
    const PngSize s = decodePng(png);
    EXPECT_TRUE(s.ok);
    EXPECT_GT(s.w, 1000);
    fs::remove_all(tmp);
}

} // namespace
