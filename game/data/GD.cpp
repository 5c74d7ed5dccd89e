// Kiv::GD: the shared game data singleton and the load / merge / save of the file "GD".
//
// Every write replaces the whole file atomically (the engine writes a temporary file beside
// it, flushes it and renames it over the old one), then writes the same text to "GD.bak", the
// last good copy. At launch a "GD" that is there but cannot be read as a property list
// (truncated, empty, binary, garbage) is renamed aside, never overwritten, and the values come
// from the last good copy, so a damaged file costs the player nothing that was saved before.
// A file that is missing is a first launch. Format and keys are unchanged by any of this.
// Main thread only; nothing is cached between writes.
#include "data/GD.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Kiv::GD {

namespace {
constexpr const char* kTag = "SAVE";
// Damaged copies kept before the last name is reused (each launch with a bad file adds one).
constexpr int kMaxDamagedCopies = 20;

enum class FileState { Missing, Good, Damaged, Unreadable };

struct Loaded {
    FileState state = FileState::Missing;
    orb::ValueMap values;
};

Loaded load(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return {};
    if (!fs::is_regular_file(st)) return {FileState::Unreadable, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {FileState::Unreadable, {}};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {FileState::Unreadable, {}};
    bool ok = false;
    orb::ValueMap values = orb::FileUtils::valueMapFromPlist(text, &ok);
    if (!ok) return {FileState::Damaged, {}};
    return {FileState::Good, std::move(values)};
}

// Renames `path` to the first free "<path>.damaged[.N]"; the new name, or "" when it failed.
std::string moveAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::string target;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        target = path + kDamagedSuffix + (n == 1 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec))) break;
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    return ec ? std::string() : target;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

} // namespace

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
    writeError_.clear();
    lastGoodWarned_ = false;
    const std::string path = filePath();
    const std::string lastGood = path + kLastGoodSuffix;
    // Temporaries of writes that a killed process never finished; nothing else uses them.
    auto* files = orb::FileUtils::getInstance();
    files->removeStaleTemporaries(path);
    files->removeStaleTemporaries(lastGood);

    Loaded current = load(path);
    if (current.state == FileState::Good) {
        data_.insert(current.values.begin(), current.values.end());
    } else if (current.state != FileState::Missing) {
        // One line says what happened to the file and where the values came from.
        std::string kept;
        if (current.state == FileState::Damaged) {
            const std::string aside = moveAside(path);
            kept = aside.empty() ? "; it could not be moved aside" : "; kept as '" + aside + "'";
        }
        Loaded copy = load(lastGood);
        const bool restored = copy.state == FileState::Good;
        if (restored) data_.insert(copy.values.begin(), copy.values.end());
        ORB_LOGW(kTag, "'%s' is %s%s; %s", path.c_str(),
                 current.state == FileState::Damaged ? "not a readable saved-data file"
                                                     : "not a file that can be read",
                 kept.c_str(),
                 restored ? ("values restored from the last good copy '" + lastGood + "'").c_str()
                          : "no good copy to restore from, using the defaults");
    }
    for (const auto& [key, value] : defaults_)
        data_.try_emplace(key, value);
    writeFile();
}

void GDSaved::writeFile() {
    const orb::ValueMap sorted(data_.begin(), data_.end());
    const std::string text = orb::FileUtils::valueMapToPlist(sorted);
    const std::string path = filePath();
    auto* files = orb::FileUtils::getInstance();
    std::string why;
    if (!files->writeStringToFile(text, path, &why)) {
        // Said once: a folder that refuses one save refuses them all, and memory keeps the
        // values until the process ends.
        if (writeError_.empty()) {
            writeError_ =
                "cannot save in the folder '" + folderOf(path) + "' ('" + path + "': " + why + ")";
            ORB_LOGW(kTag, "%s; changes last only until the game exits", writeError_.c_str());
        }
        return;
    }
    writeError_.clear();
    // The copy is only ever written from a text that just became "GD", so it is always a
    // good one; if it cannot be written the old copy stays.
    if (!files->writeStringToFile(text, path + kLastGoodSuffix, &why)) {
        if (!lastGoodWarned_)
            ORB_LOGW(kTag, "cannot keep the last good copy '%s%s': %s", path.c_str(),
                     kLastGoodSuffix, why.c_str());
        lastGoodWarned_ = true;
    } else {
        lastGoodWarned_ = false;
    }
}

Shared* Shared::getInstance() {
    static Shared instance;
    return &instance;
}

} // namespace Kiv::GD
