// KivServicesRecording: keeps calls in order and answers queries from its table.
#include "platform/KivServicesRecording.h"

#include "platform/KivServices.h"

#include <memory>

KivServicesRecording* KivServicesRecording::install() {
    auto recorder = std::make_unique<KivServicesRecording>();
    KivServicesRecording* raw = recorder.get();
    // The returned previous plug-in is discarded and so destroyed here; a pointer from an earlier
    // install() dangles from now on.
    KivServices::setPlugin(std::move(recorder));
    return raw;
}

orb::Value KivServicesRecording::call(const KivServiceCall& call) {
    calls.push_back(call);
    // The key leaves out the arguments, so one entry such as
    // "GooglePlay.main_getPlayerAccountField" answers every field with the same value.
    const auto it = answers.find(call.plugin + "." + call.method);
    return it == answers.end() ? orb::Value() : it->second;
}

std::vector<KivServiceCall> KivServicesRecording::callsTo(const std::string& plugin) const {
    if (plugin.empty()) return calls;
    std::vector<KivServiceCall> out;
    for (const auto& c : calls)
        if (c.plugin == plugin) out.push_back(c);
    return out;
}
