// describeServiceCall: the one-line form of a plug-in call used by the desktop log and by
// test failure messages. Pure formatting.
#include "platform/KivServicesPlugin.h"

namespace {

std::string describeValue(const orb::Value& v) {
    switch (v.getType()) {
    case orb::Value::Type::Null: return "null";
    case orb::Value::Type::Bool: return v.asBool() ? "true" : "false";
    case orb::Value::Type::String: return "\"" + v.asString() + "\"";
    default: return v.asString();
    }
}

} // namespace

std::string describeServiceCall(const KivServiceCall& call) {
    std::string out = call.plugin + "." + call.method + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i) out += ", ";
        out += describeValue(call.args[i]);
    }
    return out + ")";
}
