/*
 * Pins the text of one listing line (temperature, seven spaces, current) and the CR LF constant,
 * which is kept apart from it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "output/ListingLine.h"

namespace tsc {
namespace {

TEST(ListingLine, TemperatureSevenSpacesCurrent)
{
    EXPECT_EQ(listingLine({200, -3.5e-13}, "."), "200       -3.5E-13");
    // 3 + 7 + 8 characters, plus two for CR LF.
    EXPECT_EQ(listingLine({200, -3.5e-13}, ".").size() + kLineEnd.size(), 20u);
    EXPECT_EQ(listingLine({378.5, 1.37183003969862E-9}, ","), "378,5       1,37183003969862E-9");
    EXPECT_EQ(listingLine({320, -std::numeric_limits<double>::infinity()}, "."), "320       -INF");
    EXPECT_EQ(kLineEnd, "\r\n");
}

} // namespace
} // namespace tsc
