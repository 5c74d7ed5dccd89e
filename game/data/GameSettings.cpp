// Kiv::GD::GameSettings: parsing and checking the settings file.
//
// A usable link is non-empty printable text without control characters: the share text puts
// it on a line of its own, so a line break or a NUL inside would change the message's shape.
#include "data/GameSettings.h"

#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

namespace Kiv::GD {

namespace {
constexpr const char* kTag = "SETTINGS";
constexpr const char* kStoreLinkKey = "STORE_LINK";

bool printableLine(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
} // namespace

GameSettings GameSettings::fromPlist(const std::string& text, std::string& why) {
    GameSettings settings;
    why.clear();
    bool ok = false;
    const orb::ValueMap map = orb::FileUtils::valueMapFromPlist(text, &ok);
    if (!ok) {
        why = "not a valid property list";
        return settings;
    }
    const auto it = map.find(kStoreLinkKey);
    if (it == map.end()) {
        why = std::string("no \"") + kStoreLinkKey + "\"";
    } else if (it->second.getType() != orb::Value::Type::String ||
               !printableLine(it->second.asString())) {
        why = std::string("\"") + kStoreLinkKey + "\" is not one line of text";
    } else {
        settings.storeLink = it->second.asString();
    }
    return settings;
}

GameSettings GameSettings::load(const std::string& file) {
    auto* files = orb::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(file);
    if (full.empty()) {
        ORB_LOGW(kTag, "no '%s'; the built-in store link is used", file.c_str());
        return GameSettings{};
    }
    std::string why;
    GameSettings settings = fromPlist(files->getStringFromFile(full), why);
    if (!why.empty())
        ORB_LOGW(kTag, "'%s': %s; the built-in value is used", full.c_str(), why.c_str());
    return settings;
}

} // namespace Kiv::GD
