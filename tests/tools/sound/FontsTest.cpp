// The fonts/ folder: both fonts of the asset tree load with SDL2_ttf and draw a glyph, and they
// are what their licence file says (Titillium Web with the OFL, or the logged DejaVu fallback).
// installFonts takes a package folder or falls back; the cache path follows the environment
// as the fetch script computes it.
#include "sound/Sound.h"
#include "support/Env.h"
#include "support/ScratchDir.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {
namespace fs = std::filesystem;

// Opens real font files with SDL_ttf and checks what installFonts leaves in a folder. The
// TtfSession tests share one helper that renders a glyph and reports the family name, so a font is
// judged by its content and not by its file name. The two install tests build scratch folders with
// an old licence file planted in them, run the installer, then check the fonts and which licence
// remains. The FontCache tests compare only paths and version strings and need no font library.
const fs::path kFonts = fs::path(ORB_TEST_ASSETS) / "fonts";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

using orbtest::readFile;

class TtfSession : public ::testing::Test {
protected:
    // Runs before each test of the fixture. A failed ASSERT here makes googletest skip the test
    // body, so no test opens a font without a working library.
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }

    // Opens `path`, draws "A", returns the face's family name (nullopt on any failure).
    static std::optional<std::string> loadAndDraw(const fs::path& path) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), 32);
        if (!font) return std::nullopt;
        std::optional<std::string> family;
        // Blended rendering gives a 32-bit surface with an alpha channel, which is why the loop
        // below can step four bytes per pixel and judge the glyph by its alpha.
        if (SDL_Surface* s = TTF_RenderGlyph_Blended(font, 'A', SDL_Color{255, 255, 255, 255})) {
            bool inked = false;
            if (SDL_LockSurface(s) == 0) {
                const auto* px = static_cast<const Uint8*>(s->pixels);
                for (int y = 0; y < s->h && !inked; ++y)
                    for (int x = 0; x < s->w && !inked; ++x) {
                        Uint32 v = 0;
                        // Rows start pitch bytes apart, which may be more than w * 4, so the pixel
                        // at x = 3, y = 2 lies at 2 * pitch + 12. The memcpy reads it without
                        // relying on alignment.
                        std::memcpy(&v, px + y * s->pitch + x * 4, 4);
                        Uint8 r, g, b, a;
                        SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
                        // Alpha is the glyph's coverage. One pixel more than half covered proves
                        // that something was drawn, and it ends both loops.
                        inked = a > 128;
                    }
                SDL_UnlockSurface(s);
            }
            SDL_FreeSurface(s);
            // The name belongs to the open face, so it is copied before TTF_CloseFont. A face
            // without a name gives an empty string, which still counts as drawn; nullopt is kept
            // for a font that did not open or left no ink.
            if (inked) family = TTF_FontFaceFamilyName(font) ? TTF_FontFaceFamilyName(font) : "";
        }
        TTF_CloseFont(font);
        return family;
    }
};

TEST_F(TtfSession, TreeFontsLoadAndMatchTheirLicence) {
    // The licence file decides which family is expected below. The font files carry the Titillium
    // names in both cases, so their names cannot tell the two apart.
    const bool titillium = fs::is_regular_file(kFonts / "OFL.txt");
    if (!titillium) {
        EXPECT_TRUE(fs::is_regular_file(kFonts / "LICENSE-DejaVu.txt"));
    }
    for (const char* name : {"TitilliumWeb-SemiBold.ttf", "TitilliumWeb-Black.ttf"}) {
        const auto family = loadAndDraw(kFonts / name);
        ASSERT_TRUE(family.has_value()) << name << " does not load or draw";
        EXPECT_EQ(*family, titillium ? "Titillium Web" : "DejaVu Sans") << name;
    }
    if (titillium) {
        EXPECT_NE(readFile(kFonts / "OFL.txt").find("SIL Open Font License"), std::string::npos);
    }
}

