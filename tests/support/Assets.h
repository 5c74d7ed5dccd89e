// The generated asset tree as tests and benchmarks use it: where it is, a check that a file the
// game names was generated (a missing one is a broken generator and must fail, not skip), and
// the engine's file settings pointed at it the way the intro does ("images", "db").
//
// FileUtilsState saves and restores the singleton's root and search paths, so one test's paths
// never leak into the next (the writable folder is each fixture's to set). Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orbtest {

// The generated asset tree of this build.
std::filesystem::path assetDir();
// assetDir()/relative.
std::filesystem::path assetPath(const std::string& relative);
// Points FileUtils at the generated tree: its root, then the search paths "images" and "db";
// the writable folder becomes `writableDir` when it is not empty.
void useGeneratedAssets(const std::string& writableDir = "");

// Keeps the FileUtils settings of its construction and puts them back when destroyed.
class FileUtilsState {
public:
    FileUtilsState();
    ~FileUtilsState();
    FileUtilsState(const FileUtilsState&) = delete;
    FileUtilsState& operator=(const FileUtilsState&) = delete;

private:
    std::string root_;
    std::vector<std::string> searchPaths_;
};

} // namespace orbtest
