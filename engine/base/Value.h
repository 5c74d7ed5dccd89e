// `Value`: a small variant (null, bool, int, float, double, string, vector, map) used for
// property lists and loose data. `ValueMap` keeps keys sorted so files round-trip stably.
//
// Conversions follow the usual rules: numbers convert among themselves, strings parse as
// numbers ("12" -> 12, garbage -> 0), "true"/"yes"/non-zero read as true; containers read as
// their defaults for scalar accessors. Accessors never throw.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace orb {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Float, Double, String, Vector, Map };

    Value() = default;
    Value(bool v) : v_(v) {}
    Value(int v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(ValueVector v) : v_(std::move(v)) {}
    Value(ValueMap v) : v_(std::move(v)) {}

    Type getType() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return getType() == Type::Null; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Containers: the stored one, or an empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, bool, int, float, double, std::string, ValueVector, ValueMap> v_;
};

} // namespace orb
