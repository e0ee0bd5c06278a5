/*
 * Checks the conversion of a double to a digit string with the power of ten of its first digit,
 * and the rounding of such a string to fewer digits.
 */
#include <gtest/gtest.h>

#include "platform/DecimalDigits.h"

namespace tsc {
namespace {

TEST(DecimalDigits, ExactlyRoundedToTheCount)
{
    const DecimalDigits a = decimalDigits(212.8975329567985, 18);
    EXPECT_EQ(a.digits, "212897532956798500");
    EXPECT_EQ(a.exponent, 2);
    // The stored value is about 4.94e-324, so the third digit is 4, not 0.
    const DecimalDigits b = decimalDigits(4.9e-324, 3);
    EXPECT_EQ(b.digits, "494");
    EXPECT_EQ(b.exponent, -324);
}

TEST(RoundDigits, HalvesUpWithTheCarry)
{
    // The first dropped digit decides: 124|49 stays 124. A carry through all nines raises the
    // exponent, as 999|51 becomes "100" with 3 instead of 2.
    const struct {
        DecimalDigits in;
        std::size_t count;
        DecimalDigits out;
    } rows[] = {
        {{"12345", 0}, 3, {"123", 0}},  {{"12350", 0}, 3, {"124", 0}},
        {{"12449", 0}, 3, {"124", 0}},  {{"19961", 0}, 3, {"200", 0}},
        {{"99951", 2}, 3, {"100", 3}},  {{"99949", 2}, 3, {"999", 2}},
        {{"96", -1}, 0, {"1", 0}},      {{"42", -1}, 0, {"", -1}},
        {{"95", -4}, 1, {"1", -3}},     {{"999999999999999500", 5}, 15, {"100000000000000", 6}},
    };
    for (const auto& r : rows) {
        DecimalDigits d = r.in;
        roundDigits(d, r.count);
        EXPECT_EQ(d.digits, r.out.digits) << r.in.digits << " to " << r.count;
        EXPECT_EQ(d.exponent, r.out.exponent) << r.in.digits << " to " << r.count;
    }
}

} // namespace
} // namespace tsc
