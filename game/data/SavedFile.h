// Kiv::SavedFile: one of the player's property-list files in the writable directory ("GD",
// "SETTINGS", "SCORES", "ACHIEVEMENTS"), read and written so that no player's data is lost.
//
// Writes replace the file atomically and copy the same text to "<name>.bak", the last good
// copy. Loading a file that is there but damaged (not a property list, or not the shape its
// owner expects) moves it aside as "<name>.damaged[.N]", never overwrites it, reads the last good
// copy instead and logs one line; a missing file is a first launch and logs nothing. A failing
// write is logged once until one succeeds. It holds no values itself. Main thread only.
#pragma once

#include "base/Value.h"

#include <functional>
#include <string>

namespace Kiv {

// Suffixes of the last good copy and of a damaged file moved aside (".2", ".3"... follow).
inline constexpr const char* kLastGoodSuffix = ".bak";
inline constexpr const char* kDamagedSuffix = ".damaged";

class SavedFile {
public:
    enum class State { Missing, Good, Damaged, Unreadable };
    struct Loaded {
        State state = State::Missing; // of the file itself
        bool restored = false;        // the value came from the last good copy
        orb::Value value;             // null when nothing usable was found
    };
    // True when a read value has the shape the owner stores (a dict, an array...).
    using ShapeCheck = std::function<bool(const orb::Value&)>;

    // `name`: the file in the writable directory; `tag`: the log tag; `what`: how log lines
    // name it ("saved-data file").
    SavedFile(std::string name, std::string tag, std::string what);

    // Clears dead temporaries, then reads the file (or its last good copy, see above).
    Loaded load(const ShapeCheck& shapeOk);
    // Replaces the file with `value`, then refreshes the last good copy; false when the file
    // could not be written (memory keeps the values; said once).
    bool write(const orb::Value& value);
    // Forgets an earlier write failure, so the next one is said again (a new folder).
    void resetWarnings();
    // Why the latest write failed, naming the file and its folder; empty after a good write.
    const std::string& getWriteError() const { return writeError_; }
    // Full path: writable directory + name.
    std::string path() const;
    const std::string& name() const { return name_; }

private:
    std::string name_, tag_, what_;
    std::string writeError_;
    bool lastGoodWarned_ = false;
};

} // namespace Kiv
