// Procedural art: every image and skeleton (with its atlas) of the game, drawn with Cairo.
#pragma once

#include <filesystem>
#include <string>

namespace assetgen {

// Writes the images/ and db/ trees under `root`. Returns false (after printing why) on failure.
bool generateArt(const std::filesystem::path& root);
// Writes one labelled PNG of every image and one frame of every animation.
bool writeContactSheet(const std::filesystem::path& root, const std::string& outPng);

} // namespace assetgen
