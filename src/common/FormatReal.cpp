#include "common/FormatReal.h"

#include <charconv>
#include <cmath>

namespace huecast {

std::string FormatReal(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";  // also for -0.0
    char text[64];
    // Shortest-form %.15g: scientific exactly when the rounded exponent is below -4 or at least 15.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    std::string digits(text, result.ptr);
    const auto e = digits.find('e');
    if (e == std::string::npos)
        return digits;
    std::string mantissa = digits.substr(0, e);
    const int exponent = std::stoi(digits.substr(e + 1));
    return mantissa + "E" + std::to_string(exponent);
}

}  // namespace huecast
