// KivHost: the seam to the host application around the game (on Android, its activity class
// and the static method "callShare" that opens the system's share sheet).
//
// Desktop default: KivHostDesktop (copies the share text to the clipboard and logs it). Tests
// install KivHostRecording. The installed host is owned here, process-wide; main thread only.
#pragma once

#include <memory>
#include <string>

class KivHost {
public:
    virtual ~KivHost() = default;
    // Hands the text to the platform's share mechanism; failures are the platform's business.
    virtual void callShare(const std::string& text) = 0;
    // A word for the player about the last share ("COPIED"), empty when the platform's own
    // share sheet says enough or nothing could be done.
    virtual std::string shareNotice() const { return {}; }

    // The installed host (a clipboard-less KivHostDesktop until another is installed).
    static KivHost& get();
    // Installs `host` (null restores the default desktop host); returns the previous one.
    static std::unique_ptr<KivHost> set(std::unique_ptr<KivHost> host);
};
