// The services facade's start-up calls, in their order, as the recording plug-in describes them.
// One list for every test that checks start-up, so a change of order is made (and seen) once.
#pragma once

#include <string>
#include <vector>

namespace gametest {

inline const std::vector<std::string> kServicesInitCalls = {
    "Admob.init()",
    "OneSignal.init()",
    "OneSignal.promptLocation()",
    "OneSignal.idsAvailable()",
    "OneSignal.setSubscription(true)",
    "GoogleAnalytics.init()",
    "GoogleAnalytics.enableAdvertisingTracking(true)",
    "GoogleAnalytics.startSession()",
    "GoogleAnalytics.dispatchPeriodically(120)",
    "Review.init()",
    "GooglePlay.main_init()",
};

// `first` followed by `rest`.
inline std::vector<std::string> joined(std::vector<std::string> first,
                                       const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

} // namespace gametest
