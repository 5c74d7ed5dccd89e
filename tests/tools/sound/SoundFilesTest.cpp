// The sounds/ folder of the generated asset tree, read back through libvorbisfile as a player
// would: every file the game names is there, decodes at 44.1 kHz with a plausible length, never
// exceeds full scale, carries no DC, starts and ends without a click; effects sound different
// from each other, sit at comparable loudness once played at the game's volumes and are not
// harsh; music loops have no jump at the seam, real stereo width and a breather. A second
// generation into a scratch folder must give the same bytes.
#include "sound/Dsp.h"
#include "sound/OggVorbis.h"
#include "sound/Sound.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path kSounds = fs::path(ORB_TEST_ASSETS) / "sounds";

struct Audio {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // interleaved
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
    // One channel, or the mean of both.
    std::vector<float> mono() const {
        std::vector<float> m(frames());
        for (std::size_t i = 0; i < m.size(); ++i) {
            float s = 0.0f;
            for (int c = 0; c < channels; ++c)
                s += samples[i * channels + c];
            m[i] = s / static_cast<float>(channels);
        }
        return m;
    }
};

// Decodes the file with the generator's own decoder (libvorbisfile underneath, as a player).
bool decodeFile(const fs::path& path, Audio& out) {
    const std::string bytes = orbtest::readFile(path);
    if (bytes.empty()) return false;
    assetgen::DecodedAudio decoded;
    if (!assetgen::decodeVorbis(std::vector<unsigned char>(bytes.begin(), bytes.end()), decoded))
        return false;
    out.channels = decoded.channels;
    out.rate = decoded.rate;
    out.samples = std::move(decoded.samples);
    return true;
}

// What the game plays: every file, its volume, and the length it should have; the three
// music loops last.
struct Expect {
    const char* file;
    float volume;
    int channels;
    double minSec, maxSec;
    bool music;
};

const Expect kFiles[] = {
    {"boom.ogg", 0.5f, 1, 0.6, 2.0, false},
    {"boom_2.ogg", 0.5f, 1, 0.6, 2.0, false},
    {"click.ogg", 1.0f, 1, 0.01, 0.15, false},
    {"aim.ogg", 0.8f, 1, 0.1, 0.8, false},
    {"rocket.ogg", 0.8f, 1, 0.4, 1.5, false},
    {"star.ogg", 0.78f, 1, 0.3, 1.2, false},
    {"slow_start.ogg", 1.0f, 1, 0.4, 1.5, false},
    {"slow_end.ogg", 1.0f, 1, 0.4, 1.5, false},
    {"port.ogg", 0.5f, 1, 0.2, 1.0, false},
    {"next_level.ogg", 1.0f, 1, 0.8, 2.5, false},
    {"meow.ogg", 1.0f, 1, 0.3, 1.2, false},
    {"boom_ship.ogg", 0.7f, 1, 1.2, 3.5, false},
    {"big_cat.ogg", 0.15f, 1, 0.15, 0.8, false},
    {"POL-savage-match-short.ogg", 0.6f, 2, 25.0, 35.0, true},
    {"POL-savage-match-long.ogg", 0.6f, 2, 80.0, 100.0, true},
    {"POL-space-bugs-long.ogg", 0.6f, 2, 80.0, 100.0, true},
};

// Decodes each file once for the whole binary.
const Audio& audioOf(const std::string& file) {
    static std::map<std::string, Audio> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        Audio a;
        if (!decodeFile(kSounds / file, a)) a = Audio{};
        it = cache.emplace(file, std::move(a)).first;
    }
    return it->second;
}

float rms(const std::vector<float>& x, std::size_t from, std::size_t n) {
    double s = 0.0;
    for (std::size_t i = from; i < from + n; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(n)));
}

