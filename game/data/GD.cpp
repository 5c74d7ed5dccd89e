// Kiv::GD: the shared game data singleton and the load / merge / save of the file "GD".
//
// Every write replaces the whole file atomically (the engine writes a temporary file beside
// it, flushes it and renames it over the old one). Deleting the old file first and then
// writing the new one, as a naive save does, leaves a window in which a crash or a full disk
// loses the player's stars and best score; with a rename the file on disk is always either
// the old one or the new one. Format and keys are unchanged by this.
// Main thread only; nothing is cached between writes.
#include "data/GD.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace Kiv::GD {

namespace {
constexpr const char* kTag = "SAVE";
}

GDSaved::GDSaved() {
    defaults_["SOUND_ON"] = orb::Value(true);
    defaults_["SCORE"] = orb::Value(0);
    defaults_["CNT_STARS"] = orb::Value(0);
    initGDFile();
}

std::string GDSaved::filePath() {
    return orb::FileUtils::getInstance()->getWritablePath() + pathGDFile;
}

orb::Value GDSaved::get(const std::string& key) { return data_[key]; }

void GDSaved::set(const std::string& key, const orb::Value& value) {
    data_[key] = value;
    writeFile();
}

void GDSaved::initGDFile() {
    // Loading starts from nothing, so pointing at another folder never keeps old values.
    data_.clear();
    const std::string path = filePath();
    orb::FileUtils* files = orb::FileUtils::getInstance();
    // A missing file is the first launch and is not worth a line; anything present that does
    // not parse is a damaged save, reported once, and the defaults take over.
    if (files->isFileExist(path)) {
        bool ok = false;
        const orb::ValueMap read =
            orb::FileUtils::valueMapFromPlist(files->getStringFromFile(path), &ok);
        if (!ok) {
            ORB_LOGW(kTag, "'%s' is not a readable saved-data file; using the defaults",
                     path.c_str());
        }
        for (const auto& [key, value] : read)
            data_[key] = value;
    }
    for (const auto& [key, value] : defaults_)
        data_.try_emplace(key, value);
    writeFile();
}

void GDSaved::writeFile() const {
    const orb::ValueMap sorted(data_.begin(), data_.end());
    // The engine logs the reason when this fails; memory keeps the values until exit.
    orb::FileUtils::getInstance()->writeValueMapToFile(sorted, filePath());
}

Shared* Shared::getInstance() {
    static Shared instance;
    return &instance;
}

} // namespace Kiv::GD
