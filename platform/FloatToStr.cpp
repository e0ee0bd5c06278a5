/*
 * Writes a double as text with up to 15 significant digits. NaN, infinities and zero leave first;
 * other magnitudes go through decimalDigits for 18 digits, are rounded by hand to 15 and lose
 * their trailing zeros. The digit string and its exponent then pick the scientific, plain integer,
 * split or leading-zero form.
 */
#include "FloatToStr.h"

#include <cmath>

#include "DecimalDigits.h"

namespace tsc {

namespace {

constexpr int kRoughDigits = 18;
constexpr int kDigits = 15;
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
    // Also true for -0.0, which thus gets no sign.
    if (value == 0)
        return "0";

    // 18 significant digits, exactly rounded.
    DecimalDigits rough = decimalDigits(std::fabs(value), kRoughDigits);
    std::string& digits = rough.digits;
    int exponent = rough.exponent + 1;

    // To 15 digits, a 16th digit of 5 or more rounding up.
    const bool roundUp = digits[kDigits] >= '5';
    digits.resize(kDigits);
    if (roundUp) {
        int k = kDigits - 1;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        // Fifteen nines carry into a new digit: 999999999999999.5 becomes "1" with exponent 16,
        // hence "1E15".
        if (k < 0) {
            digits = "1";
            ++exponent;
        } else {
            ++digits[k];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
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
            text.append(exponent - count, '0');
        } else {
            text.append(digits, 0, exponent);
            text += separator;
            text.append(digits, exponent);
        }
    } else {
        // 0.00012 has digits "12" and exponent -3, so three zeros go between the separator and the
        // digits.
        text += '0';
        text += separator;
        text.append(-exponent, '0');
        text += digits;
    }
    return text;
}

} // namespace tsc
