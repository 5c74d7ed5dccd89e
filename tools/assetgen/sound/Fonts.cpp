// Font installation: the two Titillium Web weights and their licence from the fetched npm
// package, or DejaVu Sans Bold under the same names when the package is not there.
//
// The cache is filled by scripts/fetch-fonts; both compute its place the same way and read
// the pinned version from the same file (fonts-version, compiled in as a definition). Nothing
// here reaches the network. Build time only, single-threaded.
#include "sound/Sound.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace assetgen {
namespace fs = std::filesystem;
namespace {

struct FontSet {
    fs::path semiBold, black, licence;
};

// The package keeps each weight in its own folder; a flat folder of the same files also does.
fs::path findFile(const fs::path& dir, const char* sub, const char* name) {
    std::error_code ec;
    if (fs::is_regular_file(dir / sub / name, ec)) return dir / sub / name;
    if (fs::is_regular_file(dir / name, ec)) return dir / name;
    return {};
}

bool findPackage(const fs::path& dir, FontSet& out) {
    if (dir.empty()) return false;
    out.semiBold = findFile(dir, "600SemiBold", "TitilliumWeb_600SemiBold.ttf");
    out.black = findFile(dir, "900Black", "TitilliumWeb_900Black.ttf");
    out.licence = findFile(dir, ".", "LICENSE_FONT");
    return !out.semiBold.empty() && !out.black.empty() && !out.licence.empty();
}

bool copyTo(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::printf("assetgen: fonts: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
    return !ec;
}

} // namespace

const char* fontPackageVersion() { return ASSETGEN_FONTS_VERSION; }

fs::path defaultFontCache() {
    // Empty variables count as unset, as the shell's ${VAR:-default} does in the fetch script.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (home && *home)
        base = fs::path(home) / ".cache";
    else
        return {};
    return base / "veltranix" / "fonts" / ASSETGEN_FONTS_VERSION;
}

bool installFonts(const fs::path& root, const std::string& fromDir) {
    const fs::path dir = fromDir.empty() ? defaultFontCache() : fs::path(fromDir);
    const fs::path out = root / "fonts";
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::printf("assetgen: fonts: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return false;
    }
    FontSet pkg;
    if (findPackage(dir, pkg)) {
        fs::remove(out / "LICENSE-DejaVu.txt", ec);
        const bool ok = copyTo(pkg.semiBold, out / "TitilliumWeb-SemiBold.ttf") &&
                        copyTo(pkg.black, out / "TitilliumWeb-Black.ttf") &&
                        copyTo(pkg.licence, out / "OFL.txt");
        std::printf("assetgen: fonts: Titillium Web %s from %s\n", ASSETGEN_FONTS_VERSION,
                    dir.c_str());
        return ok;
    }
    const fs::path fallback = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const fs::path fallbackLicence = "/usr/share/doc/fonts-dejavu-core/copyright";
    std::printf("assetgen: fonts: FALLBACK: no Titillium Web %s in '%s' (run scripts/fetch-fonts);"
                " installing %s under both font names\n",
                ASSETGEN_FONTS_VERSION, dir.c_str(), fallback.c_str());
    if (!fs::is_regular_file(fallback, ec)) {
        std::printf("assetgen: fonts: no fallback either (apt-get install fonts-dejavu-core)\n");
        return false;
    }
    fs::remove(out / "OFL.txt", ec);
    bool ok = copyTo(fallback, out / "TitilliumWeb-SemiBold.ttf") &&
              copyTo(fallback, out / "TitilliumWeb-Black.ttf");
    if (fs::is_regular_file(fallbackLicence, ec))
        ok = copyTo(fallbackLicence, out / "LICENSE-DejaVu.txt") && ok;
    return ok;
}

} // namespace assetgen
