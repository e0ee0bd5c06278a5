#pragma once
// A positive double as `count` significant decimal digits, exactly rounded (ties to even):
//   decimalDigits(212.8975329567985, 18) -> {"212897532956798500", 2}
//   decimalDigits(4.9e-324, 3)           -> {"494", -324}
// The first digit is never 0 and has the weight 10^exponent.
//
// roundDigits keeps the first `count` digits (count < digits.size()), rounding the
// magnitude up when the first dropped digit is 5 or more (halves up, not to even); a carry
// out of the first digit gives "1" followed by zeros one place up. With count 0 the
// result is "1" one place up, or no digits at all.
//   {"12345", 0}, 3 -> {"123", 0}       {"12350", 0}, 3 -> {"124", 0}
//   {"19961", 0}, 3 -> {"200", 0}       {"99951", 2}, 3 -> {"100", 3}
//   {"96", -1}, 0   -> {"1", 0}         {"42", -1}, 0   -> {"", -1}

#include <cstddef>
#include <string>

namespace tsc {

struct DecimalDigits {
    std::string digits;
    int exponent;
};

DecimalDigits decimalDigits(double magnitude, int count);

void roundDigits(DecimalDigits& d, std::size_t count);

} // namespace tsc