TEST_F(TtfSession, PackageFolderIsCopiedUnderTheGameNames) {
    ASSERT_TRUE(fs::is_regular_file(kDejaVu)) << "fonts-dejavu-core is missing (scripts/setup)";
    // A package-shaped folder whose "fonts" are DejaVu files: the copy must be byte for byte.
    const fs::path pkg = orbtest::freshScratchDir("fonts", "pkg");
    const fs::path root = orbtest::freshScratchDir("fonts", "from-pkg");
    fs::create_directories(pkg / "600SemiBold");
    fs::create_directories(pkg / "900Black");
    // The bold face goes in for one weight and the regular face for the other. Their bytes differ,
    // so an installer that swapped the two would fail the comparisons below.
    fs::copy_file(kDejaVu, pkg / "600SemiBold/TitilliumWeb_600SemiBold.ttf");
    fs::copy_file(kDejaVu.parent_path() / "DejaVuSans.ttf",
                  pkg / "900Black/TitilliumWeb_900Black.ttf");
    std::ofstream(pkg / "LICENSE_FONT") << "SIL Open Font License, Version 1.1\n";
    // A stale fallback licence from an earlier run must not survive.
    fs::create_directories(root / "fonts");
    std::ofstream(root / "fonts/LICENSE-DejaVu.txt") << "stale\n";

    ASSERT_TRUE(assetgen::installFonts(root, pkg.string()));
    EXPECT_EQ(readFile(root / "fonts/TitilliumWeb-SemiBold.ttf"),
              readFile(pkg / "600SemiBold/TitilliumWeb_600SemiBold.ttf"));
    EXPECT_EQ(readFile(root / "fonts/TitilliumWeb-Black.ttf"),
              readFile(pkg / "900Black/TitilliumWeb_900Black.ttf"));
    EXPECT_EQ(readFile(root / "fonts/OFL.txt"), readFile(pkg / "LICENSE_FONT"));
    EXPECT_FALSE(fs::exists(root / "fonts/LICENSE-DejaVu.txt"));
    // A failed ASSERT returns before this point and leaves both folders on disk.
    fs::remove_all(pkg);
    fs::remove_all(root);
}

TEST_F(TtfSession, MissingPackageFallsBackToDejaVu) {
    ASSERT_TRUE(fs::is_regular_file(kDejaVu)) << "fonts-dejavu-core is missing (scripts/setup)";
    const fs::path root = orbtest::freshScratchDir("fonts", "fallback");
    fs::create_directories(root / "fonts");
    // The mirror of the stale licence in the package test: an OFL file left beside DejaVu fonts
    // would claim the wrong licence for them.
    std::ofstream(root / "fonts/OFL.txt") << "stale\n";
    ASSERT_TRUE(assetgen::installFonts(root, (root / "no-such-package").string()));
    EXPECT_FALSE(fs::exists(root / "fonts/OFL.txt"));
    for (const char* name : {"TitilliumWeb-SemiBold.ttf", "TitilliumWeb-Black.ttf"}) {
        const auto family = loadAndDraw(root / "fonts" / name);
        ASSERT_TRUE(family.has_value()) << name;
        EXPECT_EQ(*family, "DejaVu Sans");
    }
    fs::remove_all(root);
}

TEST(FontCache, FollowsTheEnvironmentLikeTheFetchScript) {
    const std::string v = assetgen::fontPackageVersion();
    // A null pointer means the variable is unset and "" means it is set but empty. The table needs
    // both, because they must lead to the same path under HOME.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x/cache", "/home/u", "/x/cache/veltranix/fonts/" + v},
        {"", "/home/u", "/home/u/.cache/veltranix/fonts/" + v}, // empty counts as unset
        {nullptr, "/home/u", "/home/u/.cache/veltranix/fonts/" + v},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both guards are created anew for each row, so a row sets both variables itself. With
        // neither a cache folder nor a home, the expected path is empty.
        orbtest::ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        orbtest::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(assetgen::defaultFontCache().string(), c.expected)
            << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(FontCache, VersionIsThePinnedOne) {
    std::string pinned = readFile(fs::path(ORB_SOURCE_DIR) / "tools/assetgen/sound/fonts-version");
    // Drops the newline that ends the file, and trailing spaces, before comparing. The empty check
    // comes first because back() on an empty string is undefined.
    while (!pinned.empty() && (pinned.back() == '\n' || pinned.back() == ' '))
        pinned.pop_back();
    EXPECT_EQ(pinned, assetgen::fontPackageVersion());
}

} // namespace
