// The number texts of a measured table, read correctly rounded.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fitio/NumberField.h"

namespace tsc::fitio {
namespace {

// Gives parseNumberField a text and the decimal mark the caller expects, then checks the returned
// status and, where that is Ok, the double. A long comma text is tried on its own, and the last
// test checks how decimalMarkOf finds the mark from the text alone. Doubles are compared with
// EXPECT_EQ, not with a tolerance, so a value off in its last bit fails.
TEST(NumberField, Table)
{
    struct Case {
        const char* text;
        char mark;
        NumberStatus status;
        double value;
    };
    // The range rows sit on both sides of what a double holds: 4.94065645841247E-324, the smallest
    // subnormal, is Ok and 1e-400 is OutOfRange, while 1.7976931348623157e308 is Ok and 1e309 is
    // not. A number with the wrong mark gets OtherMark rather than NotANumber, so a caller can
    // tell the two apart.
    const Case cases[] = {
        {"200", '.', NumberStatus::Ok, 200},
        {"1.09217606917006E-18", '.', NumberStatus::Ok, 1.09217606917006E-18},
        {"1,09217606917006E-18", ',', NumberStatus::Ok, 1.09217606917006E-18},
        {"0.30000000000000004", '.', NumberStatus::Ok, 0.30000000000000004},
        {"+300", '.', NumberStatus::Ok, 300},
        {"-3.5E-13", '.', NumberStatus::Ok, -3.5E-13},
        {"-,5", ',', NumberStatus::Ok, -0.5},
        {"5.", '.', NumberStatus::Ok, 5},
        {"1e+05", '.', NumberStatus::Ok, 1e5},
        {"4.94065645841247E-324", '.', NumberStatus::Ok, 4.94065645841247E-324},
        {"1.7976931348623157e308", '.', NumberStatus::Ok, 1.7976931348623157e308},
        {"1e309", '.', NumberStatus::OutOfRange, 0},
        {"1e-400", '.', NumberStatus::OutOfRange, 0},
        {"1,5", '.', NumberStatus::OtherMark, 0},
        {"1.5", ',', NumberStatus::OtherMark, 0},
        {"inf", '.', NumberStatus::NotANumber, 0},
        {"-INF", '.', NumberStatus::NotANumber, 0},
        {"nan", '.', NumberStatus::NotANumber, 0},
        {"0x10", '.', NumberStatus::NotANumber, 0},
        {"", '.', NumberStatus::NotANumber, 0},
        {"+", '.', NumberStatus::NotANumber, 0},
        {"+-1", '.', NumberStatus::NotANumber, 0},
        {".", '.', NumberStatus::NotANumber, 0},
        {"1e", '.', NumberStatus::NotANumber, 0},
        {"1.2.3", '.', NumberStatus::NotANumber, 0},
        {"1 2", '.', NumberStatus::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        EXPECT_EQ(parseNumberField(c.text, c.mark, value), c.status);
        // For a refused text the 0 in the row is only a filler: nothing is asserted about what
        // value holds then.
        if (c.status == NumberStatus::Ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(NumberField, LongTextsWithACommaReadLikeShortOnes)
{
    // 104 characters: the 1 is the 101st decimal and the 5 the 102nd, so the value is 1.5e-101.
    const std::string digits = "0," + std::string(100, '0') + "15";
    double value = 0;
    ASSERT_EQ(parseNumberField(digits, ',', value), NumberStatus::Ok);
    EXPECT_EQ(value, 1.5e-101);
}

TEST(NumberField, DecimalMarkOf)
{
    EXPECT_EQ(decimalMarkOf("1.5"), '.');
    EXPECT_EQ(decimalMarkOf("1,5"), ',');
    // The result is the number 0, not the digit '0'. It comes back both when the text has no mark
    // and when it has both marks, as in 1.000,5.
    EXPECT_EQ(decimalMarkOf("15E-3"), 0);
    EXPECT_EQ(decimalMarkOf("1.000,5"), 0);
}

} // namespace
} // namespace tsc::fitio
