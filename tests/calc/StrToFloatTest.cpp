/*
 * Checks how StrToFloat reads a number text with a given decimal separator. One table lists
 * accepted texts with their exact values and another lists rejected ones with the message they
 * cause. A fixture of texts checks the rounding of the reading steps. The remaining tests separate
 * two kinds of overflow: a value too large for double throws EOverflow, while one that exceeds the
 * extended range during reading counts as not a number and throws EConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "calc/Exceptions.h"
#include "calc/StrToFloat.h"

namespace tsc {
namespace {

struct Accepted {
    const char* text;
    const char* separator;
    double value;
};

class StrToFloatAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(StrToFloatAccepts, GivesTheValue)
{
    const Accepted& c = GetParam();
    const double v = StrToFloat(c.text, c.separator);
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    // -0.0 equals 0.0 in the comparison above, so the sign of zero is compared separately.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << '"' << c.text << '"';
}

// The rows also fix the lenient cases: blanks around the number are skipped, an exponent without
// digits counts as zero ("1e" is 1), and a separator without digits reads as 0, with its sign
// kept.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloatAccepts,
    ::testing::Values(
        Accepted{"200", ".", 200}, Accepted{"0.8", ".", 0.8}, Accepted{"10e12", ".", 1e13},
        Accepted{"  2.5  ", ".", 2.5}, Accepted{"+1e8", ".", 1e8}, Accepted{"1E8", ".", 1e8},
        Accepted{"1e+8", ".", 1e8}, Accepted{"1e", ".", 1}, Accepted{"1e-", ".", 1},
        Accepted{".5", ".", 0.5}, Accepted{"5.", ".", 5}, Accepted{".", ".", 0},
        Accepted{"-.", ".", -0.0}, Accepted{"-0", ".", -0.0}, Accepted{"0,8", ",", 0.8},
        Accepted{"-2", ".", -2}, Accepted{"1e-400", ".", 0},
        Accepted{"1e308", ".", 1e308}, Accepted{"0.1", ".", 0.1},
        // the exponent stops at 500, but "0500" reaches it only at the last digit
        Accepted{"1e-0500", ".", 0},
        // n = -5120 and below: 0 without scaling, the sign kept
        Accepted{"-1e-499", ".", -0.0},
        // read through extended steps, this one lands one ulp above the nearest double
        Accepted{"769931000.2602e-30", ".", 0x1.d1650d34e9ceap-71}));

// Random texts with the values an exact model of the reading steps gives
// (fixtures/make_number_texts.py).
TEST(StrToFloat, MatchesTheExactModelOfTheReadingSteps)
{
    std::ifstream in(TSC_FIXTURES_DIR "/number_texts.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string text, hex;
    int rows = 0;
    // Each row is a text and its expected value split by whitespace, so a text in the fixture
    // cannot contain blanks.
    while (in >> text >> hex) {
        ++rows;
        // The comparison is exact, with no tolerance, so a result one unit off in the last place
        // fails.
        EXPECT_EQ(StrToFloat(text, "."), std::strtod(hex.c_str(), nullptr)) << text;
    }
    // An empty fixture would open without error and skip the loop, so the test insists on at least
    // one row.
    EXPECT_GT(rows, 0);
}

TEST(StrToFloat, ScalesOf10ToTheMinus5120AndBelowGiveZero)
{
    // 5119 zeros and the 1 make 5120 digits after the separator, hence a scale of 10^-5120.
    EXPECT_EQ(StrToFloat("0." + std::string(5119, '0') + "1", "."), 0);
    const double negative = StrToFloat("-0." + std::string(6000, '0') + "5", ".");
    EXPECT_EQ(negative, 0);
    EXPECT_TRUE(std::signbit(negative));
    // The digits themselves overflow here, and that still fails.
    EXPECT_THROW(StrToFloat("1." + std::string(5120, '0'), "."), EConvertError);
}

struct Rejected {
    const char* text;
    const char* separator;
};

class StrToFloatRejects : public ::testing::TestWithParam<Rejected> {};

// A text that is accepted reaches ADD_FAILURE. The message must quote the text as given, blanks
// included, so "   " appears untrimmed.
TEST_P(StrToFloatRejects, AsNotAFloatNamingTheWholeText)
{
    const Rejected& c = GetParam();
    try {
        StrToFloat(c.text, c.separator);
        ADD_FAILURE() << '"' << c.text << "\" was accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), std::string("'") + c.text + "' は浮動小数点数ではありません");
    }
}

// Blanks may surround a number but tabs may not, and full-width digits do not count as digits. The
// given separator replaces the point, so "0.8" fails when it is a comma. "1e4999" and "1e5000"
// exceed even the extended range, so they are refused here and not as EOverflow.
INSTANTIATE_TEST_SUITE_P(
    Table, StrToFloatRejects,
    ::testing::Values(Rejected{"", "."}, Rejected{"   ", "."}, Rejected{"\t1", "."},
                      Rejected{"1\t", "."}, Rejected{"e5", "."}, Rejected{"+", "."},
                      Rejected{"-", "."}, Rejected{"1,000", "."}, Rejected{"0.8", ","},
                      Rejected{"1.5.2", "."}, Rejected{"0x10", "."}, Rejected{"1d5", "."},
                      Rejected{"Inf", "."}, Rejected{"NaN", "."}, Rejected{"１２", "."},
                      Rejected{"1 2", "."}, Rejected{"--1", "."}, Rejected{"1e5000", "."},
                      Rejected{"1e4999", "."}, Rejected{"1e+-1", "."}));

TEST(StrToFloat, OverflowBeyondDoubleWithinExtended)
{
    // 10^400 fits the extended range, which ends near 10^4932, so reading succeeds and the
    // conversion to double overflows. 1.8e308 is just above the largest double, about 1.797e308.
    EXPECT_THROW(StrToFloat("1e400", "."), EOverflow);
    EXPECT_THROW(StrToFloat("-1e309", "."), EOverflow);
    EXPECT_THROW(StrToFloat("1.8e308", "."), EOverflow);
    try {
        StrToFloat("1e400", ".");
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.message(), "浮動小数点数のオーバーフロー");
    }
}

TEST(StrToFloat, OverflowOfTheDigitsThemselvesIsNotANumber)
{
    // 4940 digits pass the extended range while they are accumulated.
    EXPECT_THROW(StrToFloat(std::string(4940, '9'), "."), EConvertError);
    // 4940 digits that stay small read as the number they are.
    EXPECT_EQ(StrToFloat(std::string(4939, '0') + "7", "."), 7);
}

// The Arabic decimal separator takes two bytes in UTF-8, so it has to be matched as a string and
// not as a single char.
TEST(StrToFloat, SeparatorOfSeveralBytes)
{
    EXPECT_EQ(StrToFloat("2٫5", "٫"), 2.5);
    EXPECT_THROW(StrToFloat("2.5", "٫"), EConvertError);
}

} // namespace
} // namespace tsc
