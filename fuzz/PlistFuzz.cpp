// Fuzzes the property-list reader ("GD" and any other saved plist). Beyond not crashing: what
// it accepts must survive our own writer and reader unchanged, or a save would alter data.
#include "Quiet.h"

#include "platform/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const orb::ValueMap map = orb::FileUtils::valueMapFromPlist(text, &ok);
    if (!ok) return 0;
    bool again = false;
    const orb::ValueMap back =
        orb::FileUtils::valueMapFromPlist(orb::FileUtils::valueMapToPlist(map), &again);
    if (!again || !(back == map)) __builtin_trap();
    return 0;
}