// Loudness as played: the file's loudest 200 ms (the whole loop for music) at its volume.
float heardDb(const Expect& e) {
    const Audio& a = audioOf(e.file);
    return assetgen::dsp::loudnessDb(a.samples, a.channels, e.music ? 0.0f : 0.2f) +
           assetgen::dsp::gainDb(e.volume);
}

// Energy of `x` between `loHz` and `hiHz` against its whole energy, in dB, from one FFT of the
// zero-padded clip.
double bandShareDb(const std::vector<float>& x, double loHz, double hiHz) {
    std::size_t n = 1;
    while (n < x.size())
        n <<= 1;
    std::vector<std::complex<double>> f(n);
    for (std::size_t i = 0; i < x.size(); ++i)
        f[i] = x[i];
    for (std::size_t i = 1, j = 0; i < n; ++i) { // bit-reversal permutation
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(f[i], f[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * 3.14159265358979323846 / len);
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = f[i + k], v = f[i + k + len / 2] * wk;
                f[i + k] = u + v;
                f[i + k + len / 2] = u - v;
            }
        }
    }
    double band = 0.0, all = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        const double hz = static_cast<double>(k) * 44100.0 / static_cast<double>(n);
        const double p = std::norm(f[k]);
        all += p;
        if (hz >= loHz && hz < hiHz) band += p;
    }
    return 10.0 * std::log10(std::max(band, 1e-30) / std::max(all, 1e-30));
}

std::string testName(const ::testing::TestParamInfo<Expect>& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.size() - 4);
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

class SoundFile : public ::testing::TestWithParam<Expect> {};

TEST_P(SoundFile, DecodesWithinLengthAndFullScale) {
    const Expect& e = GetParam();
    ASSERT_TRUE(fs::is_regular_file(kSounds / e.file)) << e.file;
    const Audio& a = audioOf(e.file);
    ASSERT_GT(a.frames(), 0u) << e.file << " does not decode";
    EXPECT_EQ(a.rate, 44100);
    EXPECT_EQ(a.channels, e.channels);
    EXPECT_GE(a.seconds(), e.minSec) << e.file;
    EXPECT_LE(a.seconds(), e.maxSec) << e.file;
    // Between samples too: a phone's converter reconstructs the wave, not the samples.
    const float p = assetgen::dsp::truePeak(a.samples, a.channels);
    EXPECT_LE(p, 1.0f) << e.file << " clips";
    EXPECT_GT(p, 0.1f) << e.file << " is nearly silent";
}

TEST_P(SoundFile, CarriesNoDcOffset) {
    const Expect& e = GetParam();
    const Audio& a = audioOf(e.file);
    ASSERT_GT(a.frames(), 0u);
    for (int c = 0; c < a.channels; ++c) {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.frames(); ++i)
            sum += a.samples[i * a.channels + c];
        EXPECT_LT(std::fabs(sum / static_cast<double>(a.frames())), 0.005)
            << e.file << " channel " << c;
    }
}

TEST_P(SoundFile, HeardLevelIsComparable) {
    const Expect& e = GetParam();
    const Audio& a = audioOf(e.file);
    ASSERT_GT(a.frames(), 0u);
    const float heard = heardDb(e);
    // The cat's slap plays at 0.15: even a dense, full-scale file stays near the low end.
    EXPECT_GT(heard, -26.0f) << e.file << " is drowned by the rest";
    EXPECT_LT(heard, -13.0f) << e.file << " drowns the rest";
}

INSTANTIATE_TEST_SUITE_P(All, SoundFile, ::testing::ValuesIn(kFiles), testName);

class Effect : public ::testing::TestWithParam<Expect> {};

TEST_P(Effect, StartsAndEndsOnSilence) {
    const Expect& e = GetParam();
    const Audio& a = audioOf(e.file);
    ASSERT_GT(a.frames(), 100u);
    EXPECT_LT(std::fabs(a.samples.front()), 0.05f) << e.file << " starts with a click";
    const std::size_t tail = 64;
    EXPECT_LT(rms(a.samples, a.frames() - tail, tail), 0.01f) << e.file << " is cut off";
}

