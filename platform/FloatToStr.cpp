#include "FloatToStr.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "EighteenDigits.h"

namespace tsc {

namespace {

constexpr std::uint64_t kTenTo14 = 100000000000000u;
constexpr std::uint64_t kTenTo15 = 1000000000000000u;
// Fixed form for decimal exponents E (10^(E-1) <= |v| < 10^E) from -3 to 15.
constexpr int kFixedMinExponent = -3;
constexpr int kFixedMaxExponent = 15;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Eight digits of v < 10^8, with leading zeros.
void writeEightDigits(char* out, std::uint32_t v)
{
    const std::uint32_t high = v / 10000;
    const std::uint32_t low = v % 10000;
    std::memcpy(out, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

char* put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// `count` <= 15 digits; 16 bytes are copied.
char* putDigits(char* out, const char* digits, int count)
{
    std::memcpy(out, digits, 16);
    return out + count;
}

char* putSeparator(char* out, std::string_view separator)
{
    if (separator.size() == 1) {
        *out = separator[0];
        return out + 1;
    }
    return put(out, separator);
}

// A decimal exponent |e| <= 324 without leading zeros.
char* writeExponent(char* out, int e)
{
    if (e < 0) {
        *out++ = '-';
        e = -e;
    }
    if (e >= 100) {
        *out++ = static_cast<char>('0' + e / 100);
        e %= 100;
        std::memcpy(out, kDigitPairs + 2 * e, 2);
        return out + 2;
    }
    if (e >= 10) {
        std::memcpy(out, kDigitPairs + 2 * e, 2);
        return out + 2;
    }
    *out++ = static_cast<char>('0' + e);
    return out;
}

} // namespace

char* writeFloatText(char* out, double value, std::string_view separator)
{
    if (std::isnan(value))
        return put(out, "NAN");
    if (std::isinf(value))
        return put(out, value < 0 ? "-INF" : "INF");
    if (value == 0)
        return put(out, "0");
    if (value < 0)
        *out++ = '-';

    // 18 significant digits, exactly rounded; then 15, a 16th digit of 5 or more rounding up.
    const EighteenDigits rough = eighteenDigits(std::fabs(value));
    std::uint64_t n = rough.significand / 1000;
    int exponent = rough.exponent + 1;
    if (rough.significand % 1000 >= 500 && ++n == kTenTo15) {
        n = kTenTo14;
        ++exponent;
    }
    // The 15 digits, after one leading zero of the first group of eight; the rest of the
    // buffer lets every copy below take 16 bytes, which the caller's capacity allows.
    char buffer[48];
    writeEightDigits(buffer, static_cast<std::uint32_t>(n / 100000000));
    writeEightDigits(buffer + 8, static_cast<std::uint32_t>(n % 100000000));
    std::memset(buffer + 16, '0', 32);
    const char* const digits = buffer + 1;
    int count = 15;
    while (digits[count - 1] == '0')
        --count;

    if (exponent > kFixedMaxExponent || exponent < kFixedMinExponent) {
        *out++ = digits[0];
        if (count > 1) {
            out = putSeparator(out, separator);
            out = putDigits(out, digits + 1, count - 1);
        }
        *out++ = 'E';
        return writeExponent(out, exponent - 1);
    }
    if (exponent >= 1) {
        // The zeros after the digits fill an integer part longer than the digits.
        if (count <= exponent)
            return putDigits(out, digits, exponent);
        out = putDigits(out, digits, exponent);
        out = putSeparator(out, separator);
        return putDigits(out, digits + exponent, count - exponent);
    }
    *out++ = '0';
    out = putSeparator(out, separator);
    std::memcpy(out, "000", 3);
    out += -exponent;
    return putDigits(out, digits, count);
}

std::string FloatToStr(double value, std::string_view separator)
{
    std::string text(floatTextCapacity(separator), '\0');
    text.resize(static_cast<std::size_t>(writeFloatText(text.data(), value, separator) - text.data()));
    return text;
}

} // namespace tsc
