#pragma once

#include <cmath>
#include <cstdint>

#include "platform/Error.h"

namespace net::reruveruz::detail {

// Integer remainder as the engine's arithmetic defines it: truncating, the
// sign of the dividend, and a thrown "Mod by 0 Error." for a zero divisor.
inline int32_t mod(int32_t a, int32_t b) {
    if (b == 0) throw platform::Error("Mod by 0 Error.");
    if (b == -1) return 0; // INT32_MIN % -1 overflows in C++
    return a % b;
}

// A double taken to a 32-bit integer, saturating at the ends and 0 for a NaN,
// where a plain cast would be undefined.
inline int32_t toInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Rounding as the engine defines it: floor(v + 0.5), so 2.5 gives 3 and −0.5 gives 0.
inline int32_t round(double v) { return toInt32(std::floor(v + 0.5)); }

} // namespace net::reruveruz::detail

namespace net::reruveruz {

// The engine's rounding, for the game's layout too: floor(v + 0.5) as a
// 32-bit integer (saturating, 0 for a NaN).
inline int32_t roundHalfUp(double v) { return detail::round(v); }

} // namespace net::reruveruz
