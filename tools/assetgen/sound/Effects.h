// The game's sound effects: one renderer per file, and the table that names them.
//
// Renderers return raw mono samples at 44.1 kHz with no level set: the caller masters each to
// the loudness in the table, which already accounts for the volume the game plays it at, so
// that every effect is heard at a comparable level. Each renderer draws randomness only from
// the generator it is given (seeded per effect). Build time only, single-threaded.
#pragma once

#include "sound/Dsp.h"

#include <vector>

namespace assetgen {

struct EffectDef {
    const char* file; // written as sounds/<file>
    float playVolume; // the volume the game plays it at
    float heardDb;    // the loudness it should reach once played at that volume
    uint64_t seed;    // its private random stream
    std::vector<float> (*render)(dsp::Rng& rng);
};

// Every effect, in the game's preload order.
const std::vector<EffectDef>& effectTable();

} // namespace assetgen
