/*
 * Checks the number labels made by two format strings, one with an exponent and one with grouped
 * thousands. Each table row is formatted twice with the two separators exchanged, so a mix-up
 * between decimal and thousands separator shows. Further tests cover values that are not finite,
 * which look the same in both formats, and a format string that is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/FormatFloat.h"

namespace {

using tsc::FormatFloat;
using tsc::kCurrentAxisFormat;
using tsc::kDefaultValueFormat;

struct Case {
    double value;
    const char* point; // decimal "." thousands ","
    const char* comma; // decimal "," thousands "."
};

// gtest finds this function through the namespace of Case and uses it to show a failing parameter;
// hexfloat gives the exact value, where a decimal print could hide the last bits.
void PrintTo(const Case& c, std::ostream* os) { *os << std::hexfloat << c.value; }

class CurrentAxisLabel : public testing::TestWithParam<Case> {};

TEST_P(CurrentAxisLabel, MatchesTheLeftAxisTable)
{
    const Case& c = GetParam();
    EXPECT_EQ(FormatFloat(kCurrentAxisFormat, c.value, ".", ","), c.point);
    EXPECT_EQ(FormatFloat(kCurrentAxisFormat, c.value, ",", "."), c.comma);
}

// Up to three significant digits, trailing zeros dropped, and an exponent with a sign and at least
// two digits. 9.996e-11 rounds to 10.0e-11, which carries into the exponent and leaves "1E-10".
// 1.125 is exact in binary, so it is a true half and goes up to 1.13.
INSTANTIATE_TEST_SUITE_P(
    FormatFloat, CurrentAxisLabel,
    testing::Values(Case{2.5e-10, "2.5E-10", "2,5E-10"},
                    Case{1.37183003969862e-9, "1.37E-09", "1,37E-09"},
                    Case{1.09217606917006e-18, "1.09E-18", "1,09E-18"},
                    Case{1e-12, "1E-12", "1E-12"},
                    Case{9.996e-11, "1E-10", "1E-10"},
                    Case{1e-100, "1E-100", "1E-100"},
                    Case{0.0, "0E+00", "0E+00"},
                    Case{-2.5e-10, "-2.5E-10", "-2,5E-10"},
                    // Halves upwards, on the magnitude.
                    Case{1.125, "1.13E+00", "1,13E+00"},
                    Case{-1.125, "-1.13E+00", "-1,13E+00"},
                    Case{1.124999, "1.12E+00", "1,12E+00"},
                    // A zero in the middle stays; a trailing one goes.
                    Case{1.05e3, "1.05E+03", "1,05E+03"},
                    Case{1.5e3, "1.5E+03", "1,5E+03"},
                    Case{-0.0, "0E+00", "0E+00"},
                    Case{1.7976931348623157e308, "1.8E+308", "1,8E+308"},
                    Case{4.9406564584124654e-324, "4.94E-324", "4,94E-324"}));

class DefaultValueLabel : public testing::TestWithParam<Case> {};

TEST_P(DefaultValueLabel, MatchesTheBottomAxisTable)
{
    const Case& c = GetParam();
    EXPECT_EQ(FormatFloat(kDefaultValueFormat, c.value, ".", ","), c.point);
    EXPECT_EQ(FormatFloat(kDefaultValueFormat, c.value, ",", "."), c.comma);
}

// Up to three decimals, trailing zeros dropped. Rounding comes before grouping: -999.99951 becomes
// -1000.000 and so gains a separator, "-1,000". A value that rounds to nothing loses its sign too,
// so -1.09E-18 is "0". Large values keep their integer digits, as 2^50 does with all sixteen.
INSTANTIATE_TEST_SUITE_P(
    FormatFloat, DefaultValueLabel,
    testing::Values(Case{200, "200", "200"}, Case{212.5, "212.5", "212,5"},
                    Case{399.9996, "400", "400"}, Case{1000, "1,000", "1.000"},
                    Case{1234.5678, "1,234.568", "1.234,568"},
                    // The legend rows of the default run.
                    Case{1.09217606917006e-18, "0", "0"},
                    Case{-1.09217606917006e-18, "0", "0"},
                    Case{0.0, "0", "0"}, Case{0.0005, "0.001", "0,001"},
                    Case{0.00049, "0", "0"}, Case{0.0104, "0.01", "0,01"},
                    Case{-999.99951, "-1,000", "-1.000"}, Case{999999.5, "999,999.5", "999.999,5"},
                    Case{100000, "100,000", "100.000"}, Case{1234567, "1,234,567", "1.234.567"},
                    Case{1e20, "100,000,000,000,000,000,000", "100.000.000.000.000.000.000"},
                    Case{0x1p50, "1,125,899,906,842,624", "1.125.899.906.842.624"}));

TEST(FormatFloat, WritesNonFiniteAsFloatToStrDoes)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto format : {kCurrentAxisFormat, kDefaultValueFormat}) {
        EXPECT_EQ(FormatFloat(format, -inf, ".", ","), "-INF");
        EXPECT_EQ(FormatFloat(format, inf, ".", ","), "INF");
        EXPECT_EQ(FormatFloat(format, std::nan(""), ".", ","), "NAN");
    }
}

TEST(FormatFloat, RefusesAFormatItDoesNotKnow)
{
    // An unknown format must throw rather than fall back to one of the two known ones, which would
    // put a wrong label on an axis unnoticed.
    EXPECT_THROW(FormatFloat("0.00", 1, ".", ","), std::invalid_argument);
}

} // namespace
