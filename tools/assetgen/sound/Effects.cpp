// Sound-effect renderers; see Effects.h. Each is a single pass over its samples: sources
// (oscillators, noise) shaped by closed-form envelopes and swept filters. The loudness targets
// sit several dB above the music as the game plays it, the player's own destruction highest;
// they leave room for the paw's slap, which the game plays at a very low volume.
#include "sound/Effects.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

using dsp::kRate;
using dsp::Osc;
using dsp::Rng;
using dsp::Svf;

float timeOf(std::size_t i) { return static_cast<float>(i) / kRate; }
float decay(float t, float tau) { return std::exp(-t / tau); }
// Linear rise over `sec`, 1 after it.
float attack(float t, float sec) { return t >= sec ? 1.0f : t / sec; }
// 1 inside [on, off) with `ramp`-second edges, 0 outside.
float gate(float t, float on, float off, float ramp) {
    if (t < on || t >= off) return 0.0f;
    return std::min({1.0f, (t - on) / ramp, (off - t) / ramp});
}
// Exponential glide from a to b as u goes 0..1.
float glide(float a, float b, float u) { return a * std::pow(b / a, std::clamp(u, 0.0f, 1.0f)); }

std::vector<float> boom(Rng& rng) {
    std::vector<float> out(dsp::samples(1.1f));
    Svf lp;
    Osc thump;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        lp.set(160.0f + 3800.0f * decay(t, 0.11f), 0.8f);
        lp.process(rng.bipolar());
        const float body = thump.sine(38.0f + 95.0f * decay(t, 0.05f)) * decay(t, 0.17f);
        const float x = 1.4f * lp.low * decay(t, 0.30f) + 0.9f * body;
        out[i] = std::tanh(1.6f * x * attack(t, 0.002f));
    }
    dsp::fadeEdges(out, 0.0f, 0.08f);
    return out;
}

// A grittier blast: held noise that coarsens as it dies, a second punch, sparse crackles.
std::vector<float> boom2(Rng& rng) {
    std::vector<float> out(dsp::samples(1.45f));
    Svf bp, lp;
    Osc thump;
    float held = 0.0f, crackle = 0.0f;
    int hold = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        if (--hold <= 0) {
            held = rng.bipolar();
            hold = 1 + static_cast<int>(t * 30.0f);
        }
        if (rng.uniform() < 0.006f * decay(t, 0.35f)) crackle = rng.bipolar();
        crackle *= 0.93f;
        bp.set(900.0f * decay(t, 0.5f) + 220.0f, 1.3f);
        bp.process(held);
        lp.set(2600.0f * decay(t, 0.2f) + 200.0f, 0.7f);
        lp.process(rng.bipolar());
        const float punch2 = t > 0.13f ? decay(t - 0.13f, 0.12f) : 0.0f;
        const float body =
            thump.sine(30.0f + 70.0f * decay(t, 0.07f)) * (decay(t, 0.12f) + 0.8f * punch2);
        const float x = 1.3f * bp.band * decay(t, 0.42f) + 0.8f * lp.low * decay(t, 0.15f) +
                        0.8f * body + 0.5f * crackle;
        out[i] = std::tanh(1.8f * x * attack(t, 0.003f));
    }
    dsp::fadeEdges(out, 0.0f, 0.1f);
    return out;
}

// A short wooden tick: a bright tone over a lower knock, with a breath of noise at the front.
// The tones ring a little so that the click carries over the menu music rather than being a
// few milliseconds of crest.
std::vector<float> click(Rng& rng) {
    std::vector<float> out(dsp::samples(0.07f));
    Osc hi, lo;
    Svf bp;
    bp.set(3500.0f, 1.2f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        bp.process(rng.bipolar());
        out[i] = hi.sine(2400.0f) * decay(t, 0.01f) + 0.6f * lo.sine(1150.0f) * decay(t, 0.016f) +
                 0.4f * bp.band * decay(t, 0.0015f);
    }
    dsp::fadeEdges(out, 0.0005f, 0.008f);
    return out;
}

// Two rising pips, square-edged but filtered so they do not bite.
std::vector<float> aim(Rng&) {
    std::vector<float> out(dsp::samples(0.32f));
    Osc sq, sub;
    Svf lp;
    lp.set(5000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const bool second = t >= 0.13f;
        const float hz = second ? 2093.0f : 1568.0f;
        const float g = gate(t, 0.0f, 0.085f, 0.003f) + gate(t, 0.13f, 0.28f, 0.003f);
        lp.process(0.6f * sq.pulse(hz, 0.5f) + 0.5f * sub.sine(hz * 0.5f));
        out[i] = lp.low * g * (second ? decay(t - 0.13f, 0.2f) : 1.0f);
    }
    return out;
}

