// Step sequencer and synth voices for the music loops; see Music.h.
//
// Each part renders its notes one at a time into a scratch buffer that is added onto a bus of
// exactly one loop, wrapping past the end. Buses are then ducked under the kick, echoed (the
// lead, ping-pong), panned and summed; a high-pass on the master keeps the sum free of DC.
// The low parts (kick, bass, lead) stay in the middle; hats, arpeggio, pad, the lead's echo
// and the snare's room spread wide. Levels are set later by the caller.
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
        // A pulse of duty w averages 2w - 1: take it out, or the filter and echo pass it on.
        const float pulse = a.pulse(hz * 1.0035f, song.leadWidth) - (2.0f * song.leadWidth - 1.0f);
        lp.process(0.55f * pulse + 0.45f * b.saw(hz * 0.9965f));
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
        lp.process(o.pulse(hz, 0.25f) + 0.5f); // a quarter-duty pulse averages -0.5
        out[i] = lp.low * amp.next();
    }
    dsp::fadeEdges(out, 0.001f, 0.01f);
    return out;
}

struct StereoNote {
    std::vector<float> l, r;
};

// Two detuned saws, one per side: their slow beating is the pad's width.
StereoNote padNote(int note, std::size_t gate) {
    const std::size_t rel = dsp::samples(0.3f);
    StereoNote out{std::vector<float>(gate + rel), std::vector<float>(gate + rel)};
    Osc a, b;
    Svf lpA, lpB;
    lpA.set(1100.0f, 0.8f);
    lpB.set(1100.0f, 0.8f);
    const float hz = dsp::midiHz(static_cast<float>(note));
    for (std::size_t i = 0; i < out.l.size(); ++i) {
        lpA.process(a.saw(hz * 1.004f));
        lpB.process(b.saw(hz * 0.996f));
        const float g = 0.5f * releaseGain(i, gate, rel);
        out.l[i] = g * (0.9f * lpA.low + 0.1f * lpB.low);
        out.r[i] = g * (0.1f * lpA.low + 0.9f * lpB.low);
    }
    dsp::fadeEdges(out.l, 0.25f, 0.0f);
    dsp::fadeEdges(out.r, 0.25f, 0.0f);
    return out;
}

