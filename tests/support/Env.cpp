// ScopedEnv and the SDL driver switches (see Env.h).
#include "support/Env.h"

#include <cstdlib>

namespace orbtest {

// Copies the old value before changing the variable, so nested guards on one name unwind correctly
// in reverse order.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // An unset variable leaves old_ empty, which makes the destructor remove it again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void useOffscreenVideo() { ::setenv("SDL_VIDEODRIVER", "offscreen", 1); }

void useDummyAudio() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }

} // namespace orbtest
