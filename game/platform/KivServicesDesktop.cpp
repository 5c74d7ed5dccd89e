// KivServicesDesktop: logs each plug-in call as one debug line; answers queries as an offline
// device would. No state.
#include "platform/KivServicesDesktop.h"

#include "base/Log.h"

orb::Value KivServicesDesktop::call(const KivServiceCall& call) {
    ORB_LOGD("SERVICES", "%s", describeServiceCall(call).c_str());
    // Queries read their empty answer as false / 0 / "", which is what an offline device says.
    return {};
}
