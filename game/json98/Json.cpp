// json98::Json: construction, the kind-driven copy, member and item lookup, typed accessors.
//
// Copies go through a temporary before replacing our own storage, so assigning a value from
// one of its own members (`v = v["inner"]`) stays well defined. Conversions to integers clamp
// to the target range first (a NaN reads 0) so that no input can make the cast undefined.
// Main thread only; nul_json is built before main and never written.
#include "json98/Json.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace json98 {

// Keeps a kind tag beside separate storage for number or flag, text, items and members.
// Constructors fill one storage and set the tag; copying, moving and assigning carry only the
// storage the source's tag names. Plain accessors ignore the tag, so old storage stays readable:
// after a String is assigned over Int 7, int_value() still gives 7. Key lookups and accessors with
// a default do consult it.
const Json Json::nul_json;

namespace {

template <class Integer> Integer truncated(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Integer>::min());
    // For a 64-bit long the maximum rounds up to 2^63 as a double, which no long can hold;
    // comparing with >= below catches that value before the cast.
    constexpr double hi = static_cast<double>(std::numeric_limits<Integer>::max());
    if (v <= lo) return std::numeric_limits<Integer>::min();
    if (v >= hi) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(v);
}

} // namespace

Json::Json() = default;

Json::Json(int value) : kind_(Int) { setNumber(static_cast<double>(value)); }

Json::Json(double value) : kind_(Double) { setNumber(value); }

Json::Json(bool value) : kind_(Bool) { setFlag(value); }

Json::Json(const std::string& value) : string_(value), kind_(String) {}

// A null pointer gives an empty String, not Null; building std::string from null would be
// undefined.
Json::Json(const char* value) : string_(value ? value : ""), kind_(String) {}

Json::Json(const array& items) : arrayItems_(items), kind_(Array) {}

Json::Json(const object& members) : objectItems_(members), kind_(Object) {}

Json::Json(const Json& other) : Json() { *this = other; }

// Being noexcept lets a growing std::vector<Json> move its items instead of copying them deeply.
// The swaps leave the source's container empty while its kind stays.
Json::Json(Json&& other) noexcept : kind_(other.kind_) {
    switch (kind_) {
    case Int:
    case Double: std::memcpy(numberOrFlag_, other.numberOrFlag_, sizeof numberOrFlag_); break;
    case Bool: numberOrFlag_[0] = other.numberOrFlag_[0]; break;
    case String: string_.swap(other.string_); break;
    case Array: arrayItems_.swap(other.arrayItems_); break;
    case Object: objectItems_.swap(other.objectItems_); break;
    case Null: break;
    }
}

Json::~Json() = default;

// No move assignment is declared, so assigning a temporary also comes here and copies.
Json& Json::operator=(const Json& other) {
    if (this == &other) return *this;
    // Read before any swap, because `other` may live inside our own storage and be gone by the
    // time the kind is set.
    const Kind kind = other.kind_;
    switch (kind) {
    case Int:
    case Double: std::memcpy(numberOrFlag_, other.numberOrFlag_, sizeof numberOrFlag_); break;
    case Bool: numberOrFlag_[0] = other.numberOrFlag_[0]; break;
    case String: {
        std::string copy = other.string_;
        string_.swap(copy);
        break;
    }
    case Array: {
        array copy = other.arrayItems_;
        arrayItems_.swap(copy);
        break;
    }
    case Object: {
        object copy = other.objectItems_;
        // In `v = v["inner"]` with an object inside, this swap hands the old members, `other`
        // among them, to `copy`, which destroys them at the end of the block. Nothing may touch
        // `other` after that.
        objectItems_.swap(copy);
        break;
    }
    case Null: break;
    }
    kind_ = kind;
    return *this;
}

const Json& Json::operator[](const std::string& key) const {
    if (kind_ != Object) return nul_json;
    const auto it = objectItems_.find(key);
    return it == objectItems_.end() ? nul_json : it->second;
}

// Chosen for every non-const Json, even for a mere read, so looking up a missing key adds it. Map
// nodes do not move, so references to other members survive the insertion.
Json& Json::operator[](const std::string& key) {
    if (kind_ == Null) kind_ = Object;
    const auto it = objectItems_.find(key);
    if (it != objectItems_.end()) return it->second;
    return objectItems_.emplace(key, nul_json).first->second;
}

const Json& Json::operator[](std::size_t index) const { return arrayItems_[index]; }

Json& Json::operator[](std::size_t index) { return arrayItems_[index]; }

int Json::int_value() const { return truncated<int>(double_value()); }

long Json::long_value() const { return truncated<long>(double_value()); }

float Json::float_value() const { return static_cast<float>(double_value()); }

// Not meaningful for a flag: Json(true) has only its first byte set, which reads as a tiny double,
// so int_value() gives 0, not 1.
double Json::double_value() const {
    double v;
    std::memcpy(&v, numberOrFlag_, sizeof v);
    return v;
}

bool Json::bool_value() const { return numberOrFlag_[0] != 0; }

const std::string& Json::string_value() const { return string_; }

const Json::array& Json::array_items() const { return arrayItems_; }

const Json::object& Json::object_items() const { return objectItems_; }

// Only Null selects `def`: a newly built String "5" gives 0, not the default.
int Json::int_value(int def) const { return kind_ == Null ? def : int_value(); }

long Json::long_value(long def) const { return kind_ == Null ? def : long_value(); }

bool Json::bool_value(bool def) const { return kind_ == Null ? def : bool_value(); }

float Json::float_value(float def) const { return kind_ == Null ? def : float_value(); }

double Json::double_value(double def) const { return kind_ == Null ? def : double_value(); }

// Returns a copy because `def` is often a temporary that a reference would outlive.
std::string Json::string_value(const std::string& def) const {
    return kind_ == Null ? def : string_;
}

void Json::setNumber(double value) { std::memcpy(numberOrFlag_, &value, sizeof value); }

void Json::setFlag(bool value) { numberOrFlag_[0] = value ? 1 : 0; }

} // namespace json98
