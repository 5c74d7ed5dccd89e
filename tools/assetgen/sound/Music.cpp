// Step sequencer and synth voices for the music loops; see Music.h.
//
// Each part renders its notes one at a time into a scratch buffer that is added onto a mono
// bus of exactly one loop, wrapping past the end. Buses are then ducked under the kick, echoed
// (the lead), panned and summed. Levels are set later by the caller.
#include "sound/Music.h"

#include "sound/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assetgen {
namespace {

using dsp::Osc;
using dsp::Rng;
using dsp::Svf;

constexpr int kStepsPerBar = 16;
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

struct Bus {
    std::vector<float> s;
    bool wrap = true;
    // Adds `note` × `gain` starting at frame `at`, wrapping round the loop (or dropping what
    // runs past the end when not wrapping).
    void add(std::size_t at, const std::vector<float>& note, float gain = 1.0f) {
        const std::size_t n = s.size();
        std::size_t j = at % n;
        for (float v : note) {
            s[j] += gain * v;
            if (++j == n) {
                if (!wrap) return;
                j = 0;
            }
        }
    }
};

float timeOf(std::size_t i) { return static_cast<float>(i) / dsp::kRate; }

// MIDI note of scale degree `d` (may be negative or past the octave) above `root`.
int degreeNote(int root, int d) {
    const int oct = d >= 0 ? d / 7 : -((6 - d) / 7);
    return root + 12 * oct + kMinor[d - 7 * oct];
}

int leadDegree(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'e') return 10 + (c - 'a');
    return -1;
}

// Number of steps a note starting at `i` lasts: itself plus the holds after it.
int noteSteps(const char* pat, int len, int i, int limit) {
    int n = 1;
    while (n < limit && pat[(i + n) % len] == '.')
        ++n;
    return n;
}

// ---- Voices: each returns one note, release included. ----
// Inner loops keep to multiplies and adds: envelopes decay by a factor per sample, and
// filter cutoffs and pitch glides move once per control block of kBlock samples.

constexpr std::size_t kBlock = 16;

// Linear fade over the last `rel` samples of a note of `gate` + `rel` samples.
float releaseGain(std::size_t i, std::size_t gate, std::size_t rel) {
    return i < gate ? 1.0f : static_cast<float>(gate + rel - i) / static_cast<float>(rel);
}

std::vector<float> kick(float vel) {
    std::vector<float> out(dsp::samples(0.32f));
    Osc o;
    dsp::Decay pitch(0.028f), amp(0.13f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float hz = 45.0f + 120.0f * pitch.next();
        out[i] = vel * std::tanh(1.5f * o.sine(hz) * amp.next());
    }
    dsp::fadeEdges(out, 0.0005f, 0.05f);
    return out;
}

std::vector<float> snare(float vel, Rng& rng) {
    std::vector<float> out(dsp::samples(0.22f));
    Osc body;
    Svf hp;
    hp.set(1400.0f, 0.7f);
    dsp::Decay tone(0.045f), noise(0.065f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        hp.process(rng.bipolar());
        out[i] = vel * (0.55f * body.sine(180.0f) * tone.next() + 0.75f * hp.high * noise.next());
    }
    dsp::fadeEdges(out, 0.00025f, 0.01f);
    return out;
}

std::vector<float> hat(float vel, bool open, Rng& rng) {
    std::vector<float> out(dsp::samples(open ? 0.28f : 0.07f));
    Svf hp;
    hp.set(7500.0f, 0.9f);
    dsp::Decay amp(open ? 0.09f : 0.018f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        hp.process(rng.bipolar());
        out[i] = vel * 0.5f * hp.high * amp.next();
    }
    dsp::fadeEdges(out, 0.0003f, 0.01f);
    return out;
}

std::vector<float> bass(int note, std::size_t gate) {
    const std::size_t rel = dsp::samples(0.025f);
    std::vector<float> out(gate + rel);
    Osc saw, sub;
    Svf lp;
    dsp::Decay cutoff(0.06f / kBlock);
    const float hz = dsp::midiHz(static_cast<float>(note));
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kBlock == 0) lp.set(160.0f + 1700.0f * cutoff.next(), 1.6f);
        lp.process(0.7f * saw.saw(hz) + 0.6f * sub.pulse(hz * 0.5f, 0.5f));
        out[i] = lp.low * releaseGain(i, gate, rel);
    }
    dsp::fadeEdges(out, 0.0025f, 0.0f);
    return out;
}

