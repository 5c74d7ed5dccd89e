// Kiv::GD: the few values the game shares between its parts and keeps across launches.
//
// `Shared` (process-wide, created on first use) holds the running game's level (not saved),
// the saved settings and records ("SOUND_ON", "SCORE", "CNT_STARS" in the plist file "GD" in
// the engine's writable directory, rewritten whole on every change), the constants (the
// game's settings file, read at launch) and the player's comfort settings (Kiv::Settings).
// Unknown keys found in the file are kept and written back. The file is always replaced
// atomically, and every good write is copied to "GD.bak" beside it. A missing or damaged file
// gives way to "GD.bak" (a damaged one is kept aside as "GD.damaged"), and defaults apply only
// when there is nothing at all, or no good copy (one "SAVE" line). Failing saves are logged once.
// Main thread only; writes are synchronous, or wait for the end of the frame while the game
// runs (deferSaves), and only a changed value is written.
#pragma once

#include "data/GameSettings.h"
#include "data/SavedFile.h"
#include "data/Settings.h"

#include "base/Value.h"

#include <string>
#include <unordered_map>

namespace Kiv::GD {

// Name of the saved-data file inside the writable directory.
inline constexpr const char* pathGDFile = "GD";
// Stars a player can own; a file holding more (edited by hand) is read as this many.
inline constexpr int kMaxSavedStars = 2;
// Values of the running game; never saved.
struct GDStatic {
    int level = 0;
};

// The saved part: defaults for the known keys, and the current values (what the file holds).
class GDSaved {
public:
    // Fills the defaults, then loads and merges the file (initGDFile).
    GDSaved();

    // A copy of the key's current value; an unknown key is added as an empty value (false, 0).
    orb::Value get(const std::string& key);
    // Stores the value and rewrites the whole file at once; a failed write keeps the value in
    // memory and is logged once until a write succeeds again.
    void set(const std::string& key, const orb::Value& value);
    // Clears dead temporaries, reads the file (values there win over defaults; a damaged or
    // missing file gives way to its last good copy), adds missing defaults, brings more than
    // kMaxSavedStars stars down to that with one line, rewrites it.
    void initGDFile();
    // Why the latest write failed, naming the file and its folder; empty after a good write.
    const std::string& getWriteError() const { return file_.getWriteError(); }

    // Writes wait for flushSaves() while on (see SavedFile::deferWrites).
    void deferSaves(bool on) { file_.deferWrites(on); }
    void flushSaves() { file_.flush(); }

    // Full path of the file: writable directory + "GD".
    static std::string filePath();

    // A demo game: from here `set` changes only the values in memory and writes nothing, and
    // `releaseWrites` puts back the values of this moment. Nested holds are one hold.
    void holdWrites();
    void releaseWrites();
    bool writesHeld() const { return held_; }

private:
    void writeFile();

    bool held_ = false;
    std::unordered_map<std::string, orb::Value> beforeHold_;

    SavedFile file_;

    std::unordered_map<std::string, orb::Value> defaults_;
    std::unordered_map<std::string, orb::Value> data_;
};

// The constant part: values fixed for the whole process. `value` is read by nothing; the
// settings are read from the settings file at launch (defaults until then).
struct GDConst {
    float value = 1.0f;
    GameSettings settings;
};

class Shared {
public:
    // The singleton, created (and the file read) on first call; lives until process exit.
    static Shared* getInstance();

    GDStatic& getStatic() { return static_; }
    GDSaved& getSaved() { return saved_; }
    GDConst& getConst() { return const_; }
    // The player's comfort settings (the file "SETTINGS" beside "GD").
    Settings& getSettings() { return settings_; }
    // Both files' writes wait for flushSaves() while on (the running game: no frame waits on
    // the disk); off writes what waits.
    void deferSaves(bool on);
    void flushSaves();

private:
    Shared() = default;

    GDStatic static_;
    GDSaved saved_;
    GDConst const_;
    Settings settings_;
};

} // namespace Kiv::GD
