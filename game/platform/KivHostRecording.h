// KivHostRecording: a test double for the host application that keeps every shared text in
// order. `install()` hands back a plain pointer valid until another host is installed.
// Main thread only.
#pragma once

#include "platform/KivHost.h"

#include <string>
#include <vector>

class KivHostRecording : public KivHost {
public:
    // Installs a fresh recorder as the host and returns it (non-owning).
    static KivHostRecording* install();
    void callShare(const std::string& text) override;
    std::string shareNotice() const override { return notice; }

    std::vector<std::string> shares;
    std::string notice; // what shareNotice answers (empty: none)
};
