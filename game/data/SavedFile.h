// Kiv::SavedFile: one of the player's property-list files in the writable directory ("GD",
// "SETTINGS", "SCORES", "ACHIEVEMENTS"), read and written so that no player's data is lost.
//
// One rule for every kept file. Writes replace the file atomically and copy the same text to
// "<name>.bak", the last good copy. A file that is there but damaged or unreadable is moved
// aside as "<name>.damaged[.N]", never overwritten; a damaged last good copy likewise. When the
// file is damaged or missing and its last good copy is good, the values come from the copy and
// are written back at once, so the next launch finds the file again. A write never replaces the
// copy with one holding fewer entries unless the owner says the entries went on purpose (the
// player's own action). Nothing at all is a first launch and logs nothing; everything else
// logs one line. A failing write is logged once until one succeeds. A value the file already
// holds is not written again, and with deferred writes a write only takes note of the value
// until flush(), so that the game writes each changed file once after its frame instead of
// waiting on the disk inside it. Main thread only.
#pragma once

#include "base/Value.h"

#include <cstddef>
#include <functional>
#include <optional>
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
    // Writes what still waits (see deferWrites).
    ~SavedFile();
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // Whether a write may hold fewer entries than the last good copy.
    enum class Fewer { Refused, Intended };

    // Clears dead temporaries, then reads the file (or its last good copy, see above).
    Loaded load(const ShapeCheck& shapeOk);
    // Replaces the file with `value`, then refreshes the last good copy (kept as it is, with one
    // line, when `value` has fewer entries and they were not removed on purpose); false when the
    // file could not be written (memory keeps the values; said once). Writes nothing when the
    // file already holds `value`; with deferred writes it only keeps `value` for flush() (the
    // latest value wins, a removal on purpose stays one) and returns true.
    bool write(const orb::Value& value, Fewer fewer = Fewer::Refused);
    // On: from here writes wait for flush(). Off: what waits is written now, and so is every
    // later write.
    void deferWrites(bool on);
    // Writes the value that waits, if any, once; false when nothing waited or it failed.
    bool flush();
    bool hasPendingWrite() const { return pending_.has_value(); }
    // Reads the file at `fullPath` (its last good copy when it is missing or bad) and changes
    // nothing on disk: for folders that are not ours to tidy.
    static Loaded peek(const std::string& fullPath, const ShapeCheck& shapeOk);
    // Forgets an earlier write failure, so the next one is said again (a new folder).
    void resetWarnings();
    // Why the latest write failed, naming the file and its folder; empty after a good write.
    const std::string& getWriteError() const { return writeError_; }
    // Full path: writable directory + name.
    std::string path() const;
    const std::string& name() const { return name_; }

private:
    struct Pending {
        std::string text, file;
        size_t entries = 0;
        Fewer fewer = Fewer::Refused;
    };
    bool writeNow(const Pending& w);

    std::string name_, tag_, what_;
    bool deferred_ = false;
    std::optional<Pending> pending_;
    // What the file holds as last read or written (both it and its copy as they should be), so
    // an unchanged value is not written again; empty when unknown.
    std::string heldText_, heldFile_;
    bool copyKeptMore_ = false; // the held text was written, its copy kept as it was
    std::string writeError_;
    bool lastGoodWarned_ = false;
    bool shrinkWarned_ = false;
    size_t lastGoodEntries_ = 0; // entries of the last good copy as last read or written
};

} // namespace Kiv
