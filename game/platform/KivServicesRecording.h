// KivServicesRecording: a test double for the service plug-ins that keeps every call in order
// with its arguments, and answers queries from a table the test fills.
//
// Owned by the facade once installed; `install()` hands back a plain pointer for asserts that
// stays valid until another plug-in is installed. Main thread only.
#pragma once

#include "platform/KivServicesPlugin.h"

#include <map>
#include <string>
#include <vector>

class KivServicesRecording : public KivServicesPlugin {
public:
    // Installs a fresh recorder into KivServices and returns it (non-owning).
    static KivServicesRecording* install();

    // Records the call; answers answers["Plugin.method"] or an empty value.
    orb::Value call(const KivServiceCall& call) override;

    // Calls made to `plugin` (all calls when empty), in order.
    std::vector<KivServiceCall> callsTo(const std::string& plugin = {}) const;

    std::vector<KivServiceCall> calls;
    std::map<std::string, orb::Value> answers;
};
