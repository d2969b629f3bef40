// How every real number in a log line or message is written.
#pragma once

#include <string>

namespace huecast {

// At most 15 significant digits, trailing zeros dropped, zero as "0"; fixed notation when the
// magnitude is at least 0.0001 and below 1E15, otherwise mantissa, "E" and exponent with no
// "+" and no leading zeros ("1.5E-5", "1E15"). Always a point as decimal separator, whatever
// the locale. Not-a-number and infinities read "NAN", "INF", "-INF".
std::string FormatReal(double value);

}  // namespace huecast
