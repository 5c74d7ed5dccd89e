// AlsaQuiet (see internal/AlsaQuiet.h). Our own reference to the library keeps it loaded while
// our handler is installed, even when a failed probe unloads it on SDL's side.
#include "audio/internal/AlsaQuiet.h"

#include <dlfcn.h>

namespace orb {
namespace {
void silent(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
            const char* /*fmt*/, ...) {}
} // namespace

AlsaQuiet::AlsaQuiet() {
#ifdef __EMSCRIPTEN__
    return; // a browser has no ALSA, and a dlopen there stops the program
#endif
    library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (setHandler_ != nullptr) setHandler_(silent);
}

AlsaQuiet::~AlsaQuiet() {
    if (setHandler_ != nullptr) setHandler_(nullptr); // ALSA's own printing again
    if (library_ != nullptr) dlclose(library_);
}

} // namespace orb
