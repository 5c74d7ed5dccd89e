// Fuzzes the texture-atlas parser: any text gives data or null with a reason, never a crash,
// a hang or undefined behaviour.
#include "Quiet.h"

#include "skeleton/SkeletonParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto parsed = orb::skeleton::parseTextureAtlasData(text, "fuzz", &error);
    if (!parsed && error.empty()) __builtin_trap(); // a refusal always says why
    return 0;
}
