// FileUtils: path resolution over search paths, whole-file reads, atomic writes, the writable
// directory and XML property lists (tinyxml2 reads them; we print them ourselves so that every
// string survives the round trip: leading blanks, carriage returns, control characters).
//
// Does not normalise paths or refuse ".." (names resolve as the OS would), does not watch files
// and does not cache lookups (the game resolves a handful of names, mostly at load time).
// Property-list readers are strict: anything that is not a plist 1.0 document whose root is a
// dict (unknown elements, unparsable numbers, a key without a value) reads as an empty map.
// POSIX only (open/mkstemp/fsync/rename). Main thread only.
#include "platform/FileUtils.h"

#include "base/Log.h"
#include "base/ProgrammingError.h"
#include "platform/internal/RealText.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orb {
namespace {

constexpr const char* kTag = "FILES";

// An empty path stays empty, because adding a slash would turn "nothing" into the filesystem root.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

struct PathParts {
    std::string dir;  // "." for a bare name, else everything up to and including the last '/'
    std::string base; // the file name
};

// "saves/a.plist" splits into "saves/" and "a.plist". A path ending in a slash gives an empty
// base, which the writer and the cleanup both test for.
PathParts splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// Temporaries of a write of "dir/NAME" are "dir/.NAME.tmp.XXXXXX" (mkstemp fills the X's).
constexpr const char* kTemporaryPattern = "XXXXXX";
// The temporary sits in the target's own folder so that the final rename stays within one
// filesystem; rename cannot move a file across two.
std::string temporaryPrefix(const PathParts& p) {
    return withSlash(p.dir) + "." + p.base + ".tmp.";
}

// A path names something we can read as a file (anything but a directory).
bool isReadableFile(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string currentDir() {
    char buf[4096];
    // getcwd fails when the path does not fit the buffer or the folder is gone; "./" then leaves
    // later paths relative.
    if (::getcwd(buf, sizeof buf) != nullptr) return withSlash(buf);
    return "./";
}

// mkdir -p; true when the directory exists afterwards. Folders it makes are 0700: a umask
// that takes the owner's bits away would leave a folder nobody can save in.
bool makeDirs(const std::string& dir) {
    std::string cur;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos) next = dir.size();
        cur = dir.substr(0, next);
        if (!cur.empty()) {
            if (::mkdir(cur.c_str(), 0700) == 0) {
                ::chmod(cur.c_str(), 0700);
            } else if (errno != EEXIST) {
                return false;
            }
        }
        pos = next + 1;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readWholeFile(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    // The reported size is just a reservation hint. The loop reads until read returns 0, so a file
    // that reports size 0 or grows meanwhile is still read to its end.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string defaultFolderFor(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base-directory rules say a relative XDG_DATA_HOME is to be ignored.
    if (xdg != nullptr && xdg[0] == '/') return withSlash(xdg) + appName + "/";
    const char* home = std::getenv("HOME");
    std::string h = home != nullptr ? home : "";
    if (h.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
            h = pw->pw_dir;
    }
    if (h.empty()) h = "/tmp";
    return withSlash(h) + ".local/share/" + appName + "/";
}

// --- plist writing -----------------------------------------------------------------------

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Text of two blanks comes out as the character reference for code 32 followed by one plain blank:
// a single reference is enough to stop the text counting as blank.
void appendEscaped(std::string& out, const std::string& s) {
    // A text that is all blanks would be dropped by the reader; a character reference for the
    // first one keeps it.
    bool allBlank = !s.empty();
    for (char c : s)
        allBlank = allBlank && isXmlBlank(c);
    bool first = true;
    for (char c : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the
        // control-character test below; as unsigned values they are copied through raw.
        const auto u = static_cast<unsigned char>(c);
        if (first && allBlank) {
            out += "&#" + std::to_string(u) + ";";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '\0') {
            // Not representable in XML at all; dropped.
        } else if (u < 0x20 && c != '\t' && c != '\n') {
            // '\r' would be folded into '\n' by the reader; other controls are not legal raw.
            out += "&#" + std::to_string(u) + ";";
        } else {
            out += c;
        }
        first = false;
    }
}

template <typename T> std::string formatReal(T v) { return detail::shortestRealText(v); }

// Declared ahead because writeDict and writeValue call each other for nested containers.
void writeValue(std::string& out, const Value& v, int depth);

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

// Writes its own indentation and closing newline, so callers add neither. A key and its value are
// siblings at depth + 1, the pairing parseDict relies on.
void writeDict(std::string& out, const ValueMap& m, int depth) {
    indent(out, depth);
    if (m.empty()) {
        out += "<dict/>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [k, v] : m) {
        indent(out, depth + 1);
        out += "<key>";
        appendEscaped(out, k);
        out += "</key>\n";
        writeValue(out, v, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

// Containers are finished in the first switch because they span several lines. Scalars fall
// through to the second one, which shares a single indent before it and a single newline after it.
void writeValue(std::string& out, const Value& v, int depth) {
    switch (v.getType()) {
    case Value::Type::Map: writeDict(out, v.asValueMap(), depth); return;
    case Value::Type::Vector: {
        const auto& vec = v.asValueVector();
        indent(out, depth);
        if (vec.empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& e : vec)
            writeValue(out, e, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        return;
    }
    default: break;
    }
    indent(out, depth);
    switch (v.getType()) {
    case Value::Type::Bool: out += v.asBool() ? "<true/>" : "<false/>"; break;
    case Value::Type::Int: out += "<integer>" + std::to_string(v.asInt()) + "</integer>"; break;
    // Float and Double share one element name and the reader builds a double from it, so a Float
    // comes back with type Double.
    case Value::Type::Float: out += "<real>" + formatReal(v.asFloat()) + "</real>"; break;
    case Value::Type::Double: out += "<real>" + formatReal(v.asDouble()) + "</real>"; break;
    case Value::Type::String:
        out += "<string>";
        appendEscaped(out, v.asString());
        out += "</string>";
        break;
    // A plist has no null; an empty string reads back with the same defaults.
    default: out += "<string></string>"; break;
    }
    out += '\n';
}

// --- plist reading -----------------------------------------------------------------------

std::string trimmed(const char* t) {
    // GetText gives null for an element without text; treating that as "" lets the number branches
    // reject it through their empty check.
    std::string s = t != nullptr ? t : "";
    size_t b = 0, e = s.size();
    while (b < e && isXmlBlank(s[b]))
        ++b;
    while (e > b && isXmlBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool parseValue(const tinyxml2::XMLElement* el, Value& out);

// Walks the child elements in pairs, a key and then its value. For key, integer, key the second
// key finds no sibling and the whole dict fails. Entries go straight into `out`, so after a
// failure it may be half filled and the caller has to drop it.
bool parseDict(const tinyxml2::XMLElement* el, ValueMap& out) {
    for (const auto* k = el->FirstChildElement(); k != nullptr;) {
        if (std::strcmp(k->Name(), "key") != 0 || k->FirstChildElement() != nullptr) return false;
        const auto* v = k->NextSiblingElement();
        if (v == nullptr) return false;
        Value parsed;
        if (!parseValue(v, parsed)) return false;
        // A repeated key overwrites the earlier entry, so the last one wins. A key without text is
        // stored under the empty string.
        out[k->GetText() != nullptr ? k->GetText() : ""] = std::move(parsed);
        k = v->NextSiblingElement();
    }
    return true;
}

// Recurses through dicts and arrays, and one bad element at any depth fails the whole parse. `out`
// is assigned just before a successful return, so on failure it keeps its former value.
bool parseValue(const tinyxml2::XMLElement* el, Value& out) {
    const char* name = el->Name();
    if (std::strcmp(name, "dict") == 0) {
        ValueMap m;
        if (!parseDict(el, m)) return false;
        out = Value(std::move(m));
        return true;
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector vec;
        for (const auto* c = el->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            Value parsed;
            if (!parseValue(c, parsed)) return false;
            vec.push_back(std::move(parsed));
        }
        out = Value(std::move(vec));
        return true;
    }
    if (el->FirstChildElement() != nullptr) return false; // scalars hold text only
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        // Two names reach this line, so the first letter is enough to tell them apart.
        out = Value(name[0] == 't');
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        out = Value(std::string(el->GetText() != nullptr ? el->GetText() : ""));
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        std::string s = trimmed(el->GetText());
        const char* b = s.c_str();
        // from_chars accepts a leading minus but not a plus, so the plus is stepped over: "+5"
        // reads as 5.
        if (!s.empty() && s[0] == '+') ++b;
        long long n = 0;
        auto r = std::from_chars(b, s.c_str() + s.size(), n);
        // The parse has to end exactly at the end of the text, so "12abc" is refused. A number too
        // wide for 64 bits sets r.ec and is refused as well.
        if (s.empty() || r.ec != std::errc() || r.ptr != s.c_str() + s.size()) return false;
        // Value has no 64-bit integer; a wider number keeps its magnitude as a double.
        if (n >= -2147483648LL && n <= 2147483647LL) {
            out = Value(static_cast<int>(n));
        } else {
            // 3000000000 is past the int range and becomes the double 3000000000.0. Doubles hold
            // integers exactly up to 2^53; larger ones may be rounded.
            out = Value(static_cast<double>(n));
        }
        return true;
    }
    if (std::strcmp(name, "real") == 0) {
        std::string s = trimmed(el->GetText());
        char* end = nullptr;
        double d = std::strtod(s.c_str(), &end);
        // Empty text needs its own test: strtod then leaves end at the start, which is also the
        // end of the string, so the second test alone would accept it.
        if (s.empty() || end != s.c_str() + s.size()) return false;
        out = Value(d);
        return true;
    }
    return false; // date, data and anything unknown
}

} // namespace

// Built on the first call, so the default root comes from the directory that is current at that
// moment; change directory before it, not after.
FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : root_(currentDir() + "assets/"), searchPaths_{root_} {
#ifdef __EMSCRIPTEN__
    // The browser's C library starts with a umask of 0777: every file made would have no
    // permission bits, and the browser's file system would refuse to read it back (after a
    // reload, the saves). The usual mask of a desktop session instead.
    ::umask(022);
#endif
}

void FileUtils::setDefaultResourceRootPath(const std::string& root) {
    std::string old = root_;
    root_ = withSlash(root.empty() ? std::string("./") : root);
    // Paths that hung from the old root move with it.
    for (auto& p : searchPaths_) {
        // With the root moving from "/g/assets/" to "/d/", "/g/assets/hd/" becomes "/d/hd/", while
        // "/mods/" does not start with the old root and stays. The trailing slash on both roots
        // keeps "/g/assets2/" from matching.
        if (p.compare(0, old.size(), old) == 0) p = root_ + p.substr(old.size());
    }
}

// List order is lookup priority. With root "/g/assets/", the list "hd", "/mods" becomes
// "/g/assets/hd/", "/mods/", "/g/assets/". An empty entry resolves to the root itself, which lets
// a caller place the root earlier than last.
void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    bool hasRoot = false;
    for (auto& p : paths) {
        std::string full = isAbsolute(p) ? withSlash(p) : root_ + withSlash(p);
        hasRoot = hasRoot || full == root_;
        searchPaths_.push_back(std::move(full));
    }
    // Plain names keep resolving against the root, after every listed path.
    if (!hasRoot) searchPaths_.push_back(root_);
}

void FileUtils::addSearchPath(const std::string& path) {
    std::string full = isAbsolute(path) ? withSlash(path) : root_ + withSlash(path);
    for (const auto& p : searchPaths_) {
        // A path already listed keeps its place and so its priority; a new one goes to the end and
        // is tried last.
        if (p == full) return;
    }
    searchPaths_.push_back(std::move(full));
}

// Returns the first match in search-path order, or an empty string when nothing matches. An
// absolute name skips the search paths and is just checked for existence.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) return isReadableFile(name) ? name : std::string();
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isReadableFile(candidate)) return candidate;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

// Takes the path as given; the search paths play no part.
bool FileUtils::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string out;
    std::string full = fullPathForFilename(name);
    // A read that fails halfway returns empty text rather than the part already read. A missing
    // file and an empty one look the same to the caller; isFileExist tells them apart.
    if (full.empty() || !readWholeFile(full, out)) return {};
    return out;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    // The string carries its length, so zero bytes in binary data survive the detour.
    std::string s = getStringFromFile(name);
    return std::vector<unsigned char>(s.begin(), s.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path,
                                  std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) {
            *error = why;
        } else {
            ORB_LOGW(kTag, "cannot write '%s': %s", path.c_str(), why);
        }
        return false;
    };
    const PathParts parts = splitPath(path);
    if (parts.base.empty() || parts.base == "." || parts.base == "..")
        return fail("not a file name");
    const std::string& dir = parts.dir;
    std::string tmp = temporaryPrefix(parts) + kTemporaryPattern;
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(std::strerror(errno));
    // The new file takes the old one's permissions, or the usual ones for a new file; either
    // way its owner can read and write it (a umask of 0777 would make every save unreadable).
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    mode |= S_IRUSR | S_IWUSR;
    bool ok = true;
    int err = 0;
    FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        err = errno;
        ::close(fd);
        ok = false;
    } else {
        if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size()) ok = false;
        if (ok && std::fflush(f) != 0) ok = false;
        if (ok && ::fsync(::fileno(f)) != 0) ok = false;
        if (!ok) err = errno;
        ::fchmod(::fileno(f), mode);
        if (std::fclose(f) != 0 && ok) {
            err = errno;
            ok = false;
        }
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(std::strerror(err));
    }
    // Make the rename itself durable; a failure here does not undo the write.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Deletes temporaries left by writes of `path` that were cut off before their rename, and returns
// how many went. Do not call it during a write of the same path, since it would remove that
// write's temporary too.
int FileUtils::removeStaleTemporaries(const std::string& path) {
    const PathParts parts = splitPath(path);
    if (parts.base.empty()) return 0;
    const std::string prefix = "." + parts.base + ".tmp.";
    const size_t suffixLength = std::strlen(kTemporaryPattern);
    DIR* d = ::opendir(parts.dir.c_str());
    if (d == nullptr) return 0;
    // Names first, unlinking after: removing entries while reading a folder may skip some.
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Both the length and the prefix must fit. For "a.plist", ".a.plist.tmp.Ab12Cd" matches,
        // but ".a.plist.tmp.old" is too short and stays.
        if (name.size() == prefix.size() + suffixLength &&
            name.compare(0, prefix.size(), prefix) == 0)
            stale.push_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const auto& name : stale) {
        const std::string full = withSlash(parts.dir) + name;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link with a matching name is left alone.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

void FileUtils::setApplicationName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        ORB_LOGW(kTag, "'%s' cannot name a folder; the application name stays '%s'", name.c_str(),
                 appName_.c_str());
        return;
    }
    if (name == appName_) return;
    if (defaultHandedOut_)
        programmingError(kTag,
                         "the application is named '%s' after its files were read or written in "
                         "'%s'; name it before the first use of the writable folder",
                         name.c_str(), writable_.c_str());
    appName_ = name;
    if (!writableOverridden_) writable_.clear(); // the default follows the name
}

