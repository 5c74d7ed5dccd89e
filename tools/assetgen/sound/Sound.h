// Procedural sound: every effect and music track of the game, as OGG Vorbis; and the fonts.
#pragma once

#include <filesystem>
#include <string>

namespace assetgen {

// Writes the sounds/ tree under `root`. Returns false (after printing why) on failure.
bool generateSound(const std::filesystem::path& root);
// Copies the two fonts (and their licence) into root/fonts from `fromDir` (the fetched
// package cache; empty: the default cache), or a logged system fallback.
bool installFonts(const std::filesystem::path& root, const std::string& fromDir);

} // namespace assetgen
