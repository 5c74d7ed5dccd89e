// KivHost: owns the installed host implementation for the whole process (desktop default).
#include "platform/KivHost.h"

#include "platform/KivHostDesktop.h"

namespace {

std::unique_ptr<KivHost>& installedHost() {
    static std::unique_ptr<KivHost> host = std::make_unique<KivHostDesktop>();
    return host;
}

} // namespace

KivHost& KivHost::get() { return *installedHost(); }

std::unique_ptr<KivHost> KivHost::set(std::unique_ptr<KivHost> host) {
    if (!host) host = std::make_unique<KivHostDesktop>();
    std::unique_ptr<KivHost> previous = std::move(installedHost());
    installedHost() = std::move(host);
    return previous;
}
