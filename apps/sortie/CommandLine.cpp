/*
 * Parses option values with std::from_chars, which ignores the locale and skips no leading blanks,
 * so " 5" and "+5" are refused. The parsers write out only after all tests have passed, so a
 * default the caller put there survives a bad value.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/core/JsonFile.h"

namespace sortie::cli {

namespace {

std::string Got(const char* text) { return ", got \"" + Printable(text, 60) + "\""; }

}  // namespace

bool WholeNumber(const std::string& option, const char* text, long long min, long long max, long long& out,
                 std::string& error) {
    const size_t n = std::strlen(text);
    long long v = 0;
    auto [end, ec] = std::from_chars(text, text + n, v, 10);
    // "12x" stops parsing at the x, so end falls short of the text's end. A number too large for
    // long long is reported through ec.
    if (n == 0 || ec != std::errc() || end != text + n || v < min || v > max) {
        error = option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + Got(text);
        return false;
    }
    out = v;
    return true;
}

bool Seconds(const std::string& option, const char* text, double min, double max, double& out, std::string& error) {
    const size_t n = std::strlen(text);
    double v = 0;
    auto [end, ec] = std::from_chars(text, text + n, v, std::chars_format::general);
    // from_chars also reads "inf" and "nan". NaN compares false with both bounds, so only the
    // isfinite test stops it.
    if (n == 0 || ec != std::errc() || end != text + n || !std::isfinite(v) || v < min || v > max) {
        error = option + " needs a number of seconds from " + std::to_string(static_cast<long long>(min)) + " to " +
                std::to_string(static_cast<long long>(max)) + Got(text);
        return false;
    }
    out = v;
    return true;
}

bool Seed(const std::string& option, const char* text, unsigned long long& out, std::string& error) {
    const size_t n = std::strlen(text);
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(text, text + n, v, 10);
    // Needs no range test: a value above the type's maximum sets ec, and a minus sign is not
    // accepted for an unsigned type.
    if (n == 0 || ec != std::errc() || end != text + n) {
        error = option + " needs a whole number from 0 to 18446744073709551615" + Got(text);
        return false;
    }
    out = v;
    return true;
}

}  // namespace sortie::cli
