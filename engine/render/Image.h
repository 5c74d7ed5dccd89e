// Image: PNG (and other SDL2_image formats) in, PNG out, as straight RGBA8 pixels.
//
// Decoding converts any pixel format to RGBA8, top row first, alpha NOT premultiplied (Texture
// premultiplies). Saving writes RGBA8 as PNG. Failures log one line under "RENDER" and return
// false; nothing throws. Needs no video subsystem. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orb {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, top row first

    // Decodes `path`; false (and one log line) when missing or corrupt.
    bool loadFromFile(const std::string& path);
    // Decodes an in-memory file; false when corrupt.
    bool loadFromMemory(const uint8_t* data, size_t size);
    // Writes this image as PNG; false on failure.
    bool savePNG(const std::string& path) const;
};

// Writes `w`×`h` RGBA8 pixels (top row first) as PNG; false on failure.
bool savePNG(const std::string& path, int w, int h, const uint8_t* rgba);

class Renderer;
// Reads the whole framebuffer of `renderer` back and writes it as an opaque PNG; false in
// headless mode or on failure.
bool saveFramebufferPNG(Renderer& renderer, const std::string& path);

} // namespace orb