// A launch: a band of noise sweeping up, a low roar under it, a faint rising engine tone.
std::vector<float> rocket(Rng& rng) {
    std::vector<float> out(dsp::samples(0.95f));
    Svf bp, rumble, tonef;
    Osc engine;
    rumble.set(180.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float u = t / 0.95f;
        const float env = attack(t, 0.08f) * (t < 0.1f ? 1.0f : decay(t - 0.1f, 0.33f));
        const float n = rng.bipolar();
        bp.set(glide(320.0f, 2800.0f, u * 1.3f), 2.0f);
        bp.process(n);
        rumble.process(n);
        tonef.set(1400.0f, 0.8f);
        tonef.process(engine.saw(glide(110.0f, 420.0f, u)));
        out[i] = env * (1.5f * bp.band + 1.2f * rumble.low + 0.12f * tonef.low);
    }
    dsp::fadeEdges(out, 0.002f, 0.05f);
    return out;
}

// Four bell strikes climbing an E major arpeggio. Each bell is a carrier with a harmonic
// modulator (a round, glassy tone) and a faint inharmonic partial for the bell's shimmer; the
// strike's brightness dies within tens of milliseconds and the whole is low-passed, so a
// pickup heard many times a game sparkles without hiss. FM indices stay under the fold-back
// limit.
std::vector<float> star(Rng&) {
    std::vector<float> out(dsp::samples(0.8f));
    const float notes[4] = {83.0f, 88.0f, 92.0f, 95.0f};
    for (int k = 0; k < 4; ++k) {
        const float onset = 0.055f * static_cast<float>(k);
        const float hz = dsp::midiHz(notes[k]);
        const float index = dsp::fmIndex(hz, hz * 2.0f, 1.3f);
        const float gain = k == 3 ? 1.0f : 0.7f;
        const float tau = k == 3 ? 0.24f : 0.12f;
        Osc car, mod, shimmer;
        const std::size_t from = dsp::samples(onset);
        for (std::size_t i = from; i < out.size(); ++i) {
            const float t = timeOf(i - from);
            const float m = mod.sine(hz * 2.0f) * index * decay(t, 0.035f);
            const float c = dsp::sine(car.step(hz) + m / dsp::kTwoPi);
            const float glint = 0.12f * shimmer.sine(hz * 2.76f) * decay(t, 0.04f);
            out[i] += gain * (c + glint) * decay(t, tau) * attack(t, 0.0015f);
        }
    }
    Svf lp;
    lp.set(6500.0f, 0.7f);
    for (float& v : out) {
        lp.process(v);
        v = lp.low;
    }
    dsp::fadeEdges(out, 0.0f, 0.06f);
    return out;
}

// A tape-stop style glide; `down` picks the direction.
std::vector<float> slowGlide(Rng& rng, bool down) {
    const float len = 0.9f;
    std::vector<float> out(dsp::samples(len));
    Osc saw, sub;
    Svf lp, air;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float u = t / len;
        const float hz = down ? glide(880.0f, 110.0f, std::pow(u, 0.8f))
                              : glide(110.0f, 880.0f, std::pow(u, 1.25f));
        lp.set(std::min(hz * 6.0f, 9000.0f), 1.4f);
        lp.process(0.7f * saw.saw(hz) + 0.5f * sub.pulse(hz * 0.5f, 0.5f));
        air.set(hz * 2.0f, 3.0f);
        air.process(rng.bipolar());
        const float env = down ? attack(t, 0.01f) * (1.0f - 0.6f * u)
                               : (0.4f + 0.6f * u) * (u > 0.85f ? (1.0f - u) / 0.15f : 1.0f);
        out[i] = env * (lp.low + 0.4f * air.band);
    }
    dsp::fadeEdges(out, 0.004f, 0.12f);
    return out;
}
std::vector<float> slowStart(Rng& rng) { return slowGlide(rng, true); }
std::vector<float> slowEnd(Rng& rng) { return slowGlide(rng, false); }

