// KivHostRecording: keeps every shared text, in order.
#include "platform/KivHostRecording.h"

#include <memory>

KivHostRecording* KivHostRecording::install() {
    auto recorder = std::make_unique<KivHostRecording>();
    // The plain pointer is taken before the move, because the unique_ptr is empty once set() has
    // taken ownership.
    KivHostRecording* raw = recorder.get();
    KivHost::set(std::move(recorder));
    return raw;
}

void KivHostRecording::callShare(const std::string& text) { shares.push_back(text); }
