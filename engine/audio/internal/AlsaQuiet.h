// AlsaQuiet: while one lives, the ALSA library prints nothing of its own. Probing for a device
// on a machine with no sound card makes ALSA write eight "ALSA lib ..." lines to stderr before
// the audio engine can say in one line that there is no device; the backend holds one of these
// around the probe.
//
// The library is reached by name at run time (SDL loads it the same way), so nothing links it
// and a machine without it is simply left alone. The default printing comes back when the guard
// goes. Main thread only; not nested.
#pragma once

namespace orb {

class AlsaQuiet {
public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

    // Whether ALSA was found and silenced.
    bool active() const { return setHandler_ != nullptr; }

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
};

} // namespace orb
