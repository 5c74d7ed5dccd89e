// Test sound writers (see TestSounds.h). Tones, not silence, so an encoder cannot reduce
// them to nothing. The OGG goes through the asset generator's own encoder.
#include "TestSounds.h"

#include "sound/OggVorbis.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace orbtest {
namespace {

// Sets the tone's pitch, both sample counts and the WAV header together. The OGG writer does not
// pass it on, so a change must agree with the encoder's rate.
constexpr int kRate = 44100;

// unique_ptr skips its deleter when null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

float sample(long i, float amplitude = 0.1f) {
    return amplitude * std::sin(2.0f * 3.14159265f * 440.0f * i / kRate);
}

// Appends the low bytes of v, least significant first as RIFF requires, whatever the host's order:
// 44100 in 4 bytes gives 44 AC 00 00.
void put(std::vector<unsigned char>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 255));
}

} // namespace

bool writeTestWav(const std::string& path, double sec, float amplitude) {
    const auto n = static_cast<uint32_t>(sec * kRate);
    std::vector<unsigned char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // Counts the bytes after this field: 36 of remaining header plus two per sample.
    put(b, 36 + n * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(b, 16, 4);
    put(b, 1, 2); // PCM
    put(b, 1, 2); // mono
    put(b, kRate, 4);
    put(b, kRate * 2, 4);
    put(b, 2, 2);
    put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(b, n * 2, 4);
    // Amplitude must stay within 1 to fit int16_t; the unsigned cast keeps negative bit patterns,
    // so -1 is stored as FF FF.
    for (uint32_t i = 0; i < n; ++i)
        put(b, static_cast<uint16_t>(static_cast<int16_t>(sample(i, amplitude) * 32767.0f)), 2);
    File f(std::fopen(path.c_str(), "wb"));
    return f && std::fwrite(b.data(), 1, b.size(), f.get()) == b.size();
}

bool writeTestOgg(const std::string& path, double sec) {
    const auto n = static_cast<long>(sec * kRate);
    std::vector<float> samples(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = sample(i);
    assetgen::VorbisParams params;
    params.quality = 0.1f;
    const std::vector<unsigned char> bytes = assetgen::encodeVorbis(samples, params);
    // Returning before fopen leaves an existing file untouched when encoding yields nothing.
    if (bytes.empty()) return false;
    File f(std::fopen(path.c_str(), "wb"));
    return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

} // namespace orbtest
