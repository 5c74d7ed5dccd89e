// Scratch folders and whole-file reads and writes. Every folder lives under the build tree's
// test-tmp/ (never the player's data or the system's temp folder), so a run leaves nothing
// elsewhere and a rerun starts clean. TestDir.h names a folder after the running test.
//
// Main thread only; errors are the caller's to check (a write that fails returns false).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orbtest {

namespace fs = std::filesystem;

// The build tree's scratch root (created on first call).
fs::path scratchRoot();
// An empty folder scratchRoot()/area/name: removed with its contents first, then made again.
fs::path freshScratchDir(const std::string& area, const std::string& name);
// Writes `bytes` to `path`, making its parent folders; false when the file cannot be written.
bool writeFile(const fs::path& path, const std::string& bytes);
// The whole file ("" when it cannot be read).
std::string readFile(const fs::path& path);
// Names of the entries of `dir`, sorted (empty when it cannot be listed).
std::vector<std::string> listDir(const fs::path& dir);

} // namespace orbtest