INSTANTIATE_TEST_SUITE_P(All, Effect, ::testing::ValuesIn(std::begin(kFiles), std::end(kFiles) - 3),
                         testName);

class MusicLoop : public ::testing::TestWithParam<Expect> {};

TEST_P(MusicLoop, SeamHasNoJump) {
    const Expect& e = GetParam();
    const Audio& a = audioOf(e.file);
    const std::size_t n = a.frames();
    ASSERT_GT(n, 44100u);
    for (int c = 0; c < a.channels; ++c) {
        auto at = [&](std::size_t i) { return a.samples[i * a.channels + c]; };
        // The step across the seam must look like the steps either side of it.
        float local = 0.0f;
        for (std::size_t i = 0; i < 32; ++i) {
            local = std::max(local, std::fabs(at(n - 1 - i) - at(n - 2 - i)));
            local = std::max(local, std::fabs(at(i + 1) - at(i)));
        }
        const float seam = std::fabs(at(0) - at(n - 1));
        EXPECT_LE(seam, 2.0f * local + 0.01f) << e.file << " channel " << c;
    }
    // Nor a change of level more abrupt than the music makes anywhere else: compare the 50 ms
    // either side of the seam with every other pair of neighbouring 50 ms windows.
    const std::vector<float> m = a.mono();
    const std::size_t w = 2205;
    auto ratio = [](float x, float y) { return std::max(x, y) / std::max(std::min(x, y), 1e-6f); };
    float worst = 1.0f;
    for (std::size_t i = w; i + w <= n; i += w)
        worst = std::max(worst, ratio(rms(m, i - w, w), rms(m, i, w)));
    EXPECT_LE(ratio(rms(m, n - w, w), rms(m, 0, w)), worst) << e.file;
}

TEST_P(MusicLoop, IsWideStereo) {
    const Expect& e = GetParam();
    const Audio& a = audioOf(e.file);
    ASSERT_EQ(a.channels, 2);
    double mid = 0.0, side = 0.0;
    for (std::size_t i = 0; i < a.frames(); ++i) {
        const double l = a.samples[2 * i], r = a.samples[2 * i + 1];
        mid += (l + r) * (l + r);
        side += (l - r) * (l - r);
    }
    const double sideUnderMidDb = 10.0 * std::log10(mid / std::max(side, 1e-30));
    EXPECT_LE(sideUnderMidDb, 14.0) << e.file << " is nearly mono";
}

INSTANTIATE_TEST_SUITE_P(All, MusicLoop,
                         ::testing::ValuesIn(std::end(kFiles) - 3, std::end(kFiles)), testName);

// Energy in log-spaced bands over the first and second halves of a clip, normalised to sum 1:
// a crude spectrogram that tells a glide down from a glide up.
std::vector<double> fingerprint(const std::vector<float>& x) {
    std::vector<double> f;
    const std::size_t half = x.size() / 2;
    for (int part = 0; part < 2; ++part) {
        const std::size_t from = part * half;
        for (int b = 0; b < 12; ++b) {
            const double hz = 60.0 * std::pow(2.0, b * 0.65);
            const double w = 2.0 * 3.14159265358979 * hz / 44100.0, k = 2.0 * std::cos(w);
            double s1 = 0.0, s2 = 0.0; // Goertzel
            for (std::size_t i = from; i < from + half; ++i) {
                const double s0 = x[i] + k * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            f.push_back(std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)));
        }
    }
    double sum = 0.0;
    for (double v : f)
        sum += v;
    for (double& v : f)
        v /= std::max(sum, 1e-12);
    return f;
}

