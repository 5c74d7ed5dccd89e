// Kiv::GD: the shared game data singleton and the load / merge / save of the file "GD".
//
// The file itself is a SavedFile: replaced atomically with a last good copy "GD.bak" beside it;
// at launch a "GD" that is there but cannot be read as a property list dict (truncated, empty,
// binary, garbage) is renamed aside, never overwritten, and the values come from the last good
// copy, so a damaged file costs the player nothing that was saved before. A file that is
// missing is a first launch. Format and keys are unchanged by any of this.
// Main thread only; nothing is cached between writes.
#include "data/GD.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace Kiv::GD {

GDSaved::GDSaved() : file_(pathGDFile, "SAVE", "saved-data file") {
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
    if (!held_) writeFile();
}

void GDSaved::holdWrites() {
    if (held_) return;
    beforeHold_ = data_;
    held_ = true;
}

void GDSaved::releaseWrites() {
    if (!held_) return;
    data_ = std::move(beforeHold_);
    beforeHold_.clear();
    held_ = false;
}

void GDSaved::initGDFile() {
    // Loading starts from nothing, so pointing at another folder never keeps old values.
    data_.clear();
    file_.resetWarnings();
    const SavedFile::Loaded loaded =
        file_.load([](const orb::Value& v) { return v.getType() == orb::Value::Type::Map; });
    const orb::ValueMap& values = loaded.value.asValueMap();
    data_.insert(values.begin(), values.end());
    for (const auto& [key, value] : defaults_)
        data_.try_emplace(key, value);
    // More stars than anyone can own would pay for as many revives.
    if (const orb::Value& stars = data_["CNT_STARS"];
        stars.getType() == orb::Value::Type::Int && stars.asInt() > kMaxSavedStars) {
        ORB_LOGW("SAVE", "'%s' holds %d stars; a player owns at most %d, so %d are kept",
                 file_.path().c_str(), stars.asInt(), kMaxSavedStars, kMaxSavedStars);
        data_["CNT_STARS"] = orb::Value(kMaxSavedStars);
    }
    writeFile();
}

void GDSaved::writeFile() { file_.write(orb::ValueMap(data_.begin(), data_.end())); }

void Shared::deferSaves(bool on) {
    saved_.deferSaves(on);
    settings_.deferSaves(on);
}

void Shared::flushSaves() {
    saved_.flushSaves();
    settings_.flushSaves();
}

Shared* Shared::getInstance() {
    static Shared instance;
    return &instance;
}

} // namespace Kiv::GD
