// RealText: the shortest decimal text that reads back as exactly the same float or double.
//
// std::to_chars gives it where the standard library has the floating-point overloads; the
// browser build's library lacks them, so there the shortest of printf's %g forms (1 to 17
// significant digits) that reads back exactly is taken instead. Either text reads back as the
// same value; the two may spell it differently ("1e+05" for 100000). Pure, no state.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace orb::detail {

// The %g fallback, public so the desktop build can test it too.
template <typename T> std::string shortestRealTextByPrintf(T v) {
    static_assert(std::is_floating_point_v<T>);
    char buf[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        const T back =
            std::is_same_v<T, float> ? T(std::strtof(buf, nullptr)) : T(std::strtod(buf, nullptr));
        if (back == v) break;
    }
    return buf;
}

template <typename T> std::string shortestRealText(T v) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    return shortestRealTextByPrintf(v);
#endif
}

} // namespace orb::detail
