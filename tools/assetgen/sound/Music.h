// A small step sequencer for the music loops: songs made of sections of bars, each with a
// chord per bar and 16-step patterns for lead, bass, arpeggio and drums, played by a handful of
// simple synth voices into stereo.
//
// The render is periodic by construction: every note's tail that runs past the loop's end is
// wrapped onto its start, and the effects with memory (echo, the master's DC filter) are run
// twice round the loop so their state at the seam is the steady one. A player looping the file
// hears no seam. The song data (Tracks.cpp) is owned here; rendering draws randomness only from the
// song's seed. Build time only, single-threaded.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// One run of bars sharing patterns. A null pattern silences that part.
//
// Pattern strings hold one character per sixteenth step and repeat when shorter than the
// section. Lead: '0'..'9', 'a'..'e' are scale degrees from the song's key (7 = one octave up),
// '.' holds the previous note, '-' rests. A lead shorter than its section repeats; with an
// answer, every second pass plays the answer instead, so no phrase is heard twice running.
// Bass: 'R' chord root, 'O' its octave, 'F' its fifth,
// 'T' its third, '.' and '-' as for the lead. Drums: 'x' a hit, 'X' an accented one, 'o' an
// open hat (hat lane only), '-' nothing.
struct Section {
    int bars = 8;
    std::vector<int> chords{0}; // chord root per bar as a scale degree, repeating
    const char* lead = nullptr;
    const char* leadAnswer = nullptr; // the lead's second pass (same length), or null
    const char* bass = nullptr;
    const char* kick = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;
    bool arp = false;        // chord-tone sixteenths
    bool pad = false;        // a sustained chord per bar
    bool leadOctave = false; // double the lead an octave down
    bool fill = false;       // a snare roll over the section's last bar
    float level = 1.0f;      // gain of every part in the section: a breakdown drops
};

struct Song {
    const char* file; // written as sounds/<file>
    int bpm;          // chosen so that a sixteenth is a whole number of samples
    int keyRoot;      // MIDI note of scale degree 0 for the lead
    uint64_t seed;    // drum noise stream
    float leadWidth;  // pulse duty of the lead voice
    float leadBend;   // semitones the lead starts above its note, falling in 30 ms
    float leadBright; // 0..1, the lead's filter opening
    const char* arp;  // 16 chord-tone indices (0 root, 1 third, 2 fifth, 3 octave)
    std::vector<Section> sections;
};

// The three tracks, menu loop first.
const std::vector<Song>& songTable();
// Number of sample frames of one loop of `song`.
std::size_t loopFrames(const Song& song);
// Renders one seamless loop as interleaved stereo, unmastered. With `periodic` false it is a
// plain one-off render instead (tails past the end dropped, nothing wrapped): what the loop
// must equal in the middle of endless playback.
std::vector<float> renderSong(const Song& song, bool periodic = true);

} // namespace assetgen
