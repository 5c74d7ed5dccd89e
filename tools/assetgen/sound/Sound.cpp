// Stub. Before replacing it, read /work/main/CONTRIBUTING.md: the rules everyone here follows.
#include "sound/Sound.h"

#include <cstdio>

namespace assetgen {
bool generateSound(const std::filesystem::path&) {
    std::printf("assetgen: sound (not yet)\n");
    return true;
}
bool installFonts(const std::filesystem::path&, const std::string&) { return true; }
} // namespace assetgen
