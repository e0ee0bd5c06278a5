#include "StrToFloat.h"

#include <cmath>

#include "Exceptions.h"
#include "Extended.h"
#include "PowersOfTen.h"

namespace tsc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent digits stop being read once the exponent reaches this; the digits that
// follow are left over and make the text fail.
constexpr int kExponentStop = 500;

// 10^(-5120) and below make the value 0 without scaling.
constexpr int kZeroScale = -5120;

} // namespace

double StrToFloat(const std::string& text, std::string_view separator)
{
    const auto notANumber = [&] { return EConvertError::notAFloat(text); };
    const std::size_t end = text.size();
    std::size_t i = 0;

    while (i < end && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    // Faults are held back while the text is read: an overflow leaves an infinity,
    // which no later step can turn finite again, and is judged at the end.
    long double value = 0;
    bool mantissaSeen = false;
    while (i < end && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        mantissaSeen = true;
        ++i;
    }
    int fractionDigits = 0;
    if (!separator.empty() && text.compare(i, separator.size(), separator) == 0) {
        i += separator.size();
        mantissaSeen = true;
        while (i < end && isDigit(text[i])) {
            value = value * 10 + (text[i] - '0');
            ++fractionDigits;
            ++i;
        }
    }
    if (!mantissaSeen)
        throw notANumber();

    int exponent = 0;
    if (i < end && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        while (i < end && isDigit(text[i]) && exponent < kExponentStop) {
            exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (i < end && text[i] == ' ')
        ++i;
    if (i != end)
        throw notANumber();

    // fractionDigits can only grow by one per character, so n stays well inside int.
    const long long n = static_cast<long long>(exponent) - fractionDigits;
    bool overflowed = std::isinf(value);
    if (n <= kZeroScale) {
        value = 0;
    } else if (n != 0) {
        const long long m = n < 0 ? -n : n;
        const long double factors[] = {
            powerOfTenSmall(static_cast<int>(m % 32)),
            powerOfTenMiddle(static_cast<int>((m / 32) % 16)),
            powerOfTenLarge(static_cast<int>(m / 512)),
        };
        for (long double factor : factors) {
            if (factor == 1)
                continue;
            value = n > 0 ? value * factor : value / factor;
        }
        overflowed = overflowed || std::isinf(value);
    }
    if (negative)
        value = -value;
    if (overflowed)
        throw notANumber();
    return toDouble(Extended(value));
}

} // namespace tsc
