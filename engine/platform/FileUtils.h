// FileUtils: search paths, path resolution, the writable directory, and property lists.
//
// Relative names resolve against each search path in order (first hit wins), each search path
// itself relative to the default root (the asset folder; "<cwd>/assets/" until the platform
// sets it). The search paths start as just the root; the root is searched last when a list
// set with setSearchPaths leaves it out. Absolute names are used as they are; ".." is not
// refused. Property-list reals read back as double, integers wider than int as double, and a
// null value is written as an empty string (a plist has no null).
// The writable directory defaults to $XDG_DATA_HOME/<application name>/ (else
// ~/.local/share/<application name>/) and can be overridden; it ends with '/'. There is no
// default name: asking for the folder before the application named it (or set one), or
// renaming the application once its default folder was handed out, is a programming error, so
// no file can land in a folder the next launch would not look in. Files are written readable
// and writable by their owner whatever the umask; folders are made 0700. Property lists are Apple's
// plist 1.0 XML (dict, key, true/false, integer, real, string, array; a dict at the top, or any
// value through the `value...` forms). Reading a missing, empty, truncated or garbage file gives an
// empty map and one log line, never a crash. Writes replace files atomically (temporary file in the
// same folder, flushed, then renamed); a process killed mid-write leaves its temporary, which
// `removeStaleTemporaries` clears. Process-wide singleton.
#pragma once

#include "base/Value.h"

#include <string>
#include <vector>

namespace orb {

class FileUtils {
public:
    static FileUtils* getInstance();

    // The folder relative search paths hang from (ends with '/').
    void setDefaultResourceRootPath(const std::string& root);
    const std::string& getDefaultResourceRootPath() const { return root_; }
    // Replaces the list (relative entries hang from the root); the root stays, last, if absent.
    void setSearchPaths(std::vector<std::string> paths);
    // Appends after the existing paths (e.g. "images", then "db"); a repeat is ignored.
    void addSearchPath(const std::string& path);
    // Full folders (root-prefixed, each ending with '/'), in search order.
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of an existing file, or "" when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Deletes the file at `path` (as given); false when it could not.
    bool removeFile(const std::string& path);
    // Whole file contents ("" when unreadable).
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // Atomically replaces `path` with `data`; false on failure (the old file is untouched).
    // The reason is logged, or handed to `error` instead when one is given.
    bool writeStringToFile(const std::string& data, const std::string& path,
                           std::string* error = nullptr);
    // Deletes the temporaries that writes of `path` left beside it when the process died
    // mid-write (".NAME.tmp.XXXXXX"); returns how many it removed.
    int removeStaleTemporaries(const std::string& path);

    // Names the default writable folder after the application (one path segment: a name with
    // '/' or a leading '.' is refused, with a log line). An override stays in force. Another
    // name once the default folder was handed out is a programming error.
    void setApplicationName(const std::string& name);
    // "" until the application is named.
    const std::string& getApplicationName() const { return appName_; }
    // The writable folder, created on first use (ends with '/'). Before a name or an override
    // it is a programming error (see orb::programmingError).
    const std::string& getWritablePath() const;
    // Overrides it (created at once); "" goes back to the default of the current name.
    void setWritablePath(const std::string& dir);
    // True while an override is in force.
    bool isWritablePathOverridden() const { return writableOverridden_; }
    // The default folder an application of that name would get here (nothing is created).
    static std::string defaultWritablePath(const std::string& appName);

    // The dict in the plist `path` (resolved like any name); empty, with one log line, on error.
    ValueMap getValueMapFromFile(const std::string& path) const;
    // Atomically replaces `path` with the plist of `map`; false on failure (reason as above).
    bool writeValueMapToFile(const ValueMap& map, const std::string& path,
                             std::string* error = nullptr);
    // Text forms, for tests and tools.
    static std::string valueMapToPlist(const ValueMap& map);
    // `ok` (when given) is false for anything that is not a well-formed plist dict.
    static ValueMap valueMapFromPlist(const std::string& xml, bool* ok = nullptr);
    // Any value at the top (an array, a dict, a scalar); `ok` false for a malformed plist.
    static std::string valueToPlist(const Value& value);
    static Value valueFromPlist(const std::string& xml, bool* ok = nullptr);

private:
    FileUtils();
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string appName_;
    bool writableOverridden_ = false;
    mutable bool defaultHandedOut_ = false;
    mutable std::string writable_;
};

} // namespace orb