std::string FileUtils::defaultWritablePath(const std::string& appName) {
    return defaultFolderFor(appName);
}

const std::string& FileUtils::getWritablePath() const {
    if (writable_.empty()) {
        if (appName_.empty())
            programmingError(kTag, "the writable folder is asked for before the application "
                                   "named it (setApplicationName) or one was set");
        writable_ = defaultFolderFor(appName_);
    }
    if (!writableOverridden_) defaultHandedOut_ = true;
    struct stat st {};
    if (::stat(writable_.c_str(), &st) != 0 && !makeDirs(writable_)) {
        ORB_LOGW(kTag, "cannot create the writable folder '%s': %s", writable_.c_str(),
                 std::strerror(errno));
    }
    return writable_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
    writableOverridden_ = !writable_.empty();
    defaultHandedOut_ = false; // a deliberate move: what was handed out before is the caller's
    if (!writable_.empty()) getWritablePath();
}

// The name is looked up through the search paths, whereas writeValueMapToFile takes its path as
// given, so the same relative name can mean two different files.
ValueMap FileUtils::getValueMapFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    std::string text;
    if (full.empty() || !readWholeFile(full, text)) {
        ORB_LOGW(kTag, "no property list at '%s'; using an empty map", path.c_str());
        return {};
    }
    bool ok = false;
    ValueMap m = valueMapFromPlist(text, &ok);
    // A valid but empty dict also yields an empty map; `ok` is what separates it from a failed
    // parse.
    if (!ok) ORB_LOGW(kTag, "'%s' is not a valid property list; using an empty map", full.c_str());
    return m;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path,
                                    std::string* error) {
    return writeStringToFile(valueMapToPlist(map), path, error);
}

