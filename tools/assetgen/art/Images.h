// Images: every single-image texture of the game (the texture registry's files and the intro's
// studio logo), drawn in memory.
//
// Images the game tints (aim marks, debris, star slots, particles) are white or light grey so
// the tint shows. Sizes aim at ~3 px per design point, so on-screen scaling never magnifies an
// image by more than 1.5x. Owns nothing beyond the returned list; deterministic.
#pragma once

#include "art/Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

struct ImageAsset {
    std::string path; // relative to the asset root, e.g. "images/ds/btn_play.png"
    Image image;
};

// Draws every image. Never fails (an image whose surface could not be made is empty).
std::vector<ImageAsset> buildImages();

} // namespace assetgen
