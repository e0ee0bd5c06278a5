/*
 * Pins down tsc::exp at the edges of its range: infinity and a notice from the upper threshold on,
 * a silent zero at the lower one, and exactly 1 around zero. The fixture collects the notices, so
 * a test can tell a reported limit from a silent one. The result must also keep its extended
 * precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/Exponential.h"

namespace tsc {
namespace {

struct ExpTest : ::testing::Test {
    std::vector<std::string> notices;
    // The notifier captures the fixture's address; gtest builds a new fixture for each test, so
    // notices starts out empty.
    ExpOverflowNotifier notify = [this](const std::string& m) { notices.push_back(m); };
};

TEST_F(ExpTest, OverflowAtTheThresholdTellsAndGivesInfinity)
{
    EXPECT_EQ(tsc::exp(709.7822265625, notify), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(tsc::exp(1e300, notify), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(notices, (std::vector<std::string>{"exp: OVERFLOW error", "exp: OVERFLOW error"}));
}

TEST_F(ExpTest, JustBelowTheOverflowThresholdIsFinite)
{
    const long double r = tsc::exp(std::nextafter(709.7822265625, 0.0), notify);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_GT(r, 1.796e308L);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ExpTest, UnderflowAtTheThresholdIsSilentZero)
{
    const long double r = tsc::exp(-708.39599609375, notify);
    EXPECT_EQ(r, 0.0L);
    // Negative zero compares equal to 0.0L, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(r));
    EXPECT_EQ(tsc::exp(-std::numeric_limits<double>::infinity(), notify), 0.0L);
    EXPECT_GT(tsc::exp(std::nextafter(-708.39599609375, 0.0), notify), 0.0L);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ExpTest, ZeroAndSubnormalArgumentsGiveExactlyOne)
{
    for (double x : {0.0, -0.0, 4.9e-324, -4.9e-324, 2.2e-308})
        EXPECT_EQ(tsc::exp(x, notify), 1.0L) << x;
}

TEST_F(ExpTest, ResultIsExtendedNotRoundedToDouble)
{
    // e in extended differs from e in double; within one extended ulp.
    const long double e = tsc::exp(1.0, notify);
    // The trip through double changes the value only if it has bits below a double's 53.
    EXPECT_NE(e, static_cast<long double>(static_cast<double>(e)));
    EXPECT_LE(std::fabs(e - 2.718281828459045235360287471352662498L), 0x1p-62L);
}

TEST(Exp, NoNotifierIsFine)
{
    EXPECT_EQ(tsc::exp(800.0, nullptr), std::numeric_limits<long double>::infinity());
}

} // namespace
} // namespace tsc
