// Tests of Kiv::Textures against the engine's texture cache, on a scratch image tree: every
// registry row loads from its path, a number always hands out the same texture, a second
// preload decodes nothing new, a missing image and an unknown number yield no texture.
#include "data/Textures.h"

#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ID = Kiv::Textures::ID;

// Every row of the registry; the one marked missing gets no file on disk.
struct Row {
    int id;
    const char* path;
};
constexpr Row kRows[] = {
    {0, "abilities/aim.png"},
    {1, "abilities/uly.png"},
    {2, "abilities/popcorn.png"},
    {3, "abilities/explosion.png"},
    {4, "abilities/drel.png"},
    {5, "abilities/laser_1.png"},
    {6, "abilities/laser_2.png"},
    {7, "abilities/laser_3.png"},
    {8, "circle.png"},
    {9, "egg.png"},
    {10, "bullet.png"},
    {11, "ms_1.png"},
    {12, "ds/logo_name_game.png"},
    {13, "ds/logo_main_new.png"},
    {14, "ds/btn_play.png"},
    {15, "ds/btn_ach.png"},
    {16, "ds/btn_crown.png"},
    {17, "ds/btn_share.png"},
    {18, "ds/btn_sound_on.png"},
    {19, "ds/btn_sound_off.png"},
    {21, "ds/btn_repeat.png"},
    {22, "sp/star.png"},
    {23, "sp/slow.png"},
    {24, "sp/heart.png"},
    {25, "ps_line.png"},
    {26, "ps_sq.png"},
    {27, "ps_triangle_32.png"},
    {28, "skull.png"},
    {29, "ps_star.png"},
};
constexpr int kMissing = 28;

class TexturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        orb::FileUtils* files = orb::FileUtils::getInstance();
        oldRoot_ = files->getDefaultResourceRootPath();
        oldPaths_ = files->getSearchPaths();
        const std::filesystem::path root =
            std::filesystem::path(ORB_TEST_TMP) / "data" / "textures";
        std::filesystem::remove_all(root);
        // Width = id + 1, so each texture proves it came from its own file.
        for (const Row& r : kRows) {
            if (r.id == kMissing) continue;
            const auto file = root / "images" / r.path;
            std::filesystem::create_directories(file.parent_path());
            const int w = r.id + 1, h = 2;
            const std::vector<uint8_t> pixels(size_t(w * h * 4), 200);
            ASSERT_TRUE(orb::savePNG(file.string(), w, h, pixels.data()));
        }
        files->setDefaultResourceRootPath(root.string() + "/");
        files->setSearchPaths({"images", "db"});
        Kiv::Textures::initAndPreload();
    }
    static void TearDownTestSuite() {
        orb::FileUtils::getInstance()->setDefaultResourceRootPath(oldRoot_);
        orb::FileUtils::getInstance()->setSearchPaths(oldPaths_);
    }

    static std::string oldRoot_;
    static std::vector<std::string> oldPaths_;
};

std::string TexturesTest::oldRoot_;
std::vector<std::string> TexturesTest::oldPaths_;

TEST_F(TexturesTest, EveryRowLoadsFromItsPath) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.path);
        orb::Texture* t = Kiv::Textures::get(static_cast<ID>(r.id));
        EXPECT_EQ(Kiv::Textures::getInstance()->pathOf(static_cast<ID>(r.id)), r.path);
        if (r.id == kMissing) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), r.id + 1);
    }
}

TEST_F(TexturesTest, SameNumberSameTexture) {
    orb::Texture* first = Kiv::Textures::get(ID::Ms1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Kiv::Textures::get(ID::Ms1), first);
    EXPECT_EQ(Kiv::Textures::get(static_cast<ID>(11)), first);
}

TEST_F(TexturesTest, SecondPreloadAddsAndDecodesNothing) {
    const auto before = Kiv::Textures::getInstance()->entries();
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    const uint64_t decodes = cache->getDecodeCount();
    orb::Texture* ms = Kiv::Textures::get(ID::Ms1);
    Kiv::Textures::initAndPreload();
    EXPECT_EQ(Kiv::Textures::getInstance()->entries(), before);
    // Only the missing image is tried again (the cache does not remember failures).
    EXPECT_EQ(cache->getDecodeCount(), decodes + 1);
    EXPECT_EQ(Kiv::Textures::get(ID::Ms1), ms);
}

TEST_F(TexturesTest, ExistingEntryIsNotReplaced) {
    Kiv::Textures::getInstance()->pushTextureInMap(ID::Egg, "other.png");
    EXPECT_EQ(Kiv::Textures::getInstance()->pathOf(ID::Egg), "egg.png");
}

TEST_F(TexturesTest, UnknownNumberIsEnteredEmptyAndYieldsNothing) {
    const ID unused = static_cast<ID>(20);
    EXPECT_EQ(Kiv::Textures::get(unused), nullptr);
    ASSERT_EQ(Kiv::Textures::getInstance()->entries().count(unused), 1u);
    EXPECT_EQ(Kiv::Textures::getInstance()->pathOf(unused), "");
}

} // namespace
