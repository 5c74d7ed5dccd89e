// Tests of Kiv::Textures against the generated asset tree and the engine's texture cache: every
// registry entry names an image the generator wrote and loads from exactly that file, a number
// always hands out the same texture, a second preload decodes nothing new, an image that has
// gone missing and an unknown number yield no texture.
#include "data/Textures.h"

#include "support/Assets.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using ID = Kiv::Textures::ID;

class TexturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        state_ = std::make_unique<orbtest::FileUtilsState>();
        orbtest::useGeneratedAssets();
        Kiv::Textures::initAndPreload();
    }
    static void TearDownTestSuite() { state_.reset(); }

    static std::unique_ptr<orbtest::FileUtilsState> state_;
};

std::unique_ptr<orbtest::FileUtilsState> TexturesTest::state_;

TEST_F(TexturesTest, EveryEntryIsAGeneratedImageAndLoadsFromIt) {
    const auto& entries = Kiv::Textures::getInstance()->entries();
    ASSERT_FALSE(entries.empty());
    for (const auto& [id, path] : entries) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty()) << "registry number " << int(id) << " has no file";
        const fs::path file = orbtest::assetPath("images/" + path);
        ASSERT_TRUE(fs::is_regular_file(file)) << "the generator wrote no " << file;
        orb::Texture* t = Kiv::Textures::get(id);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(fs::equivalent(t->getPath(), file)) << t->getPath();
        orb::Image image;
        ASSERT_TRUE(image.loadFromFile(file.string()));
        EXPECT_EQ(t->getPixelsWide(), image.width);
        EXPECT_EQ(t->getPixelsHigh(), image.height);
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
    EXPECT_EQ(cache->getDecodeCount(), decodes);
    EXPECT_EQ(Kiv::Textures::get(ID::Ms1), ms);
}

// The generated tree with one image taken away: that number alone gets no texture, with one log
// line, and everything else still loads.
TEST_F(TexturesTest, AMissingImageYieldsNoTextureAndOneLine) {
    const fs::path root = orbtest::freshScratchDir("data", "textures");
    fs::copy(orbtest::assetPath("images"), root / "images", fs::copy_options::recursive);
    const std::string gone = Kiv::Textures::getInstance()->pathOf(ID::Skull);
    ASSERT_TRUE(fs::remove(root / "images" / gone));
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    cache->removeAllTextures();
    orb::FileUtils::getInstance()->setDefaultResourceRootPath(root.string() + "/");
    {
        orbtest::LogCapture log;
        Kiv::Textures::getInstance()->preload();
        EXPECT_EQ(log.lines.size(), 1u) << log.dump();
        EXPECT_EQ(log.count(gone), 1u) << log.dump();
    }
    EXPECT_EQ(Kiv::Textures::get(ID::Skull), nullptr);
    EXPECT_NE(Kiv::Textures::get(ID::Star), nullptr);
    EXPECT_NE(Kiv::Textures::get(ID::PsStar), nullptr);

    cache->removeAllTextures();
    orbtest::useGeneratedAssets();
    Kiv::Textures::getInstance()->preload();
    EXPECT_NE(Kiv::Textures::get(ID::Skull), nullptr);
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