// Ping-pong echo: the first repeat comes from the left after `delay`, the next from the right
// after twice that, and so on, each fed back a little darker. Periodic: two laps round the
// loop so the seam sees the steady state.
StereoNote pingPong(const std::vector<float>& dry, std::size_t delay, float feedback, int laps) {
    const std::size_t n = dry.size();
    std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
    StereoNote wet{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    dsp::OnePole tone;
    tone.setCutoff(3000.0f);
    std::size_t w = 0;
    for (int lap = 0; lap < laps; ++lap)
        for (std::size_t i = 0; i < n; ++i) {
            const float outL = lineL[w], outR = lineR[w];
            lineL[w] = dry[i] + feedback * tone.low(outR);
            lineR[w] = outL;
            if (++w == delay) w = 0;
            wet.l[i] = outL;
            wet.r[i] = outR;
        }
    return wet;
}

// Second-order high-pass at 20 Hz on both channels, in place. Periodic: a first lap only
// settles the filters on the loop's end.
void removeDc(std::vector<float>& stereo, bool periodic) {
    const std::size_t frames = stereo.size() / 2;
    for (int c = 0; c < 2; ++c) {
        dsp::Biquad hp;
        hp.highPass(20.0f, 0.7071f);
        if (periodic)
            for (std::size_t i = 0; i < frames; ++i)
                hp.process(stereo[2 * i + c]);
        for (std::size_t i = 0; i < frames; ++i)
            stereo[2 * i + c] = hp.process(stereo[2 * i + c]);
    }
}

// Constant-power pan gains for a position in [-1, 1].
void pan(float p, float& l, float& r) {
    const float a = (p + 1.0f) * dsp::kPi / 4.0f;
    l = std::cos(a);
    r = std::sin(a);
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
    const auto bus = [&] { return Bus{std::vector<float>(frames), periodic}; };
    Bus kickBus = bus(), snareBus = bus(), bassBus = bus(), leadBus = bus();
    Bus hatL = bus(), hatR = bus(), arpL = bus(), arpR = bus(), padL = bus(), padR = bus();
    std::vector<float> duck(frames, 1.0f);
    // Drum hits are rendered once and replayed like samples: cheaper, and every hit of a part
    // sounds the same wherever it falls.
    Rng rng(song.seed);
    const std::vector<float> kickHit = kick(1.0f), snareHit = snare(1.0f, rng),
                             hatHit = hat(1.0f, false, rng), openHatHit = hat(1.0f, true, rng);
    const int bassRoot = song.keyRoot - 24, arpRoot = song.keyRoot - 12,
              padRoot = song.keyRoot - 12;
    const char* const fillSnare = "----x---x-x-xxxx";
    // Closed hats bounce between the sides every eighth, open ones answer from the far left;
    // the arpeggio sweeps across twice a bar.
    float hatGain[2][2], openHatL, openHatR;
    pan(0.6f, hatGain[0][0], hatGain[0][1]);
    pan(-0.6f, hatGain[1][0], hatGain[1][1]);
    pan(-0.75f, openHatL, openHatR);
    float arpGain[kStepsPerBar][2];
    for (int st = 0; st < kStepsPerBar; ++st)
        pan(0.9f * std::sin(dsp::kTwoPi * static_cast<float>(st) / 8.0f), arpGain[st][0],
            arpGain[st][1]);

    int barIndex = 0;
    for (const Section& sec : song.sections) {
        const float lv = sec.level;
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
                        kickBus.add(at, kickHit, lv * (c == 'X' ? 1.0f : 0.9f));
                        dsp::Decay pump(0.07f);
                        const std::size_t pumpLen = dsp::samples(0.22f);
                        for (std::size_t k = 0; k < pumpLen; ++k) {
                            if (!periodic && at + k >= frames) break;
                            float& d = duck[(at + k) % frames];
                            d = std::min(d, 1.0f - 0.5f * lv * pump.next());
                        }
                    }
                }
                const char* sn = fillBar ? fillSnare : sec.snare;
                if (sn) {
                    const char c = sn[si % std::strlen(sn)];
                    const float vel = fillBar ? 0.5f + 0.5f * st / 15.0f : 1.0f;
                    if (c == 'x' || c == 'X')
                        snareBus.add(at, snareHit, lv * (c == 'X' ? 1.0f : vel));
                }
                if (sec.hat) {
                    const char c = sec.hat[si % std::strlen(sec.hat)];
                    const float g = lv * (c == 'X' ? 1.0f : accent);
                    if (c == 'o') {
                        hatL.add(at, openHatHit, g * openHatL);
                        hatR.add(at, openHatHit, g * openHatR);
                    } else if (c == 'x' || c == 'X') {
                        const float* side = hatGain[(st / 2) % 2];
                        hatL.add(at, hatHit, g * side[0]);
                        hatR.add(at, hatHit, g * side[1]);
                    }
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
                        bassBus.add(at, bass(degreeNote(bassRoot, chord + off), gate), lv);
                    }
                }
                if (sec.lead) {
                    const int len = static_cast<int>(std::strlen(sec.lead));
                    const char* pat =
                        sec.leadAnswer && (si / len) % 2 == 1 ? sec.leadAnswer : sec.lead;
                    const int d = leadDegree(pat[si % len]);
                    if (d >= 0) {
                        const int n = noteSteps(pat, len, si % len, stepsLeft);
                        const std::size_t gate = static_cast<std::size_t>(n) * step * 92 / 100;
                        const int note = degreeNote(song.keyRoot, d);
                        leadBus.add(at, lead(song, note, gate), lv);
                        if (sec.leadOctave) leadBus.add(at, lead(song, note - 12, gate), 0.5f * lv);
                    }
                }
                if (sec.arp) {
                    const int idx = song.arp[st] - '0';
                    const int offs[4] = {0, 2, 4, 7};
                    const std::vector<float> note =
                        arpNote(degreeNote(arpRoot, chord + offs[idx & 3]));
                    arpL.add(at, note, lv * arpGain[st][0]);
                    arpR.add(at, note, lv * arpGain[st][1]);
                }
            }
            if (sec.pad)
                for (int off : {0, 2, 4}) {
                    const StereoNote note = padNote(degreeNote(padRoot, chord + off),
                                                    step * kStepsPerBar - dsp::samples(0.05f));
                    padL.add(barStart, note.l, lv);
                    padR.add(barStart, note.r, lv);
                }
        }
    }

    const StereoNote leadWet = pingPong(leadBus.s, step * 3, 0.4f, periodic ? 2 : 1);
    // The snare's room: two short, different delays, one per side.
    const std::size_t roomL = dsp::samples(0.019f), roomR = dsp::samples(0.027f);
    const auto before = [&](const std::vector<float>& x, std::size_t i, std::size_t d) {
        if (i >= d) return x[i - d];
        return periodic ? x[i + frames - d] : 0.0f;
    };
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float center = 0.75f * kickBus.s[i] + 0.45f * snareBus.s[i] +
                             duck[i] * 0.42f * bassBus.s[i] + 0.38f * leadBus.s[i];
        const float ducked = duck[i] * 0.9f;
        const float l = center + 0.6f * hatL.s[i] + ducked * 0.3f * arpL.s[i] +
                        0.27f * leadWet.l[i] + ducked * 0.16f * padL.s[i] +
                        0.2f * before(snareBus.s, i, roomL);
        const float r = center + 0.6f * hatR.s[i] + ducked * 0.3f * arpR.s[i] +
                        0.27f * leadWet.r[i] + ducked * 0.16f * padR.s[i] +
                        0.2f * before(snareBus.s, i, roomR);
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    removeDc(out, periodic);
    return out;
}

} // namespace assetgen
