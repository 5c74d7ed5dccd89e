// The sounds/ folder: renders every effect and music loop, sets its level, encodes it and
// checks the decoded result before writing it.
//
// Levels: each effect is mastered so that, played at the game's volume for it, it reaches the
// loudness of its table row; the music sits a little under the effects at its own volume.
// What a player hears is checked on the decoded file, since lossy coding can push peaks up:
// anything whose true peak (between samples too) comes near full scale is re-encoded quieter.
// Writes go through a temporary file and a rename, so a reader never sees half a file. Build time
// only, single-threaded.
#include "sound/Sound.h"

#include "sound/Dsp.h"
#include "sound/Effects.h"
#include "sound/Music.h"
#include "sound/OggVorbis.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace assetgen {
namespace fs = std::filesystem;
namespace {

// Mastering ceiling before encoding (-1 dBTP) and the most the decoded file's true peak may
// reach (-0.5 dBTP): a phone's converter and resampler see the wave between samples too.
constexpr float kCeiling = 0.891f;
constexpr float kMaxDecodedPeak = 0.944f;
// Loudness window for effects: short enough to measure a click, long enough for a blast.
constexpr float kEffectWindowSec = 0.2f;
// The music's whole-loop loudness, and the volume the game plays it at: several dB under the
// effects, so that explosions stand out of the kick and bass.
constexpr float kMusicHeardDb = -25.0f;
constexpr float kMusicVolume = 0.6f;
// Effects whose volume is tiny cannot be made louder than this without flattening them.
constexpr float kLoudestFileDb = -4.0f;

// FNV-1a of the name: a fixed, distinct Ogg serial per file.
uint32_t serialFor(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p)
        h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    return h;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool writeAtomically(const fs::path& path, const std::vector<unsigned char>& bytes) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

// Encodes, decodes to check the peak, re-encodes quieter if needed, writes. Prints one line.
// `windowSec` and `volumeDb` say how to measure the loudness heard in game (printed).
bool encodeAndWrite(const fs::path& dir, const char* file, std::vector<float> pcm, int channels,
                    float quality, float windowSec, float volumeDb,
                    std::chrono::steady_clock::time_point t0) {
    std::vector<unsigned char> bytes;
    DecodedAudio decoded;
    float decodedPeak = 0.0f;
    for (int attempt = 0; attempt < 4; ++attempt) {
        bytes = encodeVorbis(pcm, {channels, quality, serialFor(file), file});
        if (bytes.empty() || !decodeVorbis(bytes, decoded)) {
            std::printf("assetgen: sound: cannot encode %s\n", file);
            return false;
        }
        decodedPeak = dsp::truePeak(decoded.samples, channels);
        if (decodedPeak <= kMaxDecodedPeak) break;
        const float scale = 0.98f * kMaxDecodedPeak / decodedPeak;
        for (float& v : pcm)
            v *= scale;
    }
    if (decodedPeak > kMaxDecodedPeak) {
        std::printf("assetgen: sound: %s still peaks at %.3f after encoding\n", file, decodedPeak);
        return false;
    }
    if (!writeAtomically(dir / file, bytes)) {
        std::printf("assetgen: sound: cannot write %s\n", (dir / file).c_str());
        return false;
    }
    const float heardDb = dsp::loudnessDb(decoded.samples, channels, windowSec) + volumeDb;
    const double sec =
        static_cast<double>(decoded.samples.size() / static_cast<std::size_t>(channels)) /
        dsp::kRate;
    std::printf("assetgen: sound %-28s %6.2f s  %s  peak %5.1f dBTP  heard %5.1f dB  %4zu KB  "
                "[%.1f s]\n",
                file, sec, channels == 2 ? "stereo" : "mono  ", dsp::gainDb(decodedPeak), heardDb,
                bytes.size() / 1024, secondsSince(t0));
    std::fflush(stdout);
    return true;
}

} // namespace

bool generateSound(const fs::path& root) {
    const auto t0 = std::chrono::steady_clock::now();
    const fs::path dir = root / "sounds";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::printf("assetgen: sound: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    bool ok = true;
    for (const EffectDef& e : effectTable()) {
        dsp::Rng rng(e.seed);
        std::vector<float> pcm = e.render(rng);
        const float volumeDb = dsp::gainDb(e.playVolume);
        const float fileDb = std::min(e.heardDb - volumeDb, kLoudestFileDb);
        dsp::master(pcm, 1, fileDb, kEffectWindowSec, kCeiling);
        ok = encodeAndWrite(dir, e.file, std::move(pcm), 1, 0.4f, kEffectWindowSec, volumeDb, t0) &&
             ok;
    }
    for (const Song& s : songTable()) {
        std::vector<float> pcm = renderSong(s);
        const float volumeDb = dsp::gainDb(kMusicVolume);
        dsp::master(pcm, 2, kMusicHeardDb - volumeDb, 0.0f, kCeiling);
        ok = encodeAndWrite(dir, s.file, std::move(pcm), 2, 0.3f, 0.0f, volumeDb, t0) && ok;
    }
    std::printf("assetgen: sound: %zu files in %.1f s\n", effectTable().size() + songTable().size(),
                secondsSince(t0));
    return ok;
}

} // namespace assetgen
