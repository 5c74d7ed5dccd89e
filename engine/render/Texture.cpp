// Texture (CPU side: pixels, parameters, versions) and the TextureCache.
//
// No GL here: the GL backend reads the versions and uploads on bind. The cache resolves names
// through FileUtils so "images/x.png" and its full path share one entry.
#include "render/Texture.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "render/Image.h"

#include <algorithm>
#include <cstring>

namespace orb {

namespace {

// Pixel data enters through createWithPixels, which stores it premultiplied. Later changes to
// pixels, sampling or mipmaps raise pixelsVersion_ or paramsVersion_, and a backend compares these
// with the versions kept in backend_ to see what is out of date. The cache turns a path into a
// key, then finds the texture or decodes it. It hands out raw pointers, which stay valid only
// while the map or some other RefPtr holds the texture.
Texture::BackendReleaser gReleaser = nullptr;

bool isMipmapFilter(uint32_t f) {
    return f == texparam::kNearestMipmapNearest || f == texparam::kLinearMipmapNearest ||
           f == texparam::kNearestMipmapLinear || f == texparam::kLinearMipmapLinear;
}

void premultiply(uint8_t* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Rounded (x * a) / 255, exact for 0 and 255.
        for (int c = 0; c < 3; ++c) {
            // Adding 128 and folding the high byte back in divides by 255 with rounding, without a
            // division. For x = 200, a = 127: t = 25528, t >> 8 = 99, and 25627 >> 8 = 100, where
            // plain truncation of 99.6 would give 99.
            const unsigned t = p[c] * a + 128;
            p[c] = uint8_t((t + (t >> 8)) >> 8);
        }
    }
}

} // namespace

void Texture::setBackendReleaser(BackendReleaser fn) { gReleaser = fn; }

Texture::~Texture() {
    // A zero handle means no backend object exists, and the releaser is null while no backend has
    // one installed.
    if (backend_.handle != 0 && gReleaser) gReleaser(backend_);
}

RefPtr<Texture> Texture::createWithPixels(int w, int h, const uint8_t* rgba, bool premultiplied) {
    if (w <= 0 || h <= 0) return nullptr;
    RefPtr<Texture> t = makeRef<Texture>();
    t->width_ = w;
    t->height_ = h;
    const size_t n = size_t(w) * size_t(h);
    // Zero filling makes a null `rgba` yield a fully transparent image.
    t->pixels_.assign(n * 4, 0);
    if (rgba) std::memcpy(t->pixels_.data(), rgba, n * 4);
    if (!premultiplied) premultiply(t->pixels_.data(), n);
    return t;
}

RefPtr<Texture> Texture::createWithFile(const std::string& fullPath) {
    Image img;
    if (!img.loadFromFile(fullPath)) return nullptr;
    RefPtr<Texture> t = createWithPixels(img.width, img.height, img.rgba.data(), false);
    if (t) t->path_ = fullPath;
    return t;
}

void Texture::setTexParameters(const TexParams& p) {
    params_ = p;
    ++paramsVersion_;
}

void Texture::setAliasTexParameters() {
    TexParams p = params_;
    // Starts from the current filter, so kLinearMipmapLinear becomes kNearestMipmapNearest and
    // kLinear becomes kNearest; the wrap modes pass through unchanged.
    p.minFilter =
        isMipmapFilter(p.minFilter) ? texparam::kNearestMipmapNearest : texparam::kNearest;
    p.magFilter = texparam::kNearest;
    setTexParameters(p);
}

void Texture::setAntiAliasTexParameters() {
    TexParams p = params_;
    // Goes by the mipmap flag, not the current filter: called before generateMipmap it picks plain
    // kLinear, and generateMipmap does not change that choice.
    p.minFilter = mipmaps_ ? texparam::kLinearMipmapLinear : texparam::kLinear;
    p.magFilter = texparam::kLinear;
    setTexParameters(p);
}

void Texture::generateMipmap() {
    if (mipmaps_) return;
    mipmaps_ = true;
    // The chain is built at upload, so ask the backend for a fresh one.
    ++pixelsVersion_;
    ++paramsVersion_;
}

void Texture::updatePixels(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0) return;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // Clips to the texture. With width 100, x = -3 and w = 10, columns 0 to 6 are written from
    // source columns 3 to 9.
    const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        std::memcpy(pixels_.data() + (size_t(row) * size_t(width_) + size_t(x0)) * 4,
                    rgba + (size_t(row - y) * size_t(w) + size_t(x0 - x)) * 4, size_t(x1 - x0) * 4);
    }
    ++pixelsVersion_;
}

// --- cache -------------------------------------------------------------------------------

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

std::string TextureCache::resolve(const std::string& path) const {
    if (path.empty()) return path;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        ORB_LOGW("RENDER", "texture requested with an empty path");
        return nullptr;
    }
    const std::string key = resolve(path);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    // Counted before loading, so a failed attempt counts too.
    ++decodes_;
    RefPtr<Texture> t = Texture::createWithFile(key);
    if (!t) return nullptr;
    Texture* raw = t.get();
    textures_.emplace(key, std::move(t));
    return raw;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(resolve(path));
    // addTexture stores its key unresolved, so a generated texture may be found only under the
    // name as given.
    if (it == textures_.end()) it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // One texture may sit under several keys, so the scan goes on after a match.
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (textures_.erase(resolve(path)) == 0) textures_.erase(path);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

} // namespace orb
