// KivServicesDesktop: logs each plug-in call as one debug line, keeps scores and achievements
// locally, and hands the two views to whoever shows them.
//
// An achievement's level is read from its configured name ("level_10" → 10), the only place the
// name says it. Main thread only.
#include "platform/KivServicesDesktop.h"

#include "base/Log.h"

#include <cstdlib>

namespace {

// The level in "level_N", or 0 for any other name.
int levelOf(const std::string& name) {
    const std::string prefix = "level_";
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return 0;
    char* end = nullptr;
    const long n = std::strtol(name.c_str() + prefix.size(), &end, 10);
    return *end == '\0' && n > 0 && n < 1000 ? int(n) : 0;
}

std::string textArg(const KivServiceCall& call, size_t i) {
    return i < call.args.size() && call.args[i].getType() == orb::Value::Type::String
               ? call.args[i].asString()
               : std::string();
}

} // namespace

KivServicesDesktop::KivServicesDesktop(KivLocalRecords::Clock now) : records_(std::move(now)) {}

KivLocalRecords& KivServicesDesktop::getRecords() {
    records_.loadIfMoved();
    return records_;
}

orb::Value KivServicesDesktop::call(const KivServiceCall& call) {
    ORB_LOGD("SERVICES", "%s", describeServiceCall(call).c_str());
    if (call.plugin != "GooglePlay") return {};
    if (call.method == "lb_submitScore" && textArg(call, 0) == kLeaderboard &&
        call.args.size() == 2) {
        getRecords().submitScore(call.args[1].asInt());
    } else if (call.method == "lb_showLeaderboard" && textArg(call, 0) == kLeaderboard) {
        if (onShowLeaderboard) onShowLeaderboard();
    } else if (call.method == "ach_unlockAchievement" && !textArg(call, 0).empty()) {
        getRecords().unlock(textArg(call, 0), levelOf(textArg(call, 0)));
    } else if (call.method == "ach_showAchievements") {
        if (onShowAchievements) onShowAchievements();
    }
    // Queries read their empty answer as false / 0 / "", which is what an offline device says.
    return {};
}
