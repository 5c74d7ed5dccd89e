// Kiv::GD::GameSettings: the game's own settings, read once at launch from the property list
// "settings.plist" that ships at the root of the asset tree (the repo's copy is
// game/settings.plist). Today it holds one value: "STORE_LINK", the store-page link that the
// share texts end with.
//
// Reading only; nothing here writes the file. A missing or bad file, or a bad value, logs one
// "SETTINGS" line and the built-in default holds. The link is text put into a message, never
// opened or run. Main thread only.
#pragma once

#include <string>

namespace Kiv::GD {

// Name of the settings file, resolved through the engine's search paths.
inline constexpr const char* pathSettingsFile = "settings.plist";
// The store page when the settings file does not give a usable one.
inline constexpr const char* kDefaultStoreLink =
    "https://play.google.com/store/apps/details?id=com.veltranix.game";

struct GameSettings {
    std::string storeLink = kDefaultStoreLink; // "STORE_LINK": one line of printable text

    // The settings in property-list `text`; keys it lacks keep their defaults. `why` is empty
    // when everything in it was usable, else says what was not.
    static GameSettings fromPlist(const std::string& text, std::string& why);
    // Reads `file` through the engine's search paths; trouble is logged in one line.
    static GameSettings load(const std::string& file = pathSettingsFile);
};

} // namespace Kiv::GD
