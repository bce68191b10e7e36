// Numbers as the programs' texts write them.
#include "numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// to_chars writes no closing zero byte, so the string ends at result.ptr. The general form drops
// trailing zeros: at six digits 0.5 gives "0.5" and 1000000 gives "1e+06".
std::string significant(double value, int digits) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string trimmedDecimals(double value, int decimals) {
    char text[512];  // "%f" of the largest double needs 317 bytes
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    // Without a point the zeros belong to the whole number: 640 at no decimals must not become
    // "64". With one, "640.000000" loses its zeros back to the point, then the point.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

std::string formatNumber(double value) {
    if (!std::isfinite(value)) return "";
    std::string out = trimmedDecimals(value, 6);
    // A small negative ends here: -0.0000001 is printed as "-0.000000" and trimmed to "-0".
    if (out == "-0") out.erase(0, 1);  // "0"
    return out;
}

std::string fixedDecimals(double value, int decimals) {
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The unrounded value decides, so 999.999 still takes two decimals and gives "1000.00".
std::string pageSeconds(double value) { return fixedDecimals(value, value >= 1000 ? 1 : 2); }

std::string twoDigits(double value) {
    char text[32];
    // The # keeps the zeros %g would drop: 0.05 gives "0.050", not "0.05".
    std::snprintf(text, sizeof text, "%#.2g", value);
    return text;
}

std::string sixDigits(double value) { return significant(value, 6); }

std::string nineDigits(double value) { return significant(value, 9); }

void appendNineDigits(std::string& into, double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    into.append(buffer, result.ptr);
}

std::string shortestDigits(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void appendWhole(std::string& into, long long value) {
    // The lowest long long takes 20 characters with its sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    into.append(buffer, result.ptr);
}
