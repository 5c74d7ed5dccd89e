// Tiny sound files written by the tests themselves: a PCM WAV (exact length) and an OGG Vorbis
// sine made with the asset generator's encoder, so the mixer tests need no generated asset tree.
#pragma once

#include <string>

namespace orbtest {

// Writes a 16-bit mono 44.1 kHz WAV of `sec` seconds of a tone peaking at `amplitude` (full
// scale 1; quiet by default); false on I/O failure.
bool writeTestWav(const std::string& path, double sec, float amplitude = 0.1f);
// Writes a mono 44.1 kHz OGG Vorbis of `sec` seconds of a quiet tone; false on failure.
bool writeTestOgg(const std::string& path, double sec);

} // namespace orbtest
