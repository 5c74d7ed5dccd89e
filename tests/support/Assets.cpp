// The generated asset tree (see Assets.h).
#include "support/Assets.h"

#include "platform/FileUtils.h"

namespace orbtest {

// Roots each path at the compile-time ORB_TEST_ASSETS and points the shared FileUtils singleton
// there; a FileUtilsState has to be constructed before useGeneratedAssets, or it saves the already
// changed settings.
std::filesystem::path assetDir() { return std::filesystem::path(ORB_TEST_ASSETS); }

std::filesystem::path assetPath(const std::string& relative) { return assetDir() / relative; }

void useGeneratedAssets(const std::string& writableDir) {
    orb::FileUtils* files = orb::FileUtils::getInstance();
    files->setDefaultResourceRootPath(assetDir().string() + "/");
    // Empties the list first, so folders left by an earlier caller are not searched along with
    // these two.
    files->setSearchPaths({});
    files->addSearchPath("images");
    files->addSearchPath("db");
    if (!writableDir.empty()) files->setWritablePath(writableDir);
}

FileUtilsState::FileUtilsState() {
    const orb::FileUtils* files = orb::FileUtils::getInstance();
    root_ = files->getDefaultResourceRootPath();
    searchPaths_ = files->getSearchPaths();
}

FileUtilsState::~FileUtilsState() {
    orb::FileUtils* files = orb::FileUtils::getInstance();
    files->setDefaultResourceRootPath(root_);
    files->setSearchPaths(searchPaths_);
}

} // namespace orbtest