std::string FileUtils::valueMapToPlist(const ValueMap& map) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeDict(out, map, 0);
    out += "</plist>\n";
    return out;
}

std::string FileUtils::valueToPlist(const Value& value) {
    // A map takes the other route, which gives the same layout. Other types may stand at the root
    // here, but valueMapFromPlist refuses them, so read such text with valueFromPlist.
    if (value.getType() == Value::Type::Map) return valueMapToPlist(value.asValueMap());
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

Value FileUtils::valueFromPlist(const std::string& xml, bool* ok) {
    // Cleared first so that each early return below reports failure. A null Value can then be told
    // from a real result through `ok`.
    if (ok != nullptr) *ok = false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return {};
    const auto* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "plist") != 0) return {};
    const auto* top = root->FirstChildElement();
    // Exactly one element may stand inside the plist element; none or two fail.
    if (top == nullptr || top->NextSiblingElement() != nullptr) return {};
    Value v;
    if (!parseValue(top, v)) return {};
    if (ok != nullptr) *ok = true;
    return v;
}

// Follows the same steps as valueFromPlist but insists on a dict at the top, so it can fill the
// map directly through parseDict.
ValueMap FileUtils::valueMapFromPlist(const std::string& xml, bool* ok) {
    if (ok != nullptr) *ok = false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return {};
    const auto* root = doc.RootElement();
    if (root == nullptr || std::strcmp(root->Name(), "plist") != 0) return {};
    const auto* dict = root->FirstChildElement();
    if (dict == nullptr || std::strcmp(dict->Name(), "dict") != 0 ||
        dict->NextSiblingElement() != nullptr)
        return {};
    ValueMap m;
    // m may hold the entries read before the bad one; returning a fresh map drops them.
    if (!parseDict(dict, m)) return {};
    if (ok != nullptr) *ok = true;
    return m;
}

} // namespace orb
