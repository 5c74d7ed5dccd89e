/*
 * Reads a stored value as whatever type the caller asks for, falling back to a default when the
 * stored type does not fit. Text goes through one number parser, and asInt and asFloat reach
 * strings by way of asDouble, so they agree on what a string means. On a mismatch the const
 * container accessors return a shared empty container, while the non-const ones overwrite the
 * value.
 */
#include "base/Value.h"

#include <cstdlib>
#include <sstream>

namespace orb {
namespace {
double parseNumber(const std::string& s) {
    const char* b = s.c_str();
    char* e = nullptr;
    double d = std::strtod(b, &e);
    // strtod stops at the first character it cannot use: "12px" gives 12, while "abc" leaves e at
    // the start and gives 0.
    return e == b ? 0.0 : d;
}
std::string formatDouble(double d) {
    std::ostringstream os;
    // 17 significant digits let a double read back unchanged; the price is that 0.1 prints as
    // 0.10000000000000001.
    os.precision(17);
    os << d;
    return os.str();
}
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
} // namespace

bool Value::asBool() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int>(v_) != 0;
    case Type::Float: return std::get<float>(v_) != 0.0f;
    case Type::Double: return std::get<double>(v_) != 0.0;
    case Type::String: {
        const auto& s = std::get<std::string>(v_);
        return s == "true" || s == "yes" || parseNumber(s) != 0.0;
    }
    default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return std::get<int>(v_);
    case Type::Float:
    case Type::Double:
    case Type::String: {
        double d = asDouble();
        // Out-of-range values clamp instead of overflowing (undefined behaviour).
        if (!(d == d)) return 0;
        if (d >= 2147483647.0) return 2147483647;
        if (d <= -2147483648.0) return -2147483647 - 1;
        // The cast drops the fraction towards zero, so "-3.9" becomes -3.
        return static_cast<int>(d);
    }
    default: return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Int: return std::get<int>(v_);
    case Type::Float: return std::get<float>(v_);
    case Type::Double: return std::get<double>(v_);
    case Type::String: return parseNumber(std::get<std::string>(v_));
    default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
    case Type::Bool: return std::get<bool>(v_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int>(v_));
    case Type::Float: return formatDouble(std::get<float>(v_));
    case Type::Double: return formatDouble(std::get<double>(v_));
    case Type::String: return std::get<std::string>(v_);
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const {
    auto* p = std::get_if<ValueVector>(&v_);
    return p ? *p : kEmptyVector;
}
const ValueMap& Value::asValueMap() const {
    auto* p = std::get_if<ValueMap>(&v_);
    return p ? *p : kEmptyMap;
}
ValueVector& Value::asValueVector() {
    // Whatever was stored, a string for example, is lost here.
    if (!std::holds_alternative<ValueVector>(v_)) v_ = ValueVector{};
    return std::get<ValueVector>(v_);
}
ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<ValueMap>(v_)) v_ = ValueMap{};
    return std::get<ValueMap>(v_);
}

} // namespace orb
