// OGG Vorbis in memory: encode interleaved float samples to file bytes, decode them back.
//
// The encoder is deterministic for the same input: the caller fixes the stream serial, and
// nothing time- or host-dependent goes into the headers (one TITLE comment only). The decoder
// is used to check what a player will hear (peak after lossy coding, exact length). 44.1 kHz
// only; no streaming, no files: the caller writes the bytes. Single-threaded, build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct VorbisParams {
    int channels = 1;
    float quality = 0.4f; // libvorbis VBR quality, -0.1 .. 1.0
    uint32_t serial = 1;  // Ogg logical stream serial number
    std::string title;
};

// Encodes `frames` frames of interleaved samples in [-1, 1]. Returns empty bytes on failure.
std::vector<unsigned char> encodeVorbis(const std::vector<float>& interleaved,
                                        const VorbisParams& params);

struct DecodedAudio {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // interleaved
};

// Decodes OGG Vorbis bytes. Returns false on a malformed stream.
bool decodeVorbis(const std::vector<unsigned char>& bytes, DecodedAudio& out);

} // namespace assetgen
