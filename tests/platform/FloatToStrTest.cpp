#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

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
    EXPECT_EQ(FloatToStr(GetParam().value, "."), GetParam().text) << GetParam().value;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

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
    EXPECT_EQ(FloatToStr(-1.23456789012345e-100, "٫"), "-1٫23456789012345E-100");
    EXPECT_EQ(FloatToStr(-0.000123456789012345, "٫"), "-0٫000123456789012345");
}

// The text with a two-byte separator in place of ".".
std::string withTwoByteSeparator(const std::string& text)
{
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? text : text.substr(0, dot) + "٫" + text.substr(dot + 1);
}

// The rows of fixtures/float_texts.txt: the bits of a double and its text from an exact
// rational model of the two roundings (make_float_texts.py): random doubles of every
// magnitude, listing values, 16th to 18th digits at 499/500, ties of the 18th digit.
TEST(FloatToStr, SameAsTheExactModel)
{
    std::ifstream in(TSC_FLOAT_TEXTS);
    ASSERT_TRUE(in) << TSC_FLOAT_TEXTS;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string hex, text;
        fields >> hex >> text;
        const std::uint64_t bits = std::stoull(hex, nullptr, 16);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        EXPECT_EQ(FloatToStr(v, "."), text) << hex;
        EXPECT_EQ(FloatToStr(v, "٫"), withTwoByteSeparator(text)) << hex;
        ++rows;
    }
    EXPECT_GT(rows, 2000);
}

} // namespace
} // namespace tsc
