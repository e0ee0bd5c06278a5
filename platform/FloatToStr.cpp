#include "FloatToStr.h"

#include <cmath>

#include "DecimalDigits.h"

namespace tsc {

namespace {

constexpr int kRoughDigits = 18;
constexpr std::size_t kDigits = 15;
// Fixed form for decimal exponents E (10^(E-1) <= |v| < 10^E) from -3 to 15.
constexpr int kFixedMinExponent = -3;
constexpr int kFixedMaxExponent = 15;

} // namespace

std::string FloatToStr(double value, std::string_view separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // 18 significant digits, exactly rounded, then 15, a 16th digit of 5 or more rounding
    // up.
    DecimalDigits d = decimalDigits(std::fabs(value), kRoughDigits);
    roundDigits(d, kDigits);
    std::string& digits = d.digits;
    digits.erase(digits.find_last_not_of('0') + 1);
    const int exponent = d.exponent + 1;

    std::string text = value < 0 ? "-" : "";
    const auto count = static_cast<int>(digits.size());
    // Only used where exponent > 0 (fixed form, integer digits) or exponent ≤ 0 (zeros
    // after the separator).
    const auto places = static_cast<std::size_t>(exponent > 0 ? exponent : -exponent);
    if (exponent > kFixedMaxExponent || exponent < kFixedMinExponent) {
        text += digits[0];
        if (count > 1) {
            text += separator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    } else if (exponent >= 1) {
        if (count <= exponent) {
            text += digits;
            text.append(places - digits.size(), '0');
        } else {
            text.append(digits, 0, places);
            text += separator;
            text.append(digits, places);
        }
    } else {
        text += '0';
        text += separator;
        text.append(places, '0');
        text += digits;
    }
    return text;
}

} // namespace tsc