TEST(SoundEffects, AreDistinct) {
    struct Print {
        std::string file;
        double sec;
        std::vector<double> bands;
    };
    std::vector<Print> prints;
    for (const Expect& e : kFiles) {
        if (e.music) continue;
        const Audio& a = audioOf(e.file);
        ASSERT_GT(a.frames(), 0u) << e.file;
        prints.push_back({e.file, a.seconds(), fingerprint(a.mono())});
    }
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            double d = 0.0;
            for (std::size_t k = 0; k < prints[i].bands.size(); ++k)
                d += std::fabs(prints[i].bands[k] - prints[j].bands[k]);
            const double lenRatio =
                std::max(prints[i].sec, prints[j].sec) / std::min(prints[i].sec, prints[j].sec);
            EXPECT_TRUE(d > 0.3 || lenRatio > 1.2)
                << prints[i].file << " and " << prints[j].file << " sound alike (distance " << d
                << ", length ratio " << lenRatio << ")";
        }
}

TEST(SoundEffects, ChimesAreNotHarsh) {
    // Pickups and portals play again and again: their top octave stays well under the rest.
    for (const char* file : {"star.ogg", "port.ogg"}) {
        const Audio& a = audioOf(file);
        ASSERT_GT(a.frames(), 0u) << file;
        EXPECT_LE(bandShareDb(a.samples, 8000.0, 22050.0), -12.0) << file;
    }
}

TEST(SoundEffects, PawSlapIsHeardWithTheRestOnAPhone) {
    std::vector<float> others;
    const Expect* slap = nullptr;
    for (const Expect& e : kFiles) {
        if (e.music) continue;
        if (std::string(e.file) == "big_cat.ogg")
            slap = &e;
        else
            others.push_back(heardDb(e));
    }
    ASSERT_NE(slap, nullptr);
    std::sort(others.begin(), others.end());
    const std::size_t n = others.size();
    const float median = n % 2 ? others[n / 2] : 0.5f * (others[n / 2 - 1] + others[n / 2]);
    // Played at 0.15, it must still be heard within 3 dB of the other effects...
    EXPECT_NEAR(heardDb(*slap), median, 3.0f);
    // ... and a phone speaker, which plays little under 300 Hz, must not lose it.
    const Audio& a = audioOf(slap->file);
    EXPECT_GE(bandShareDb(a.samples, 300.0, 22050.0), -4.0);
}

TEST(SoundEffects, ShipDestructionIsTheHeaviestBlast) {
    const Audio& ship = audioOf("boom_ship.ogg");
    for (const char* other : {"boom.ogg", "boom_2.ogg"}) {
        const Audio& a = audioOf(other);
        ASSERT_GT(a.frames(), 0u);
        EXPECT_GT(ship.seconds(), a.seconds()) << other;
        const float shipHeard =
            assetgen::dsp::loudnessDb(ship.samples, 1, 0.2f) + assetgen::dsp::gainDb(0.7f);
        const float heard =
            assetgen::dsp::loudnessDb(a.samples, 1, 0.2f) + assetgen::dsp::gainDb(0.5f);
        EXPECT_GT(shipHeard, heard) << other;
    }
}

TEST(SoundGeneration, TwoRunsGiveTheSameBytes) {
    const fs::path out = fs::path(ORB_TEST_TMP) / "sound-again";
    fs::remove_all(out);
    ASSERT_TRUE(assetgen::generateSound(out));
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(kSounds)) {
        const fs::path again = out / "sounds" / entry.path().filename();
        ASSERT_TRUE(fs::is_regular_file(again)) << again;
        std::ifstream fa(entry.path(), std::ios::binary), fb(again, std::ios::binary);
        const std::vector<char> a{std::istreambuf_iterator<char>(fa), {}};
        const std::vector<char> b{std::istreambuf_iterator<char>(fb), {}};
        EXPECT_TRUE(a == b) << entry.path().filename() << " differs between runs";
        ++compared;
    }
    EXPECT_EQ(compared, std::size(kFiles));
    fs::remove_all(out);
}

} // namespace
