/*
 * Compares a fast conversion of doubles to 18 significant digits with std::to_chars, which serves
 * as the reference. Both results are brought into the same form, an integer significand and a
 * decimal exponent, and must match exactly. Hand-picked rows come first, then random doubles, then
 * values built to lie next to or exactly on a tie in the 19th digit, where rounding is hardest.
 * Fixed seeds make a failing value come up again on the next run.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/EighteenDigits.h"

namespace tsc {
namespace {

// std::to_chars' 18 significant digits, exactly rounded with ties to even: the oracle.
EighteenDigits libraryDigits(double v)
{
    // Takes positive finite values only, as a minus sign would be read as a digit and "inf" has no
    // 'e' to stop at. Precision 17 gives one digit before the point and 17 after it: 1e22 becomes
    // "1.00000000000000000e+22", so significand 10^17 and exponent 22. Eighteen digits fit into 64
    // bits.
    char buffer[40];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 17).ptr;
    EighteenDigits d{0, 0};
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.significand = d.significand * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
    // from_chars accepts a leading minus but not a plus.
    if (*p == '+')
        ++p;
    std::from_chars(p, end, d.exponent);
    return d;
}

double fromBits(std::uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

::testing::AssertionResult sameAsLibrary(double v)
{
    const EighteenDigits got = eighteenDigits(v);
    const EighteenDigits want = libraryDigits(v);
    if (got.significand == want.significand && got.exponent == want.exponent)
        return ::testing::AssertionSuccess();
    char hex[40];
    // %a writes the double in hexadecimal, so the message names the exact value.
    std::snprintf(hex, sizeof hex, "%a", v);
    return ::testing::AssertionFailure()
           << hex << ": " << got.significand << "e" << got.exponent << ", to_chars "
           << want.significand << "e" << want.exponent;
}

TEST(EighteenDigits, HandPickedValues)
{
    struct Row {
        double value;
        std::uint64_t significand;
        int exponent;
    };
    // A row stands for significand * 10^(exponent - 17). 1e23 has no exact double; the nearest
    // lies just below, hence the nines and exponent 22.
    const Row rows[] = {
        {1, 100000000000000000u, 0},
        {212.8975329567985, 212897532956798500u, 2},
        {0.30000000000000004, 300000000000000044u, -1},
        {4.9e-324, 494065645841246544u, -324},
        {1.7976931348623157e308, 179769313486231571u, 308},
        {1e23, 999999999999999916u, 22},
        {1e22, 100000000000000000u, 22},
        // 2^60 = 1152921504606846976: the 19th digit 6 rounds up.
        {0x1p60, 115292150460684698u, 18},
        // 1e-5 is 1.00000000000000008180305391403130954586231382563710212708e-5.
        {1e-5, 100000000000000008u, -5},
        {1e18, 100000000000000000u, 18},
        {999999999999999872.0, 999999999999999872u, 17},
    };
    for (const Row& row : rows) {
        const EighteenDigits d = eighteenDigits(row.value);
        EXPECT_EQ(d.significand, row.significand) << row.value;
        EXPECT_EQ(d.exponent, row.exponent) << row.value;
    }
}

// 100000000000000012|5 keeps its even 2, while 100000000000000037|5 goes up to the even 38.
// Rounding halves upwards would give 13 in the first case.
TEST(EighteenDigits, ExactTiesGoToEven)
{
    // 1000000000000000.125 and .375 are doubles (m / 8): 19 digits, the last a 5.
    EXPECT_EQ(eighteenDigits(1000000000000000.125).significand, 100000000000000012u);
    EXPECT_EQ(eighteenDigits(1000000000000000.375).significand, 100000000000000038u);
}

TEST(EighteenDigits, DecimalExponentOfPowersOfTwo)
{
    // The range goes beyond the binary exponents of a double on both sides. For negative e the
    // floor matters: e = -1 gives -0.301 and must yield -1, where a plain cast would give 0.
    for (int e = -1200; e <= 1200; ++e)
        ASSERT_EQ(floorLog10Pow2(e),
                  static_cast<int>(std::floor(e * 0.301029995663981195213738894724493027L)))
            << e;
}

TEST(EighteenDigits, SameAsToCharsOnRandomDoublesOfEveryMagnitude)
{
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 2'000'000; ++i) {
        // The shift clears the sign bit, since libraryDigits reads positive values only.
        const std::uint64_t bits = random() >> 1;
        if ((bits >> 52) == 0x7ff || bits == 0)
            continue;
        ASSERT_TRUE(sameAsLibrary(fromBits(bits)));
    }
}

TEST(EighteenDigits, SameAsToCharsNextToTiesOfTheEighteenthDigit)
{
    // The nearest doubles to 19-digit decimals ending in 5, and their neighbours: the 19th
    // digit onwards is nearly a half, where the product alone cannot decide.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> head(100000000000000000u, 999999999999999999u);
    // The range reaches into the subnormal numbers below and past the largest double above; texts
    // that overflow are skipped after parsing.
    std::uniform_int_distribution<int> exponent(-340, 290);
    for (int i = 0; i < 300'000; ++i) {
        const std::string text = std::to_string(head(random)) + "5e" + std::to_string(exponent(random));
        double v = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
        if (result.ec != std::errc() || v == 0 || std::isinf(v))
            continue;
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Adjacent bit patterns are adjacent doubles. The smallest value here is about 1e-322,
        // some twenty steps above zero, so bits - 1 does not reach zero.
        for (const std::uint64_t b : {bits - 1, bits, bits + 1})
            ASSERT_TRUE(sameAsLibrary(fromBits(b)));
    }
}

TEST(EighteenDigits, SameAsToCharsOnExactTies)
{
    // m / 2^j whose exact decimal expansion has 19 digits ending in 5.
    std::mt19937_64 random(11);
    int tested = 0;
    for (int j = 1; j <= 25; ++j) {
        // five becomes 5^j. Since m / 2^j = m * 5^j / 10^j, the digits of the value are those of m
        // * 5^j.
        std::uint64_t five = 1;
        for (int i = 0; i < j; ++i)
            five *= 5;
        // Bounds m so that m * 5^j has 19 digits, and below 2^53 so that a double holds m exactly.
        // For j = 1 the lower bound 2 * 10^17 is already too large and the round is skipped; j = 3
        // is the first that fits, from 8 * 10^15.
        const std::uint64_t low = (1000000000000000000u + five - 1) / five;
        const std::uint64_t high =
            std::min<std::uint64_t>(10000000000000000000u / five, std::uint64_t{1} << 53);
        if (low >= high)
            continue;
        std::uniform_int_distribution<std::uint64_t> m(low, high - 1);
        for (int i = 0; i < 2000; ++i) {
            // An odd m makes the last digit of m * 5^j a 5, and ldexp divides by 2^j without
            // rounding.
            const double v = std::ldexp(static_cast<double>(m(random) | 1), -j);
            ASSERT_TRUE(sameAsLibrary(v));
            ++tested;
        }
    }
    // Fails if the bounds ever left no j to test.
    EXPECT_GT(tested, 0);
}

} // namespace
} // namespace tsc
