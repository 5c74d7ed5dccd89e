// Texture: an RGBA8 image with premultiplied alpha, its sampling parameters and mipmap flag;
// TextureCache: the process's textures keyed by resolved path.
//
// Pixels are decoded (SDL2_image) and premultiplied on the CPU in every mode, so headless runs
// still know each texture's size; the GL backend uploads lazily on first use and again after
// `updatePixels`, and applies parameter / mipmap changes at its next bind. A texture's content
// size is its pixel size (the content scale only affects label rasterisation). Parameters are
// plain GL enum values. The cache holds a strong reference to every texture it returns; a path is
// decoded once and every later get returns the same object. Failures (missing or corrupt file)
// log one line and return null; they are not cached, so a later get retries. Main thread only.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orb {

// GL texture parameter values.
namespace texparam {
constexpr uint32_t kNearest = 0x2600;              // 9728
constexpr uint32_t kLinear = 0x2601;               // 9729
constexpr uint32_t kNearestMipmapNearest = 0x2700; // 9984
constexpr uint32_t kLinearMipmapNearest = 0x2701;  // 9985
constexpr uint32_t kNearestMipmapLinear = 0x2702;  // 9986
constexpr uint32_t kLinearMipmapLinear = 0x2703;   // 9987
constexpr uint32_t kRepeat = 0x2901;               // 10497
constexpr uint32_t kClampToEdge = 0x812F;          // 33071
constexpr uint32_t kMirroredRepeat = 0x8370;       // 33648
} // namespace texparam

struct TexParams {
    uint32_t minFilter = texparam::kLinear;
    uint32_t magFilter = texparam::kLinear;
    uint32_t wrapS = texparam::kClampToEdge;
    uint32_t wrapT = texparam::kClampToEdge;
    constexpr bool operator==(const TexParams&) const = default;
};

class Texture : public Ref {
public:
    // Copies `w`×`h` RGBA8 pixels (top row first); premultiplies them unless `premultiplied`.
    // Returns null for a non-positive size.
    static RefPtr<Texture> createWithPixels(int w, int h, const uint8_t* rgba,
                                            bool premultiplied = false);
    // Decodes the PNG (or any SDL2_image format) at `fullPath`; null and one log line on failure.
    static RefPtr<Texture> createWithFile(const std::string& fullPath);
    // Prefer the factories; public so makeRef can build it.
    Texture() = default;
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Pixel size as a Size.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // Always true: every texture is premultiplied at creation.
    bool hasPremultipliedAlpha() const { return true; }
    // The resolved path it was loaded from ("" for generated textures).
    const std::string& getPath() const { return path_; }

    void setTexParameters(const TexParams& p);
    const TexParams& getTexParameters() const { return params_; }
    // Nearest-neighbour sampling ("aliased"); keeps a mipmap minification mipmapped.
    void setAliasTexParameters();
    // Linear sampling (linear-mipmap-linear minification when mipmapped).
    void setAntiAliasTexParameters();
    // Asks for a mipmap chain (built at upload, rebuilt after pixel updates).
    void generateMipmap();
    bool hasMipmaps() const { return mipmaps_; }

    // Premultiplied RGBA8 pixels, top row first.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Replaces a rectangle of pixels (already premultiplied, top row first, `w`*4 bytes a row).
    void updatePixels(int x, int y, int w, int h, const uint8_t* rgba);

    // --- backend use only ------------------------------------------------------------------
    // Bumped by every pixel / parameter change so a backend knows to re-upload / re-apply.
    uint32_t getPixelsVersion() const { return pixelsVersion_; }
    uint32_t getParamsVersion() const { return paramsVersion_; }
    // A backend's handle for this texture (GL name) and the versions it last applied.
    struct BackendState {
        uint32_t handle = 0;
        uint32_t pixelsVersion = 0;
        uint32_t paramsVersion = 0;
        uint32_t generation = 0; // which backend instance made `handle` (0: none)
    };
    BackendState& backendState() const { return backend_; }
    // Called with the backend state when a texture that has a handle dies (the GL backend
    // installs it, and removes it when its context goes).
    // A plain function so it outlives every static texture holder at exit.
    using BackendReleaser = void (*)(const BackendState&);
    static void setBackendReleaser(BackendReleaser fn);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string path_;
    TexParams params_;
    bool mipmaps_ = false;
    uint32_t pixelsVersion_ = 1, paramsVersion_ = 1;
    mutable BackendState backend_;
};

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture for `path` (resolved through FileUtils' search paths; absolute paths as they
    // are), decoded on the first call only. Null and one log line when it cannot be loaded.
    Texture* addImage(const std::string& path);
    // The cached texture for `path` without loading; null when absent.
    Texture* getTextureForKey(const std::string& path) const;
    // Caches a generated texture under `key` (replacing any other). Returns `texture`.
    Texture* addTexture(const std::string& key, Texture* texture);
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // Files decoded so far (tests prove a path is loaded once).
    uint64_t getDecodeCount() const { return decodes_; }
    // The key `path` is cached under (its resolved full path, or `path` when unresolved).
    std::string resolve(const std::string& path) const;

private:
    TextureCache() = default;
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    uint64_t decodes_ = 0;
};

} // namespace orb
