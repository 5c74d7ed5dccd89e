// Texture loading and the cache: one object per resolved path, decoded once, premultiplied,
// corrupt or missing files give null without crashing; sprites from the cache.
#include "support/GLFixture.h"

#include "platform/FileUtils.h"
#include "render/Image.h"
#include "render/Sprite.h"

#include <fstream>

using namespace orb;
using namespace orbtest;

namespace {

// Checks that file textures are shared by path, that bad input gives null, and that pixels are
// stored premultiplied. The tests write small single-colour PNGs into the temporary directory,
// then load them through the shared TextureCache, through Sprite, or directly as a Texture. The
// cache and FileUtils are singletons that outlive a test, so decode counts are compared as
// differences, stale entries are dropped and search paths are put back. A failed save is reported
// as a test failure, yet the path is still returned.
std::string writeImage(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                       uint8_t a) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    const std::string path = tmpDir() + "/" + name;
    EXPECT_TRUE(savePNG(path, w, h, px.data()));
    return path;
}

TEST(TextureCache, SamePathSameObjectDecodedOnce) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string path = writeImage("identity.png", 6, 3, 10, 20, 30, 255);
    const uint64_t decodes = cache->getDecodeCount();
    Texture* first = cache->addImage(path);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cache->addImage(path), first);
    EXPECT_EQ(cache->getDecodeCount(), decodes + 1);
    EXPECT_EQ(cache->getTextureForKey(path), first);
    EXPECT_EQ(first->getPixelsWide(), 6);
    EXPECT_EQ(first->getPixelsHigh(), 3);
    EXPECT_EQ(first->getContentSize(), Size(6, 3));
    EXPECT_EQ(first->getPath(), path);
    // Two sprites of one file share the texture.
    RefPtr<Sprite> a = Sprite::create(path), b = Sprite::create(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getContentSize(), Size(6, 3));
    // Without this removal a repeated run would find the path still cached, and the decode count
    // would not rise by one.
    cache->removeTexture(first);
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
}

TEST(TextureCache, RelativeNameAndFullPathShareAnEntry) {
    const std::string full = writeImage("searched.png", 2, 2, 1, 2, 3, 255);
    FileUtils* fu = FileUtils::getInstance();
    const std::vector<std::string> savedPaths = fu->getSearchPaths();
    fu->addSearchPath(tmpDir());
    Texture* byName = TextureCache::getInstance()->addImage("searched.png");
    Texture* byPath = TextureCache::getInstance()->addImage(full);
    // Restored before the ASSERT below, which leaves the function on failure and would otherwise
    // leave the extra search path in place for later tests.
    fu->setSearchPaths(savedPaths);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byPath);
}

TEST(TextureCache, BadFilesGiveNullAndAreRetried) {
    const std::string garbage = tmpDir() + "/garbage.png";
    {
        std::ofstream f(garbage, std::ios::binary);
        // The text opens with the PNG signature, so a check of the signature alone would accept
        // it. Binary mode keeps the line-ending bytes unchanged, and the enclosing block closes
        // the file before it is loaded.
        f << "\x89PNG\r\n\x1a\n this is not really a png";
    }
    const std::string empty = tmpDir() + "/empty.png";
    { std::ofstream f(empty, std::ios::binary); }
    TextureCache* cache = TextureCache::getInstance();
    cache->removeTextureForKey(garbage); // loaded by an earlier repetition
    for (const std::string& p : {garbage, empty, tmpDir() + "/missing.png", std::string()}) {
        EXPECT_EQ(cache->addImage(p), nullptr) << p;
        EXPECT_EQ(Sprite::create(p), nullptr) << p;
    }
    // A failed path is not cached: once the file becomes valid it loads.
    const uint64_t decodes = cache->getDecodeCount();
    EXPECT_EQ(cache->addImage(garbage), nullptr);
    // A rise of one shows that the load was tried again and that failed attempts are counted too.
    EXPECT_EQ(cache->getDecodeCount(), decodes + 1);
    writeImage("garbage.png", 1, 1, 0, 0, 0, 255);
    EXPECT_NE(cache->addImage(garbage), nullptr);
}

TEST(Texture, PremultipliedAtLoad) {
    const std::string path = writeImage("half.png", 1, 1, 255, 100, 0, 128);
    RefPtr<Texture> t = Texture::createWithFile(path);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    const std::vector<uint8_t>& px = t->getPixels();
    // Each colour is scaled by 128/255: 255 gives 128, 100 gives 50.2 and is stored as 50, and 0
    // stays 0. Alpha itself is unchanged.
    EXPECT_EQ(px[0], 128);
    EXPECT_EQ(px[1], 50);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 128);
}

TEST(Texture, ParametersAndMipmapsAreRecorded) {
    RefPtr<Texture> t = solidTexture(3, 5, 1, 1, 1);
    EXPECT_FALSE(t->hasMipmaps());
    t->generateMipmap();
    EXPECT_TRUE(t->hasMipmaps());
    t->setTexParameters({9987, 9729, 33071, 33071});
    EXPECT_EQ(t->getTexParameters(), (TexParams{9987, 9729, 33071, 33071}));
    t->setAliasTexParameters();
    EXPECT_EQ(t->getTexParameters().magFilter, texparam::kNearest);
    // The texture already has mipmaps here, so a mipmap variant is expected for minifying, unlike
    // for magnifying.
    EXPECT_EQ(t->getTexParameters().minFilter, texparam::kNearestMipmapNearest);
    const uint32_t v = t->getParamsVersion();
    t->setAntiAliasTexParameters();
    EXPECT_GT(t->getParamsVersion(), v);
    EXPECT_EQ(t->getTexParameters().minFilter, texparam::kLinearMipmapLinear);
    EXPECT_EQ(Texture::createWithPixels(0, 4, nullptr), nullptr);
}

} // namespace
