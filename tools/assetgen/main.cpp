// assetgen: writes every image, skeleton and sound the game names into an asset tree.
//
// Usage: assetgen OUT_DIR [--only art|sound|fonts] [--contact-sheet FILE.png]
// Deterministic: the same bytes on every run. Prints progress per asset group. Links no GL
// and no game code.
#include "art/Art.h"
#include "sound/Sound.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: assetgen OUT_DIR [--only art|sound|fonts] "
                             "[--contact-sheet FILE.png] [--fonts-from DIR]\n");
        return argc < 2 ? 2 : 0;
    }
    std::filesystem::path out = argv[1];
    std::string only;
    std::string sheet;
    std::string fontsFrom;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
        else if (std::strcmp(argv[i], "--contact-sheet") == 0) sheet = argv[i + 1];
        else if (std::strcmp(argv[i], "--fonts-from") == 0) fontsFrom = argv[i + 1];
        else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    if (only.empty() || only == "art") ok = assetgen::generateArt(out) && ok;
    if (only.empty() || only == "sound") ok = assetgen::generateSound(out) && ok;
    if (only.empty() || only == "fonts") ok = assetgen::installFonts(out, fontsFrom) && ok;
    if (!sheet.empty()) ok = assetgen::writeContactSheet(out, sheet) && ok;
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("assetgen: %s in %.1f s\n", ok ? "done" : "FAILED", sec);
    return ok ? 0 : 1;
}
