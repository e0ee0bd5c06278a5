/*
 * Checks that a double is written with the fewest digits that still read back to the same value,
 * with the given separator and an exponent of at least two digits. Fixed rows pin the notation,
 * and random bit patterns test the way back.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "output/ShortestNumber.h"

namespace {

using tsc::shortestNumberText;

TEST(ShortestNumber, WritesTheShortestRoundTripText)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 4.9e-324 is the smallest positive double; one digit is enough to single it out, and 5 is the
    // nearest, hence "5e-324".
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {200, "200"},
        {200.10000000000002, "200.10000000000002"},
        {0.30000000000000004, "0.30000000000000004"},
        {0.1, "0.1"},
        {1.5e-18, "1.5e-18"},
        {1e-05, "1e-05"},
        {-1.602e-19, "-1.602e-19"},
        {1e20, "1e+20"},
        {1.0921760691700619e-18, "1.0921760691700619e-18"},
        {4.9e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.0, "0"},
        {-0.0, "-0"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestNumberText(c.value, "."), c.text) << c.text;
}

TEST(ShortestNumber, UsesTheLocalesSeparator)
{
    EXPECT_EQ(shortestNumberText(0.5, ","), "0,5");
    EXPECT_EQ(shortestNumberText(1.5e-18, ","), "1,5e-18");
    EXPECT_EQ(shortestNumberText(200, ","), "200");
    EXPECT_EQ(shortestNumberText(-2.2250738585072014e-308, "٫"), "-2٫2250738585072014e-308");
}

TEST(ShortestNumber, ReadsBackToTheSameBits)
{
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // The text of a NaN does not carry its payload bits. Infinities stay in the test, since
        // from_chars reads "inf".
        if (std::isnan(value))
            continue;
        std::string text = shortestNumberText(value, ",");
        // from_chars accepts "." whatever the locale, so the comma is changed back first.
        for (char& ch : text)
            if (ch == ',')
                ch = '.';
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        std::uint64_t backBits;
        std::memcpy(&backBits, &back, sizeof back);
        // Comparing bits is stricter than ==, which takes -0 and 0 as equal.
        ASSERT_EQ(backBits, bits) << text;
    }
}

TEST(ShortestNumber, ListingLineHasSevenSpaces)
{
    EXPECT_EQ(tsc::shortestListingLine({200, -3.5e-13}, "."), "200       -3.5e-13");
}

} // namespace