std::vector<float> lead(const Song& song, int note, std::size_t gate) {
    const std::size_t rel = dsp::samples(0.07f);
    std::vector<float> out(gate + rel);
    Osc a, b, vib;
    Svf lp;
    dsp::Decay bend(0.03f / kBlock), bright(0.15f / kBlock), level(0.1f);
    const std::size_t vibFrom = dsp::samples(0.12f);
    float hz = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % kBlock == 0) {
            const float depth = i < vibFrom ? 0.0f : std::min(1.0f, timeOf(i - vibFrom) * 4.0f);
            const float v = 0.15f * depth * dsp::sine(5.5f * timeOf(i));
            hz = dsp::midiHz(static_cast<float>(note) + v + song.leadBend * bend.next());
            lp.set(1200.0f + 3500.0f * song.leadBright * (0.5f + bright.next()), 1.2f);
        }
        lp.process(0.55f * a.pulse(hz * 1.0035f, song.leadWidth) + 0.45f * b.saw(hz * 0.9965f));
        out[i] = lp.low * (0.75f + 0.25f * level.next()) * releaseGain(i, gate, rel);
    }
    dsp::fadeEdges(out, 0.004f, 0.0f);
    return out;
}

std::vector<float> arpNote(int note) {
    std::vector<float> out(dsp::samples(0.11f));
    Osc o;
    Svf lp;
    lp.set(3200.0f, 0.9f);
    dsp::Decay amp(0.045f);
    const float hz = dsp::midiHz(static_cast<float>(note));
    for (std::size_t i = 0; i < out.size(); ++i) {
        lp.process(o.pulse(hz, 0.25f));
        out[i] = lp.low * amp.next();
    }
    dsp::fadeEdges(out, 0.001f, 0.01f);
    return out;
}

std::vector<float> padNote(int note, std::size_t gate) {
    const std::size_t rel = dsp::samples(0.3f);
    std::vector<float> out(gate + rel);
    Osc a, b;
    Svf lp;
    lp.set(1100.0f, 0.8f);
    const float hz = dsp::midiHz(static_cast<float>(note));
    for (std::size_t i = 0; i < out.size(); ++i) {
        lp.process(0.5f * a.saw(hz * 1.004f) + 0.5f * b.saw(hz * 0.996f));
        out[i] = lp.low * releaseGain(i, gate, rel);
    }
    dsp::fadeEdges(out, 0.25f, 0.0f);
    return out;
}

// Feedback echo. Periodic: two laps round the loop so the seam sees the steady state.
std::vector<float> echo(const std::vector<float>& dry, std::size_t delay, float feedback,
                        int laps) {
    const std::size_t n = dry.size();
    std::vector<float> line(delay, 0.0f), wet(n, 0.0f);
    dsp::OnePole tone;
    tone.setCutoff(3000.0f);
    std::size_t w = 0;
    for (int lap = 0; lap < laps; ++lap)
        for (std::size_t i = 0; i < n; ++i) {
            const float out = line[w];
            line[w] = dry[i] + feedback * tone.low(out);
            if (++w == delay) w = 0;
            wet[i] = out;
        }
    return wet;
}

std::size_t stepFrames(const Song& song) {
    return static_cast<std::size_t>(60 * dsp::kRate / (song.bpm * 4));
}

int songBars(const Song& song) {
    int bars = 0;
    for (const Section& s : song.sections)
        bars += s.bars;
    return bars;
}

} // namespace

std::size_t loopFrames(const Song& song) {
    return stepFrames(song) * kStepsPerBar * static_cast<std::size_t>(songBars(song));
}

