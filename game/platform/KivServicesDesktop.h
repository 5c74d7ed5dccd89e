// KivServicesDesktop: the desktop stand-in for the service plug-ins: one debug line per call
// under the tag "SERVICES", nothing else. Queries answer as an offline device would (false,
// 0, empty text). Stateless; main thread only.
#pragma once

#include "platform/KivServicesPlugin.h"

class KivServicesDesktop : public KivServicesPlugin {
public:
    // Logs the call; answers the query's "nothing available" value.
    orb::Value call(const KivServiceCall& call) override;
};
