// KivHostDesktop: sharing on desktop means "put it on the clipboard and say so in the log".
#include "platform/KivHostDesktop.h"

#include "base/Log.h"

#include <utility>

KivHostDesktop::KivHostDesktop(ClipboardFn clipboard) : clipboard_(std::move(clipboard)) {}

void KivHostDesktop::callShare(const std::string& text) {
    copied_ = clipboard_ && clipboard_(text);
    ORB_LOGD("SERVICES", "callShare(\"%s\")%s", text.c_str(),
             copied_ ? " copied to the clipboard" : " (no clipboard)");
}

std::string KivHostDesktop::shareNotice() const { return copied_ ? "COPIED" : ""; }
