/*
 * Turns floats into display text and whole numbers, with a defined result for NaN and the
 * infinities.
 */
#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace sortie {

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";  // also folds -0 into "0"
    char buf[64];
    // Without a format argument to_chars picks the shortest round-trip text, using an exponent
    // where that is shorter: 1e10 gives "1e+10".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

int RoundToInt(float value) {
    if (std::isnan(value)) return 0;
    double r = std::nearbyint(static_cast<double>(value));  // default rounding: halves to even
    // Converting an out-of-range double to int is undefined, so both ends saturate, infinities
    // included.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

}  // namespace sortie
