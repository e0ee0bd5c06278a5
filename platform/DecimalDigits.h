#pragma once
// A positive double as `count` significant decimal digits, exactly rounded (ties to even):
//   decimalDigits(212.8975329567985, 18) -> {"212897532956798500", 2}
//   decimalDigits(4.9e-324, 3)           -> {"494", -324}
// The first digit is never 0 and has the weight 10^exponent.

#include <string>

namespace tsc {

struct DecimalDigits {
    std::string digits;
    int exponent;
};

DecimalDigits decimalDigits(double magnitude, int count);

} // namespace tsc
