// Kiv::SavedFile: the damage-proof load and the atomic write with a last good copy.
//
// The copy is only ever written from a text that just became the file, so it is always a good
// one. A damaged or unreadable file, or copy, is renamed aside before anything is written, so the
// next write cannot destroy what may still be recovered by hand. Main thread only; the only
// thing kept is the text the file holds, to skip writes that would change nothing.
#include "data/SavedFile.h"

#include "base/Log.h"
#include "platform/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Kiv {

namespace {
// Damaged copies kept before the last name is reused (each launch with a bad file adds one).
constexpr int kMaxDamagedCopies = 20;

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

// How much a value holds: the entries of a dict or a list, 1 for a plain value, 0 for none.
size_t entriesOf(const orb::Value& v) {
    switch (v.getType()) {
    case orb::Value::Type::Map: return v.asValueMap().size();
    case orb::Value::Type::Vector: return v.asValueVector().size();
    case orb::Value::Type::Null: return 0;
    default: return 1;
    }
}

SavedFile::Loaded read(const std::string& path, const SavedFile::ShapeCheck& shapeOk) {
    namespace fs = std::filesystem;
    using State = SavedFile::State;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return {};
    if (!fs::is_regular_file(st)) return {State::Unreadable, false, {}};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {State::Unreadable, false, {}};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {State::Unreadable, false, {}};
    bool ok = false;
    orb::Value value = orb::FileUtils::valueFromPlist(text, &ok);
    if (!ok || (shapeOk && !shapeOk(value))) return {State::Damaged, false, {}};
    return {State::Good, false, std::move(value)};
}

// Renames `path` to the first free "<path>.damaged[.N]"; the new name, or "" when it failed.
// A folder in the file's place is left alone (nobody's data, and saves there fail loudly).
std::string setAside(const std::string& path) {
    if (isFolder(path)) return {};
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

SavedFile::SavedFile(std::string name, std::string tag, std::string what)
    : name_(std::move(name)), tag_(std::move(tag)), what_(std::move(what)) {}

SavedFile::~SavedFile() { flush(); }

void SavedFile::deferWrites(bool on) {
    deferred_ = on;
    if (!on) flush();
}

bool SavedFile::flush() {
    if (!pending_) return false;
    const Pending w = std::move(*pending_);
    pending_.reset();
    return writeNow(w);
}

std::string SavedFile::path() const {
    return orb::FileUtils::getInstance()->getWritablePath() + name_;
}

void SavedFile::resetWarnings() {
    writeError_.clear();
    lastGoodWarned_ = false;
    shrinkWarned_ = false;
}

SavedFile::Loaded SavedFile::peek(const std::string& fullPath, const ShapeCheck& shapeOk) {
    Loaded current = read(fullPath, shapeOk);
    if (current.state == State::Good) return current;
    Loaded copy = read(fullPath + kLastGoodSuffix, shapeOk);
    if (copy.state == State::Good) {
        current.restored = true;
        current.value = std::move(copy.value);
    }
    return current;
}

SavedFile::Loaded SavedFile::load(const ShapeCheck& shapeOk) {
    const std::string file = path();
    const std::string lastGood = file + kLastGoodSuffix;
    // Temporaries of writes that a killed process never finished; nothing else uses them.
    auto* files = orb::FileUtils::getInstance();
    files->removeStaleTemporaries(file);
    files->removeStaleTemporaries(lastGood);

    Loaded current = read(file, shapeOk);
    Loaded copy = read(lastGood, shapeOk);
    lastGoodEntries_ = copy.state == State::Good ? entriesOf(copy.value) : 0;
    heldText_.clear();
    heldFile_ = file;
    copyKeptMore_ = false;
    if (current.state == State::Good && copy.state == State::Good) {
        std::string text = orb::FileUtils::valueToPlist(current.value);
        if (text == orb::FileUtils::valueToPlist(copy.value)) heldText_ = std::move(text);
    }
    // A bad copy is set aside too: the next write would replace it with what may hold less.
    std::string copyAside;
    if (copy.state == State::Damaged || copy.state == State::Unreadable) {
        const std::string aside = setAside(lastGood);
        copyAside = aside.empty() ? "; its last good copy '" + lastGood + "' is bad too" +
                                        (isFolder(lastGood) ? "" : " and could not be moved aside")
                                  : "; its last good copy is bad too, kept as '" + aside + "'";
    }
    if (current.state == State::Good) {
        if (!copyAside.empty()) {
            ORB_LOGW(tag_.c_str(), "'%s' is good%s; a new copy is made from it", file.c_str(),
                     copyAside.c_str());
            write(current.value);
        }
        return current;
    }
    if (current.state == State::Missing && copy.state == State::Missing) return current;

    // One line says what happened to the file and where the values came from.
    std::string what;
    if (current.state == State::Missing) {
        what = "missing";
    } else {
        const std::string aside = setAside(file);
        what = current.state == State::Damaged ? "not a readable " + what_
                                               : std::string("not a file that can be read");
        if (!aside.empty())
            what += "; kept as '" + aside + "'";
        else if (!isFolder(file))
            what += "; it could not be moved aside";
    }
    const bool restored = copy.state == State::Good;
    ORB_LOGW(tag_.c_str(), "'%s' is %s%s; %s", file.c_str(), what.c_str(), copyAside.c_str(),
             restored ? ("values restored from the last good copy '" + lastGood + "'").c_str()
                      : "no good copy to restore from, using the defaults");
    current.restored = restored;
    if (restored) {
        current.value = std::move(copy.value);
        // Back in place at once: the next launch must not take a missing file for a first one.
        write(current.value);
    }
    return current;
}

bool SavedFile::write(const orb::Value& value, Fewer fewer) {
    Pending w{orb::FileUtils::valueToPlist(value), path(), entriesOf(value), fewer};
    if (pending_ && pending_->file != w.file) flush(); // another folder: the older write first
    if (pending_ && pending_->fewer == Fewer::Intended) w.fewer = Fewer::Intended;
    pending_.reset();
    // The same value again changes nothing, unless its entries now go on purpose where the
    // copy kept more.
    if (w.file == heldFile_ && w.text == heldText_ &&
        !(copyKeptMore_ && w.fewer == Fewer::Intended))
        return true;
    if (deferred_) {
        pending_ = std::move(w);
        return true;
    }
    return writeNow(w);
}

bool SavedFile::writeNow(const Pending& w) {
    const std::string& text = w.text;
    const std::string& file = w.file;
    auto* files = orb::FileUtils::getInstance();
    std::string why;
    // Until both files are as they should be, nothing is known to be held.
    heldText_.clear();
    heldFile_ = file;
    copyKeptMore_ = false;
    if (!files->writeStringToFile(text, file, &why)) {
        // Said once: a folder that refuses one save refuses them all, and memory keeps the
        // values until the process ends.
        if (writeError_.empty()) {
            writeError_ =
                "cannot save in the folder '" + folderOf(file) + "' ('" + file + "': " + why + ")";
            ORB_LOGW(tag_.c_str(), "%s; changes last only until the game exits",
                     writeError_.c_str());
        }
        return false;
    }
    writeError_.clear();
    const size_t entries = w.entries;
    if (entries < lastGoodEntries_ && w.fewer == Fewer::Refused) {
        // Something lost entries the player did not remove: the copy keeps them.
        if (!shrinkWarned_)
            ORB_LOGW(tag_.c_str(),
                     "'%s' was saved with %zu entries where its last good copy holds %zu; the "
                     "copy is kept as it is",
                     file.c_str(), entries, lastGoodEntries_);
        shrinkWarned_ = true;
        heldText_ = text; // the same value again would keep the copy again
        copyKeptMore_ = true;
        return true;
    }
    // If the copy cannot be written the old copy stays.
    if (!files->writeStringToFile(text, file + kLastGoodSuffix, &why)) {
        if (!lastGoodWarned_)
            ORB_LOGW(tag_.c_str(), "cannot keep the last good copy '%s%s': %s", file.c_str(),
                     kLastGoodSuffix, why.c_str());
        lastGoodWarned_ = true;
    } else {
        lastGoodWarned_ = false;
        shrinkWarned_ = false;
        lastGoodEntries_ = entries;
        heldText_ = text;
    }
    return true;
}

} // namespace Kiv
