// Scratch folders and whole-file reads and writes (see ScratchDir.h).
#include "support/ScratchDir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace orbtest {

fs::path scratchRoot() {
    const fs::path root(ORB_TEST_TMP);
    // The error-code form does not throw, so a root that cannot be made shows up in the caller's
    // first write or listing.
    std::error_code ec;
    fs::create_directories(root, ec);
    return root;
}

fs::path freshScratchDir(const std::string& area, const std::string& name) {
    const fs::path dir = scratchRoot() / area / name;
    std::error_code ec;
    // A test may have left a folder without write permission behind.
    if (fs::exists(dir, ec)) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing before the test pushes buffered bytes out, so a late write error counts too. A file
    // that never opened also gives false.
    return bool(out.flush());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // `increment(ec)` stands in for `++`, which would throw. An error ends the loop with the names
    // gathered so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace orbtest
