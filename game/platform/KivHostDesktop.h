// KivHostDesktop: the desktop host: sharing copies the text to the clipboard and logs one
// debug line under "SERVICES".
//
// The clipboard itself is injected (a function taking the text, true on success) because the
// window system lives in the engine's platform layer, never in game code; without one the
// text is only logged. A share that reached the clipboard is worth telling: its notice is
// "COPIED". Main thread only.
#pragma once

#include "platform/KivHost.h"

#include <functional>
#include <string>

class KivHostDesktop : public KivHost {
public:
    using ClipboardFn = std::function<bool(const std::string& text)>;

    explicit KivHostDesktop(ClipboardFn clipboard = {});
    // Copies `text` to the clipboard (when one was given) and logs it.
    void callShare(const std::string& text) override;
    // "COPIED" when the last share reached the clipboard, else empty.
    std::string shareNotice() const override;

private:
    ClipboardFn clipboard_;
    bool copied_ = false;
};
