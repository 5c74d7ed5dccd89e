// Environment variables for the length of a test: a guard that sets (or removes) one variable
// and puts the old value back when it goes out of scope, and the SDL drivers tests run on.
//
// Not thread-safe (setenv never is); tests that use these run on the main thread only.
#pragma once

#include <optional>
#include <string>

namespace orbtest {

// Sets `name` to `value` (removes it when `value` is null) until destroyed, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Points SDL's video at its offscreen driver (real GL ES through Mesa, no display) for the
// rest of the process.
void useOffscreenVideo();
// Points SDL's audio at its dummy driver unless the environment already names one.
void useDummyAudio();

} // namespace orbtest
