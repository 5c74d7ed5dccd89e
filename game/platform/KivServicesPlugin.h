// KivServicesPlugin: the seam between the services facade and the platform's service plug-ins
// (advertising, game services, analytics, push notifications, review prompt).
//
// Every facade operation becomes one call: the plug-in's name ("Admob", "OneSignal",
// "GoogleAnalytics", "Review", "GooglePlay"), the facade operation's name ("cache",
// "lb_submitScore", ...) and its arguments, names already mapped ("gameover", "ldb1").
// Implementations: desktop (logs each call), recording (tests), and on Android a JNI one.
// Main thread only; calls never fail visibly (queries answer an empty value when unknown).
#pragma once

#include "base/Value.h"

#include <string>
#include <vector>

struct KivServiceCall {
    std::string plugin;
    std::string method;
    std::vector<orb::Value> args;

    bool operator==(const KivServiceCall&) const = default;
};

class KivServicesPlugin {
public:
    virtual ~KivServicesPlugin() = default;
    // Performs one call; the answer for queries (bool, int, text), an empty value otherwise.
    virtual orb::Value call(const KivServiceCall& call) = 0;
};

// "Plugin.method(arg, ...)" with texts quoted: the form logs and test messages print.
std::string describeServiceCall(const KivServiceCall& call);
