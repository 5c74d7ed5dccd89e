// Art: writes the whole images/ and db/ tree (every single image, every skeleton with its atlas)
// and the review contact sheet.
//
// The tree is rebuilt from code on every run; nothing is read back. Progress goes to stdout one
// line per asset group. Single-threaded; the output bytes depend only on this code (and the
// Cairo/libpng build), never on time or environment.
#include "art/Art.h"

#include "art/Characters.h"
#include "art/Images.h"

#include <cstdio>

namespace assetgen {

bool generateArt(const std::filesystem::path& root) {
    bool ok = true;
    const std::vector<ImageAsset> images = buildImages();
    for (const ImageAsset& a : images)
        ok = a.image.writePng(root / a.path) && ok;
    std::printf("assetgen: art: %zu images\n", images.size());
    std::fflush(stdout);
    for (const Skeleton& sk : buildSkeletons()) {
        const bool wrote = writeSkeleton(sk, root / "db");
        ok = wrote && ok;
        std::printf("assetgen: art: skeleton %s/%s (%zu parts, %zu bones, %zu animations)%s\n",
                    sk.folder.c_str(), sk.base.c_str(), sk.parts.size(), sk.bones.size(),
                    sk.anims.size(), wrote ? "" : " FAILED");
        std::fflush(stdout);
    }
    return ok;
}

} // namespace assetgen
