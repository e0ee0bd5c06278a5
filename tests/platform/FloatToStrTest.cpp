/*
 * Checks the text of a double with up to fifteen significant digits, trailing zeros dropped, in
 * fixed or exponent notation, first over a table and then with other separators.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/FloatToStr.h"

namespace tsc {
namespace {

struct Row {
    double value;
    const char* text;
};

class FloatToStrRows : public ::testing::TestWithParam<Row> {};

TEST_P(FloatToStrRows, FifteenDigitsRoundedTwice)
{
    // 212.8975329567985 has the 18 digits 212897532956798|500; cut to fifteen, the half goes up
    // and the text ends in 799.
    EXPECT_EQ(FloatToStr(GetParam().value, "."), GetParam().text) << GetParam().value;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixed notation runs from 0.0001 up to fifteen integer digits, and the choice is made after
// rounding: 999999999999999.9 becomes 1E15 and 9.999999999999995E-5 becomes 0.0001, while
// 9.999999999999991e-05 stays below the limit and keeps its exponent.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatToStrRows,
    ::testing::Values(
        Row{200, "200"}, Row{200.10000000000002, "200.1"}, Row{0.5, "0.5"},
        Row{0.0001, "0.0001"}, Row{9.999999999999995E-5, "0.0001"}, Row{0.00001, "1E-5"},
        Row{1.5E-18, "1.5E-18"}, Row{-1.602E-19, "-1.602E-19"}, Row{1E20, "1E20"},
        Row{999999999999999, "999999999999999"}, Row{1E15, "1E15"},
        Row{999999999999999.9, "1E15"}, Row{99999.99999999999, "100000"},
        Row{1.23456789012345678E17, "1.23456789012346E17"}, Row{0.30000000000000004, "0.3"},
        Row{212.8975329567985, "212.897532956799"}, Row{0.0, "0"}, Row{-0.0, "0"},
        Row{kInf, "INF"}, Row{-kInf, "-INF"},
        Row{std::numeric_limits<double>::quiet_NaN(), "NAN"},
        Row{-std::numeric_limits<double>::quiet_NaN(), "NAN"},
        Row{4.9E-324, "4.94065645841247E-324"},
        Row{1.7976931348623157e308, "1.79769313486232E308"},
        Row{123456789012345.6, "123456789012346"}, Row{0.000123, "0.000123"},
        Row{9.999999999999991e-05, "9.99999999999999E-5"}, Row{-3.5e-13, "-3.5E-13"}, Row{1e21, "1E21"},
        Row{12345678.9, "12345678.9"}, Row{1e100, "1E100"}, Row{1.5, "1.5"}));

TEST(FloatToStr, SeparatorIsTheLocales)
{
    EXPECT_EQ(FloatToStr(0.5, ","), "0,5");
    EXPECT_EQ(FloatToStr(1.5E-18, ","), "1,5E-18");
    EXPECT_EQ(FloatToStr(200, ","), "200");
    EXPECT_EQ(FloatToStr(-2.5, "٫"), "-2٫5");
}

} // namespace
} // namespace tsc
