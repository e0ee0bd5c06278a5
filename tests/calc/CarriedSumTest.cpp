// The carried sum against the literal steps, which sum afresh from Ts at every point.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "support/CurveRun.h"
#include "support/LiteralCurve.h"
#include "support/SameBits.h"

namespace tsc {
namespace {

using testing::CurveRun;
using testing::literalCurve;
using testing::runCurve;

using testing::sameBits;

// Compares the computed doubles by their bits, so even a difference in the last place or in the
// sign of a zero fails. A differing point count leaves this helper at once, before the loop
// indexes both lists.
void expectSameRun(const CurveRun& carried, const CurveRun& literal, const std::string& what)
{
    EXPECT_EQ(carried.failure, literal.failure) << what;
    ASSERT_EQ(carried.points.size(), literal.points.size()) << what;
    for (std::size_t i = 0; i < carried.points.size(); ++i) {
        EXPECT_TRUE(sameBits(carried.points[i].Temp, literal.points[i].Temp)) << what << " point " << i;
        EXPECT_TRUE(sameBits(carried.points[i].Current, literal.points[i].Current))
            << what << " point " << i << ": " << carried.points[i].Current << " vs "
            << literal.points[i].Current;
    }
    // A byte comparison covers all members at once, without naming them, and treats equal NaNs as
    // equal.
    EXPECT_EQ(std::memcmp(&carried.state, &literal.state, sizeof carried.state), 0)
        << what << ": members differ at the end";
    // Just the presence of a notice is compared: the literal steps may meet the same overflow
    // again at later points, while the carried run may tell it at most once.
    EXPECT_EQ(carried.notices.empty(), literal.notices.empty()) << what;
    EXPECT_LE(carried.notices.size(), 1u) << what;
}

TEST(CarriedSum, DefaultRunIsBitForBitTheLiteralSteps)
{
    const ParameterTexts texts = initialParameterTexts();
    expectSameRun(runCurve(texts), runCurve(texts, literalCurve), "default run");
}

// Parameter sets drawn with a fixed seed: ordinary curves, falling and empty runs, zero
// and negative parameters, overflowing exponentials and arithmetic faults.
ParameterTexts randomTexts(std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto pick = [&](std::initializer_list<const char*> choices) {
        // unit is below 1, so the index stays below the count: 0.5 × 7 gives 3.
        return std::string(*(choices.begin() + static_cast<long>(unit(rng) * choices.size())));
    };
    const auto number = [&](double lo, double hi) {
        std::ostringstream out;
        // 17 significant digits bring the same double back when the text is read.
        out.precision(17);
        out << lo + (hi - lo) * unit(rng);
        return out.str();
    };
    ParameterTexts t;
    t.Edit9 = unit(rng) < 0.1 ? pick({"0", "-20", "1e-400"}) : number(5, 400);
    // Te is drawn relative to Ts, so the range stays between −40 and +120 K whatever the start.
    const double ts = std::strtod(t.Edit9.c_str(), nullptr);
    t.Edit1 = unit(rng) < 0.1 ? t.Edit9 : number(ts - 40, ts + 120);
    t.Edit6 = unit(rng) < 0.3 ? pick({"2", "-2", "0", "0.5", "1", "3", "7.3"}) : number(-5, 8);
    // Bounds the length of a run: at 0.4 K a step, 120 K gives at most 301 points. An exact "0" is
    // kept for the division faults.
    if (std::fabs(std::strtod(t.Edit6.c_str(), nullptr)) < 0.4 && t.Edit6 != "0")
        t.Edit6 = "0.4";
    t.Edit4 = unit(rng) < 0.2 ? pick({"0", "-13", "15", "0.8", "-0.2", "40"}) : number(0.05, 2);
    t.Edit5 = unit(rng) < 0.3 ? pick({"0", "1e8", "-1e13", "1e13", "1e16", "-1"})
                              : "1e" + number(-2, 16);
    t.Edit7 = unit(rng) < 0.1 ? pick({"0", "-1", "1e20"}) : number(0.01, 10);
    t.Edit8 = unit(rng) < 0.1 ? pick({"0", "1e300", "-5e12"}) : number(1e10, 1e14);
    return t;
}

TEST(CarriedSum, RandomParameterSetsAreBitForBitTheLiteralSteps)
{
    // The seed is fixed so that a failing set comes back on the next run. Adding or reordering a
    // draw in randomTexts changes the sets that follow.
    std::mt19937_64 rng(20261216);
    int failures = 0, overflows = 0;
    for (int i = 0; i < 250; ++i) {
        const ParameterTexts t = randomTexts(rng);
        const CurveRun carried = runCurve(t);
        const CurveRun literal = runCurve(t, literalCurve);
        // The label carries the parameter texts, enough to repeat a failing set by itself.
        expectSameRun(carried, literal,
                      "set " + std::to_string(i) + ": Ts " + t.Edit9 + " Te " + t.Edit1 + " Et " +
                          t.Edit4 + " Nu " + t.Edit5 + " Beta " + t.Edit6 + " S " + t.Edit7 +
                          " Nt " + t.Edit8);
        failures += !carried.failure.empty();
        overflows += !carried.notices.empty();
    }
    // The draw reaches the fault paths and the overflow notice, not only plain curves.
    EXPECT_GT(failures, 10);
    EXPECT_GT(overflows, 3);
}

} // namespace
} // namespace tsc
