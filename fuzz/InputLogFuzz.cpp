// Fuzzes the reader of input recordings (--replay). Beyond not crashing: a recording it
// accepts must be written back and read again to the same log, or a replay would drift.
#include "Quiet.h"

#include "app/InputLog.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Kiv::Run::InputLog log;
    std::string error;
    if (!Kiv::Run::readInputLog(text, log, error)) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    Kiv::Run::InputLog back;
    if (!Kiv::Run::readInputLog(Kiv::Run::writeInputLog(log), back, error)) __builtin_trap();
    if (back.seed != log.seed || back.frames != log.frames || back.events != log.events ||
        back.abilities != log.abilities)
        __builtin_trap();
    return 0;
}
