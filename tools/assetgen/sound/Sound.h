// Procedural sound: every effect and music track of the game, as OGG Vorbis; and the fonts.
//
// generateSound synthesises and encodes the whole sounds/ folder, the same bytes on every run
// (fixed stream serials, seeded generators, no timestamps). installFonts copies the fetched
// font package (see scripts/fetch-fonts) or, without it, a logged system fallback. Both print
// progress to stdout. Build time only, single-threaded.
#pragma once

#include <filesystem>
#include <string>

namespace assetgen {

// Writes the sounds/ tree under `root`. Returns false (after printing why) on failure.
bool generateSound(const std::filesystem::path& root);
// Copies the two fonts (and their licence) into root/fonts from `fromDir` (the fetched
// package cache; empty: the default cache), or a logged system fallback.
// Returns false only when neither the package nor the fallback can be installed.
bool installFonts(const std::filesystem::path& root, const std::string& fromDir);
// The default font cache: $XDG_CACHE_HOME (or $HOME/.cache)/veltranix/fonts/<pinned version>;
// empty when neither variable is set.
std::filesystem::path defaultFontCache();
// The pinned version of the font package.
const char* fontPackageVersion();

} // namespace assetgen
