// Stub. Before replacing it, read /work/main/CONTRIBUTING.md: the rules everyone here follows.
#include "art/Art.h"

#include <cstdio>

namespace assetgen {
bool generateArt(const std::filesystem::path&) {
    std::printf("assetgen: art (not yet)\n");
    return true;
}
bool writeContactSheet(const std::filesystem::path&, const std::string&) { return true; }
} // namespace assetgen
