// Image: PNG decode / encode through SDL2_image, converted to straight RGBA8 (top row first).
//
// SDL is used only as a codec here (no video subsystem). Errors log one line under "RENDER".
#include "render/Image.h"

#include "base/Log.h"
#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace orb {

namespace {

// Pixels pass between SDL surfaces and tightly packed RGBA8 rows here. Both loaders hand their
// decoded surface to fromSurface, which takes ownership of it, accepts null as a failed decode,
// and fills the image only once conversion has succeeded. Both save paths end in the free savePNG,
// with the framebuffer one first reading the pixels back and making them opaque.
bool fromSurface(SDL_Surface* src, Image& out) {
    if (!src) return false;
    // RGBA32 names a byte order, not a packed integer layout, so the bytes in memory are R, G, B,
    // A on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the result is checked, so a failed conversion does not leak the source.
    SDL_FreeSurface(src);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    SDL_LockSurface(rgba);
    const auto* p = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because a surface's pitch may include padding: the rows are pitch bytes
    // apart in the source but exactly width * 4 apart in the output.
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(out.rgba.data() + size_t(y) * size_t(out.width) * 4,
                    p + size_t(y) * rgba->pitch, size_t(out.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out.width > 0 && out.height > 0;
}

} // namespace

bool Image::loadFromFile(const std::string& path) {
    if (!fromSurface(IMG_Load(path.c_str()), *this)) {
        ORB_LOGW("RENDER", "cannot decode image '%s': %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool Image::loadFromMemory(const uint8_t* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    // The 1 makes IMG_Load_RW close the stream, whether or not decoding succeeds, so it must not
    // be closed again here.
    return fromSurface(IMG_Load_RW(rw, 1), *this);
}

bool Image::savePNG(const std::string& path) const {
    return orb::savePNG(path, width, height, rgba.data());
}

bool savePNG(const std::string& path, int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return false;
    // The surface borrows the caller's pixels without copying them, so they must outlive it, and
    // freeing it leaves them alone. The const_cast only satisfies SDL's signature, as saving just
    // reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) ORB_LOGW("RENDER", "cannot write PNG '%s': %s", path.c_str(), IMG_GetError());
    return ok;
}

bool saveFramebufferPNG(Renderer& renderer, const std::string& path) {
    const Size fb = renderer.getProjection().framebuffer;
    const int w = int(fb.width), h = int(fb.height);
    std::vector<uint8_t> px;
    if (!renderer.readPixels(0, 0, w, h, px)) {
        ORB_LOGW("RENDER", "cannot read the framebuffer back for '%s'", path.c_str());
        return false;
    }
    // The display ignores destination alpha; a screenshot should too.
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = 255;
    return savePNG(path, w, h, px.data());
}

} // namespace orb