// A portal opening: a metallic FM zap that falls away, chopped by a fast tremolo, with a
// breath of band-passed noise at the front. The index follows the falling carrier so the
// sidebands never pass the fold-back limit, and a steep low-pass keeps the top end soft.
std::vector<float> port(Rng& rng) {
    std::vector<float> out(dsp::samples(0.55f));
    Osc car, mod, trem;
    Svf breath, lp, lp2;
    breath.set(2800.0f, 1.4f);
    lp.set(5000.0f, 0.7f);
    lp2.set(5000.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float hz = 170.0f + 1500.0f * decay(t, 0.06f) + 250.0f * decay(t, 0.3f);
        const float ratio = 1.41f;
        const float index = dsp::fmIndex(hz, hz * ratio, 2.2f);
        const float m = mod.sine(hz * ratio) * index;
        const float c = dsp::sine(car.step(hz) + m / dsp::kTwoPi);
        const float tr = 0.6f + 0.4f * trem.sine(28.0f);
        breath.process(rng.bipolar());
        lp.process((c * tr + 0.5f * breath.band * decay(t, 0.04f)) * decay(t, 0.18f) *
                   attack(t, 0.002f));
        lp2.process(lp.low);
        out[i] = lp2.low;
    }
    dsp::fadeEdges(out, 0.0f, 0.05f);
    return out;
}

// A brass-like arpeggio up C major that lands on a held, vibrato chord.
std::vector<float> nextLevel(Rng&) {
    std::vector<float> out(dsp::samples(1.7f));
    struct Part {
        float note, onset, off;
    };
    const Part parts[] = {{72, 0.00f, 0.11f}, {76, 0.11f, 0.22f}, {79, 0.22f, 0.33f},
                          {84, 0.33f, 1.45f}, {79, 0.33f, 1.45f}, {76, 0.33f, 1.45f}};
    for (const Part& p : parts) {
        Osc a, b, vib;
        Svf lp;
        const std::size_t from = dsp::samples(p.onset);
        const float gain = p.note == 84 ? 0.8f : (p.onset > 0.3f ? 0.45f : 0.8f);
        for (std::size_t i = from; i < out.size(); ++i) {
            const float t = timeOf(i - from);
            const float len = p.off - p.onset;
            const float rel = t < len ? 1.0f : decay(t - len, 0.06f);
            if (rel < 1e-4f) break;
            const float v =
                t > 0.2f ? 0.12f * vib.sine(5.5f) * std::min(1.0f, (t - 0.2f) * 3.0f) : 0.0f;
            const float hz = dsp::midiHz(p.note + v);
            lp.set(700.0f + 3200.0f * decay(t, 0.12f) + 600.0f, 1.1f);
            lp.process(0.5f * a.saw(hz * 1.003f) + 0.5f * b.saw(hz * 0.997f));
            out[i] += gain * lp.low * attack(t, 0.012f) * rel * (0.75f + 0.25f * decay(t, 0.1f));
        }
    }
    dsp::fadeEdges(out, 0.0f, 0.08f);
    return out;
}

// A cat's "mee-ow": a pulse-like voice through three formant filters that move from a closed,
// nasal "m" through "ee" to an open "a" and round off to "ow", with the pitch rising and falling.
std::vector<float> meow(Rng& rng) {
    const float len = 0.75f;
    std::vector<float> out(dsp::samples(len));
    Osc voice, jitter;
    Svf f1, f2, f3, nasal;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float u = t / len;
        // Piecewise contours over u: 0 .. 0.3 rise, 0.3 .. 1 fall.
        const float rise = std::min(1.0f, u / 0.3f), fall = std::max(0.0f, (u - 0.3f) / 0.7f);
        const float f0 = 520.0f + 220.0f * rise - 300.0f * fall + 6.0f * jitter.sine(7.0f);
        const float fr1 = 350.0f + 550.0f * rise - 450.0f * fall;
        const float fr2 = 1900.0f - 300.0f * rise - 700.0f * fall;
        const float fr3 = 2900.0f - 200.0f * rise - 300.0f * fall;
        const float src = voice.saw(f0) + 0.05f * rng.bipolar();
        f1.set(fr1, 6.0f);
        f2.set(fr2, 8.0f);
        f3.set(fr3, 9.0f);
        f1.process(src);
        f2.process(src);
        f3.process(src);
        nasal.set(400.0f, 0.7f);
        nasal.process(src);
        const float open = std::min(1.0f, t / 0.07f);
        const float vowel = f1.band + 0.7f * f2.band + 0.3f * f3.band;
        const float env = attack(t, 0.02f) * (u > 0.6f ? 1.0f - (u - 0.6f) / 0.4f : 1.0f);
        out[i] = env * (open * vowel + (1.0f - open) * 0.6f * nasal.low);
    }
    dsp::fadeEdges(out, 0.003f, 0.04f);
    return out;
}