std::vector<float> renderSong(const Song& song, bool periodic) {
    const std::size_t frames = loopFrames(song), step = stepFrames(song);
    Bus kickBus{std::vector<float>(frames), periodic},
        snareBus{std::vector<float>(frames), periodic},
        hatBus{std::vector<float>(frames), periodic}, bassBus{std::vector<float>(frames), periodic},
        leadBus{std::vector<float>(frames), periodic}, arpBus{std::vector<float>(frames), periodic},
        padBus{std::vector<float>(frames), periodic};
    std::vector<float> duck(frames, 1.0f);
    // Drum hits are rendered once and replayed like samples: cheaper, and every hit of a part
    // sounds the same wherever it falls.
    Rng rng(song.seed);
    const std::vector<float> kickHit = kick(1.0f), snareHit = snare(1.0f, rng),
                             hatHit = hat(1.0f, false, rng), openHatHit = hat(1.0f, true, rng);
    const int bassRoot = song.keyRoot - 24, arpRoot = song.keyRoot - 12,
              padRoot = song.keyRoot - 12;
    const char* const fillSnare = "----x---x-x-xxxx";

    int barIndex = 0;
    for (const Section& sec : song.sections) {
        for (int bar = 0; bar < sec.bars; ++bar, ++barIndex) {
            const int chord = sec.chords[static_cast<std::size_t>(bar) % sec.chords.size()];
            const bool fillBar = sec.fill && bar == sec.bars - 1;
            const std::size_t barStart = static_cast<std::size_t>(barIndex) * kStepsPerBar * step;
            for (int st = 0; st < kStepsPerBar; ++st) {
                const std::size_t at = barStart + static_cast<std::size_t>(st) * step;
                const int si = bar * kStepsPerBar + st; // step index within the section
                const int stepsLeft = (sec.bars - bar) * kStepsPerBar - st;
                const float accent = st % 4 == 0 ? 1.0f : (st % 2 == 0 ? 0.8f : 0.65f);
                if (sec.kick) {
                    const char c = sec.kick[si % std::strlen(sec.kick)];
                    if (c == 'x' || c == 'X') {
                        kickBus.add(at, kickHit, c == 'X' ? 1.0f : 0.9f);
                        dsp::Decay pump(0.07f);
                        const std::size_t pumpLen = dsp::samples(0.22f);
                        for (std::size_t k = 0; k < pumpLen; ++k) {
                            if (!periodic && at + k >= frames) break;
                            float& d = duck[(at + k) % frames];
                            d = std::min(d, 1.0f - 0.5f * pump.next());
                        }
                    }
                }
                const char* sn = fillBar ? fillSnare : sec.snare;
                if (sn) {
                    const char c = sn[si % std::strlen(sn)];
                    const float vel = fillBar ? 0.5f + 0.5f * st / 15.0f : 1.0f;
                    if (c == 'x' || c == 'X') snareBus.add(at, snareHit, c == 'X' ? 1.0f : vel);
                }
                if (sec.hat) {
                    const char c = sec.hat[si % std::strlen(sec.hat)];
                    if (c == 'x' || c == 'X' || c == 'o')
                        hatBus.add(at, c == 'o' ? openHatHit : hatHit, c == 'X' ? 1.0f : accent);
                }
                if (sec.bass) {
                    const int len = static_cast<int>(std::strlen(sec.bass));
                    const char c = sec.bass[si % len];
                    int off = -1;
                    if (c == 'R')
                        off = 0;
                    else if (c == 'O')
                        off = 7;
                    else if (c == 'F')
                        off = 4;
                    else if (c == 'T')
                        off = 2;
                    if (off >= 0) {
                        const int n = noteSteps(sec.bass, len, si % len, stepsLeft);
                        const std::size_t gate = static_cast<std::size_t>(n) * step * 85 / 100;
                        bassBus.add(at, bass(degreeNote(bassRoot, chord + off), gate));
                    }
                }
                if (sec.lead) {
                    const int len = static_cast<int>(std::strlen(sec.lead));
                    const int d = leadDegree(sec.lead[si % len]);
                    if (d >= 0) {
                        const int n = noteSteps(sec.lead, len, si % len, stepsLeft);
                        const std::size_t gate = static_cast<std::size_t>(n) * step * 92 / 100;
                        const int note = degreeNote(song.keyRoot, d);
                        leadBus.add(at, lead(song, note, gate));
                        if (sec.leadOctave) {
                            std::vector<float> low = lead(song, note - 12, gate);
                            for (float& v : low)
                                v *= 0.5f;
                            leadBus.add(at, low);
                        }
                    }
                }
                if (sec.arp) {
                    const int idx = song.arp[st] - '0';
                    const int offs[4] = {0, 2, 4, 7};
                    arpBus.add(at, arpNote(degreeNote(arpRoot, chord + offs[idx & 3])));
                }
            }
            if (sec.pad)
                for (int off : {0, 2, 4})
                    padBus.add(barStart, padNote(degreeNote(padRoot, chord + off),
                                                 step * kStepsPerBar - dsp::samples(0.05f)));
        }
    }

    const std::vector<float> leadWet = echo(leadBus.s, step * 3, 0.35f, periodic ? 2 : 1);
    std::vector<float> out(frames * 2);
    // Constant-power pan gains for a position in [-1, 1].
    auto pan = [](float p, float& l, float& r) {
        const float a = (p + 1.0f) * dsp::kPi / 4.0f;
        l = std::cos(a);
        r = std::sin(a);
    };
    float hatL, hatR, arpL, arpR, wetL, wetR, padL, padR;
    pan(0.25f, hatL, hatR);
    pan(-0.35f, arpL, arpR);
    pan(0.45f, wetL, wetR);
    pan(0.0f, padL, padR);
    for (std::size_t i = 0; i < frames; ++i) {
        const float center = 0.9f * kickBus.s[i] + 0.55f * snareBus.s[i] +
                             duck[i] * 0.55f * bassBus.s[i] + 0.42f * leadBus.s[i];
        const float ducked = duck[i] * 0.9f;
        const float l = center + 0.5f * hatL * hatBus.s[i] + ducked * 0.22f * arpL * arpBus.s[i] +
                        0.17f * wetL * leadWet[i] + ducked * 0.12f * padL * padBus.s[i];
        const float r = center + 0.5f * hatR * hatBus.s[i] + ducked * 0.22f * arpR * arpBus.s[i] +
                        0.17f * wetR * leadWet[i] + ducked * 0.12f * padR * padBus.s[i];
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    return out;
}

} // namespace assetgen
