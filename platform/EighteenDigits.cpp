#include "EighteenDigits.h"

#include <cassert>
#include <charconv>
#include <cstring>

namespace tsc {

namespace {

__extension__ typedef unsigned __int128 Uint128;

struct DecimalPower {
    std::uint64_t high;
    std::uint64_t low;
    int binaryExponent;
    bool exact;
};

#include "DecimalPowersTable.inc"

constexpr std::uint64_t kTenTo17 = 100000000000000000u;
constexpr std::uint64_t kTenTo18 = 1000000000000000000u;

// The rare case: std::to_chars rounds the exact value, ties to even.
EighteenDigits libraryDigits(double magnitude)
{
    // "d.ddddddddddddddddde-ddd": 24 characters.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                       std::chars_format::scientific, 17);
    EighteenDigits d{0, 0};
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.significand = d.significand * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
    if (*p == '+')
        ++p;
    std::from_chars(p, written.ptr, d.exponent);
    return d;
}

} // namespace

EighteenDigits eighteenDigits(double magnitude)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int q = -1074;
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        q = biased - 1075;
    }
    // magnitude = m · 2^q with 2^63 <= m < 2^64.
    const int leading = __builtin_clzll(m);
    m <<= leading;
    q -= leading;

    // A first guess that is right or one too small: 2^(q+63) <= magnitude < 2^(q+64).
    int exponent = floorLog10Pow2(q + 63);
    for (;;) {
        const int k = 17 - exponent;
        assert(k >= kMinDecimalPower && k <= kMaxDecimalPower);
        const DecimalPower& power = kDecimalPowers[k - kMinDecimalPower];
        // X = m · P, 192 bits x2:x1:x0; magnitude · 10^k lies in [X, X + m) · 2^-shift
        // (X itself where P is exact).
        const Uint128 low = static_cast<Uint128>(m) * power.low;
        const Uint128 high = static_cast<Uint128>(m) * power.high;
        const std::uint64_t x0 = static_cast<std::uint64_t>(low);
        const Uint128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
        const Uint128 top = ((high >> 64) + (middle >> 64)) << 64 |
                            static_cast<std::uint64_t>(middle);
        // magnitude · 10^k < 10^19 < 2^64 and X >= 2^190: 127 <= shift <= 136.
        const int shift = -(q + power.binaryExponent);
        const int fractionBits = shift - 64; // of `top`
        std::uint64_t n = static_cast<std::uint64_t>(top >> fractionBits);
        if (n >= kTenTo18) {
            ++exponent;
            continue;
        }
        // The fraction is f = (top mod 2^fractionBits) · 2^64 + x0; half is h · 2^64.
        const Uint128 upper = top & ((Uint128{1} << fractionBits) - 1);
        const Uint128 half = Uint128{1} << (fractionBits - 1);
        bool up;
        if (upper > half || (upper == half && x0 != 0)) {
            up = true; // f > half, and the true fraction is at least f
        } else if (power.exact) {
            up = upper == half && (n & 1) != 0; // the true fraction is f: a tie goes to even
        } else if (upper + 1 < half || (upper + 1 == half && x0 <= 0 - m)) {
            up = false; // f + m <= half
        } else {
            return libraryDigits(magnitude);
        }
        if (up && ++n == kTenTo18) {
            n = kTenTo17;
            ++exponent;
        }
        assert(n >= kTenTo17 && n < kTenTo18);
        return {n, exponent};
    }
}

} // namespace tsc