// The ship's end: a deeper, longer blast than the others, with a metallic crunch at the front
// and a second detonation behind it.
std::vector<float> boomShip(Rng& rng) {
    std::vector<float> out(dsp::samples(2.3f));
    Svf lp, rumble;
    Osc thump, thump2, ring;
    rumble.set(90.0f, 0.8f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = timeOf(i);
        const float n = rng.bipolar();
        lp.set(120.0f + 5200.0f * decay(t, 0.16f), 0.9f);
        lp.process(n);
        rumble.process(n);
        const float crunch = n * ring.pulse(340.0f, 0.5f) * decay(t, 0.08f);
        const float hit2 = t > 0.18f ? decay(t - 0.18f, 0.25f) : 0.0f;
        const float body = thump.sine(26.0f + 110.0f * decay(t, 0.07f)) * decay(t, 0.4f) +
                           0.8f * thump2.sine(45.0f + 60.0f * decay(t, 0.1f)) * hit2;
        const float x = 1.3f * lp.low * decay(t, 0.55f) + 2.5f * rumble.low * decay(t, 0.8f) +
                        0.6f * crunch + 1.0f * body;
        out[i] = std::tanh(2.0f * x * attack(t, 0.002f));
    }
    dsp::fadeEdges(out, 0.0f, 0.2f);
    return out;
}

// A giant paw's slap: a thud around 100 Hz, the flesh of the paw near 1 kHz and a short skin
// crack, lightly driven. The body sits where a phone speaker still plays it; the mastering
// limiter, not clipping, makes it dense enough to be heard at the game's low volume for it.
// It opens on a few milliseconds of silence so that the coder's pre-echo of the transient
// does not land on the very first sample (a click when the effect starts).
std::vector<float> bigCat(Rng& rng) {
    const float lead = 0.006f;
    std::vector<float> out(dsp::samples(0.42f + lead));
    Svf crack, crackLp, grain;
    Osc thud, flesh;
    crack.set(2500.0f, 0.7f);
    crackLp.set(6500.0f, 0.7f);
    grain.set(60.0f, 0.7f);
    for (std::size_t i = dsp::samples(lead); i < out.size(); ++i) {
        const float t = timeOf(i) - lead;
        const float n = rng.bipolar();
        crack.process(n);
        crackLp.process(crack.high);
        grain.process(n);
        const float body = thud.sine(98.0f + 70.0f * decay(t, 0.02f)) * decay(t, 0.14f);
        // The paw's flesh: a falling knock whose level wobbles like a soft, uneven surface.
        const float meat = flesh.sine(880.0f + 260.0f * decay(t, 0.015f)) * decay(t, 0.15f) *
                           (1.0f + 1.2f * grain.low);
        const float x = 0.7f * crackLp.low * decay(t, 0.006f) + 0.55f * body + 1.0f * meat;
        out[i] = std::tanh(1.2f * x * attack(t, 0.001f));
    }
    dsp::fadeEdges(out, 0.0f, 0.05f);
    return out;
}

} // namespace

const std::vector<EffectDef>& effectTable() {
    static const std::vector<EffectDef> table = {
        {"boom.ogg", 0.5f, -20.0f, 0xB0011, boom},
        {"boom_2.ogg", 0.5f, -20.0f, 0xB0022, boom2},
        {"click.ogg", 1.0f, -22.0f, 0xC1C, click},
        {"aim.ogg", 0.8f, -21.0f, 0xA13, aim},
        {"rocket.ogg", 0.8f, -21.0f, 0x70C, rocket},
        {"star.ogg", 0.78f, -20.0f, 0x57A, star},
        {"slow_start.ogg", 1.0f, -20.0f, 0x510, slowStart},
        {"slow_end.ogg", 1.0f, -20.0f, 0x51E, slowEnd},
        {"port.ogg", 0.5f, -21.0f, 0x9027, port},
        {"next_level.ogg", 1.0f, -19.0f, 0x9E, nextLevel},
        {"meow.ogg", 1.0f, -20.0f, 0x3E0, meow},
        {"boom_ship.ogg", 0.7f, -17.0f, 0x5419, boomShip},
        {"big_cat.ogg", 0.15f, -21.0f, 0xB16, bigCat},
    };
    return table;
}

} // namespace assetgen
