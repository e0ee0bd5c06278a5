// The numbers of the fit reports: JSON's shortest texts and the table's value ± error.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fitio/ReportNumbers.h"

namespace tsc::fitio {
namespace {

// Pins the exact texts that jsonNumber, valueWithError and generalText give for chosen doubles.
// The JSON texts must read back to the same double, while the other two round for a reader and
// take the decimal separator as an argument. NaN and infinity run through the tests because each
// function needs a text for them.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ReportNumbers, JsonNumbersAreShortestAndNullForTheRest)
{
    EXPECT_EQ(jsonNumber(0.8), "0.8");
    EXPECT_EQ(jsonNumber(0.30000000000000004), "0.30000000000000004");
    EXPECT_EQ(jsonNumber(1e-05), "1e-05");
    EXPECT_EQ(jsonNumber(1.0921760691700606e-18), "1.0921760691700606e-18");
    // Negative zero keeps its sign; NaN and the infinities become null because JSON has no number
    // for them.
    EXPECT_EQ(jsonNumber(-0.0), "-0");
    EXPECT_EQ(jsonNumber(kNan), "null");
    EXPECT_EQ(jsonNumber(-kInf), "null");
}

TEST(ReportNumbers, ValueWithErrorTable)
{
    struct Case {
        double value;
        double error;
        const char* separator;
        const char* text;
        const char* errorText;
    };
    // The error is rounded to two significant digits and the value to the same decimal place:
    // 0.0012345 gives 0.0012, so 378.12345678 gives 378.1235; 1349 gives 1300, so 123456 gives
    // 123500. With a NaN error the value gets six significant digits and the error text is empty.
    // An error of 0 leaves the value at 0.8 without padding. A value that is not finite drops its
    // error, even a finite one.
    const Case cases[] = {
        {378.12345678, 0.0012345, ".", "378.1235", "0.0012"},
        {378.12345678, 0.0012345, ",", "378,1235", "0,0012"},
        {1.3718300396e-09, 2.1e-15, ".", "1.3718300e-09", "2.1e-15"},
        {0.8000001234, 1.25e-6, ".", "0.8000001", "1.3e-06"},
        {0.8, 0.05, ".", "0.800", "0.050"},
        {100000, 133.3, ".", "100000", "130"},
        {123456, 1349, ".", "123500", "1300"},
        {1e8, 3.4e2, ".", "1.0000000e+08", "3.4e+02"},
        {0.5, 2, ".", "0.50", "2.0"},                  // an error above the value
        {1e-12, 1e-11, ".", "1.0e-12", "1.0e-11"},    // at least two digits
        {2.3e-5, 4.2e26, ".", "2.3e-05", "4.2e+26"},  // not rounded to the error's place
        {6, 340, ".", "6.0", "340"},                  // not 10.0: the value keeps its own digits
        {6, 3.4e7, ".", "6.0", "3.4e+07"},            // not 0.0
        {65, 340, ".", "65", "340"},
        {213.8, 318.5, ".", "210", "320"},             // two digits of its own: rounded
        {0, 0.003, ".", "0.0000", "0.0030"},
        {0.8, kNan, ",", "0,800000", ""},
        {0, kNan, ".", "0", ""},
        {3.3333333333333333e13, kNan, ".", "3.33333e+13", ""},
        {0.8, 0, ".", "0.8", "0"},
        {kNan, 1, ".", "n/a", ""},
        {kInf, kNan, ".", "inf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ValueText text = valueWithError(c.value, c.error, c.separator);
        EXPECT_EQ(text.value, c.text);
        EXPECT_EQ(text.error, c.errorText);
    }
}

TEST(ReportNumbers, GeneralText)
{
    EXPECT_EQ(generalText(0.0123, "."), "0.0123");
    EXPECT_EQ(generalText(2.5e-27, ","), "2,5e-27");
    EXPECT_EQ(generalText(1.2345678, "."), "1.23457");
    // The last argument is the count of significant digits: ten turn 0.99999999987654 into
    // 0.9999999999. The calls without it show six, as in 1.23457.
    EXPECT_EQ(generalText(0.99999999987654, ".", 10), "0.9999999999");
    EXPECT_EQ(generalText(kNan, "."), "n/a");
}

} // namespace
} // namespace tsc::fitio
