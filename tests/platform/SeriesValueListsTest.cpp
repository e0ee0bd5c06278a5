/*
 * Checks a series that keeps its points in ascending x, whatever order they arrive in. AddXY
 * returns the index at which the point was placed, and the tests compare these indices and then
 * read the lists back by index. They also check that label and colour stay with their point, that
 * Clear starts again from nothing and changes the revision, and that infinite and negative zero y
 * values come back unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/SeriesValueLists.h"

namespace {

using tsc::kDefaultColor;
using tsc::SeriesValueLists;

struct PlacementCase {
    const char* name;
    std::vector<double> xs; // in order of arrival; point k gets y = k
    std::vector<int> indices;        // what AddXY returns for each
    std::vector<double> expectedYs;  // y in index order, which tells the arrival order
};

// googletest finds this by its name and the argument's type, and prints the case's name instead of
// its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> xsOf(const SeriesValueLists& s)
{
    std::vector<double> xs;
    for (std::size_t i = 0; i < s.count(); ++i)
        xs.push_back(s.xValue(i));
    return xs;
}

std::vector<double> ysOf(const SeriesValueLists& s)
{
    std::vector<double> ys;
    for (std::size_t i = 0; i < s.count(); ++i)
        ys.push_back(s.yValue(i));
    return ys;
}

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, KeepsXAscendingAndEqualXInArrivalOrder)
{
    const PlacementCase& c = GetParam();
    SeriesValueLists s;
    std::vector<int> indices;
    // The arrival number k is stored as y, so the y values read back by index tell which point
    // went where, even among equal x.
    for (std::size_t k = 0; k < c.xs.size(); ++k)
        indices.push_back(s.AddXY(c.xs[k], static_cast<double>(k), "", kDefaultColor));
    EXPECT_EQ(indices, c.indices);
    EXPECT_EQ(ysOf(s), c.expectedYs);
    std::vector<double> sorted = c.xs;
    // The comparison after this treats -0.0 and 0.0 as equal; which of the two came first is told
    // by the y values.
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(xsOf(s), sorted);
}

// In "mixed", 5 goes to 0, 1 to 0, 3 to 1, the second 3 after its equal to 2, 9 to 4, the second 1
// to 1 and 4 to 4. The x values are then 1 1 3 3 4 5 9, which arrived as points 1 5 2 3 6 0 4.
INSTANTIATE_TEST_SUITE_P(
    SeriesValueLists, Placement,
    testing::Values(
        PlacementCase{"ascending", {200, 202, 204}, {0, 1, 2}, {0, 1, 2}},
        PlacementCase{"equal", {300, 300, 300}, {0, 1, 2}, {0, 1, 2}},
        PlacementCase{"falling", {400, 398, 396, 394}, {0, 0, 0, 0}, {3, 2, 1, 0}},
        PlacementCase{"mixed", {5, 1, 3, 3, 9, 1, 4}, {0, 0, 1, 2, 4, 1, 4},
                      {1, 5, 2, 3, 6, 0, 4}},
        PlacementCase{"equal to the first, after it", {2, 1, 1}, {0, 0, 1}, {1, 2, 0}},
        PlacementCase{"negative zero equals zero", {0.0, -0.0}, {0, 1}, {0, 1}}),
    [](const testing::TestParamInfo<PlacementCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "negative zero equals zero"
        // becomes "negative_zero_equals_zero". The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(SeriesValueLists, MovesColourAndLabelWithTheirPoint)
{
    SeriesValueLists s;
    s.AddXY(10, 1, "", kDefaultColor);
    s.AddXY(30, 3, "thirty", 0x0000FFu);
    // This point lands between two others and the next one in front of all, so labels and colours
    // have to shift twice.
    EXPECT_EQ(s.AddXY(20, 2, "twenty", 0x00FF00u), 1);
    EXPECT_EQ(s.AddXY(5, 0.5, "", kDefaultColor), 0);
    const std::vector<std::string> labels = {"", "", "twenty", "thirty"};
    const std::vector<std::uint32_t> colors = {kDefaultColor, kDefaultColor, 0x00FF00u, 0x0000FFu};
    for (std::size_t i = 0; i < s.count(); ++i) {
        EXPECT_EQ(s.label(i), labels[i]) << i;
        EXPECT_EQ(s.color(i), colors[i]) << i;
    }
}

TEST(SeriesValueLists, ClearEmptiesEveryListAndTheNextPointIsIndexZero)
{
    SeriesValueLists s;
    s.AddXY(200, 1e-18, "a", 1);
    s.AddXY(202, 2e-18, "", kDefaultColor);
    const auto before = s.revision();
    s.Clear();
    EXPECT_EQ(s.count(), 0u);
    EXPECT_NE(s.revision(), before);
    EXPECT_EQ(s.AddXY(100, 7, "", kDefaultColor), 0);
    EXPECT_EQ(s.count(), 1u);
    EXPECT_EQ(s.label(0), "");
    EXPECT_EQ(s.yValue(0), 7);
}

TEST(SeriesValueLists, KeepsNonFiniteCurrentsAsGiven)
{
    SeriesValueLists s;
    const double inf = std::numeric_limits<double>::infinity();
    s.AddXY(200, -inf, "", kDefaultColor);
    s.AddXY(202, -0.0, "", kDefaultColor);
    EXPECT_EQ(s.yValue(0), -inf);
    // -0.0 == 0.0 is true, so only the sign bit shows that the sign was kept.
    EXPECT_TRUE(std::signbit(s.yValue(1)));
}

} // namespace
