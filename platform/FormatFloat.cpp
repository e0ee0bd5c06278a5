/*
 * Formats a double in one of two known formats. FormatFloat checks the format string first,
 * answers NaN and infinities itself and hands finite values to scientific or fixed. Both take 18
 * digits from decimalDigits, cut them with roundTo, which may change the exponent too, and then
 * build the text from digits and exponent.
 */
#include "FormatFloat.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "DecimalDigits.h"

namespace tsc {

namespace {

// FloatToStr's first rounding: 18 significant digits.
constexpr int kDigits = 18;
// "#.##": one digit before the separator and two after.
constexpr int kScientificDigits = 3;
// ".###"
constexpr int kFractionDigits = 3;
// "E+00"
constexpr int kExponentDigits = 2;

using Decimal = DecimalDigits;

Decimal decimalOf(double magnitude)
{
    return decimalDigits(magnitude, kDigits);
}

// Keeps the first `count` digits (0 <= count < digits.size()), rounding the magnitude up
// when the first dropped digit is 5 or more; a carry out of the first digit raises the
// exponent. With count 0 the result is "1" one place up, or no digits at all.
void roundTo(Decimal& d, int count)
{
    // Read before the resize drops this digit.
    const bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (!up)
        return;
    int k = count - 1;
    while (k >= 0 && d.digits[k] == '9')
        d.digits[k--] = '0';
    if (k < 0) {
        // The kept digits were all nines and are now zeros: 9.996e-11 kept to three goes from
        // "999" to "1000", cut back to "100", with the exponent up from -11 to -10.
        d.digits.insert(d.digits.begin(), '1');
        d.digits.resize(count == 0 ? 1 : count);
        ++d.exponent;
    } else {
        ++d.digits[k];
    }
}

std::string scientific(double value, std::string_view decimal)
{
    if (value == 0)
        return "0E+00";
    Decimal d = decimalOf(std::fabs(value));
    roundTo(d, kScientificDigits);
    std::string text = value < 0 ? "-" : "";
    text += d.digits[0];
    // For 2.5e-10 the digits are "250" and last is 1, so one digit follows the separator; for
    // "100" last is 0 and the separator is left out too.
    const std::size_t last = d.digits.find_last_not_of('0');
    if (last != std::string::npos && last > 0) {
        text += decimal;
        text.append(d.digits, 1, last);
    }
    text += 'E';
    text += d.exponent < 0 ? '-' : '+';
    const std::string exponent = std::to_string(std::abs(d.exponent));
    text.append(kExponentDigits > static_cast<int>(exponent.size())
                    ? kExponentDigits - exponent.size() : 0, '0');
    text += exponent;
    return text;
}

std::string fixed(double value, std::string_view decimal, std::string_view thousands)
{
    std::string integer = "0";
    std::string fraction;
    if (value != 0) {
        Decimal d = decimalOf(std::fabs(value));
        // Digits down to the weight 10^-3.
        const int keep = d.exponent + kFractionDigits + 1;
        // Below 0.0001 even the rounding digit is zero. At keep 0, 0.0006 still rounds up to
        // 0.001, while 0.0004 loses all its digits.
        if (keep < 0)
            d.digits.clear();
        else if (keep < kDigits)
            roundTo(d, keep);
        if (!d.digits.empty()) {
            const int count = static_cast<int>(d.digits.size());
            if (d.exponent >= 0) {
                const int integerCount = d.exponent + 1;
                integer = d.digits.substr(0, integerCount);
                integer.append(integerCount > count ? integerCount - count : 0, '0');
                if (integerCount < count)
                    fraction = d.digits.substr(integerCount);
            } else {
                fraction.assign(-d.exponent - 1, '0');
                fraction += d.digits;
            }
            // When the fraction is all zeros, find_last_not_of gives npos, and npos + 1 is 0, so
            // the whole fraction goes: 399.9996 becomes "400".
            fraction.erase(fraction.find_last_not_of('0') + 1);
        }
    }

    // Decided after rounding, so -0.0004 gives "0".
    const bool negative = value < 0 && (integer != "0" || !fraction.empty());
    std::string text = negative ? "-" : "";
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        // n - i digits are still to come, so 1234 gets its separator before the 2.
        if (i > 0 && (n - i) % 3 == 0)
            text += thousands;
        text += integer[i];
    }
    if (!fraction.empty()) {
        text += decimal;
        text += fraction;
    }
    return text;
}

} // namespace

std::string FormatFloat(std::string_view format, double value, std::string_view decimal,
                        std::string_view thousands)
{
    const bool isScientific = format == kCurrentAxisFormat;
    // An unknown format throws even for NaN or an infinity, since this check comes first.
    if (!isScientific && format != kDefaultValueFormat)
        throw std::invalid_argument("FormatFloat: unknown format " + std::string(format));
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return isScientific ? scientific(value, decimal) : fixed(value, decimal, thousands);
}

} // namespace tsc
