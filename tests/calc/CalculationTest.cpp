/*
 * Runs the parameter reader and the curve calculation on chosen texts and compares the results
 * with exact expected values. Most tests go through runCurve, which hands back the points, the
 * final state, the notices and any failure as one record, so that a fault can be checked like any
 * other result. The DefaultRun tests instead share one run made by hand, because they need to look
 * at the state while the points are coming out. Comparisons are mostly exact equality on doubles:
 * the order of additions and the place of each rounding are part of what is checked, so a
 * rearranged formula can fail here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "calc/Exceptions.h"
#include "calc/Extended.h"
#include "output/ListingLine.h"
#include "support/CurveRun.h"
#include "support/LiteralCurve.h"

namespace tsc {
namespace {

using testing::CurveRun;
using testing::runCurve;
using testing::texts;
using P = ParameterTexts;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Et is expected as one extended product rounded once to double; rounding 0.8 to double first
// could give a different last bit.
TEST(ReadParameters, InitialTextsGiveTheMembersInSiUnits)
{
    CalculationState s;
    readParameters(s, initialParameterTexts(), ".");
    EXPECT_EQ(s.Te, 400);
    EXPECT_EQ(s.Ts, 200);
    EXPECT_EQ(s.Et, static_cast<double>(0.8L * 1.602e-19));
    EXPECT_EQ(s.Nu, 1e8);
    EXPECT_EQ(s.Beta, 2);
    EXPECT_EQ(s.TempStep, 2);
    EXPECT_EQ(s.S, 1e-4);
    EXPECT_EQ(s.Nt, 1e17);
    EXPECT_EQ(s.IntStep, 0.1);
    EXPECT_EQ(s.Boltzmann, 1.38e-23);
    EXPECT_EQ(s.ElemCharge, -1.602e-19);
}

// The hex constant is 1/60 rounded to a 64-bit mantissa: 0x8888888888888889 is about 2^64 × 8/15,
// and 2^-69 scales that to 0.016667. Multiplying by it and rounding to double need not give the
// same last bit as dividing by 60.
TEST(ReadParameters, BetaSecIsBetaTimesOneSixtiethInExtended)
{
    CalculationState s;
    readParameters(s, texts({{&P::Edit6, "-7.3"}}), ".");
    EXPECT_EQ(s.TempStep, -7.3);
    EXPECT_EQ(s.BetaSec, static_cast<double>(-7.3 * 0x8888888888888889p-69L));
}

// Members are stored as the fields are read, so a failure leaves the state half updated. The
// values 11, 22 and 33 are markers that show which members the reader had not reached; of the
// three bad texts, the one reported is the first in reading order, not in field number.
TEST(ReadParameters, StopsAtTheFirstBadFieldInReadingOrder)
{
    CalculationState s;
    s.Nt = 11;
    s.S = 22;
    s.Ts = 33;
    try {
        readParameters(s, texts({{&P::Edit6, " 2x"}, {&P::Edit7, "bad7"}, {&P::Edit9, "bad9"}}), ".");
        FAIL() << "accepted";
    } catch (const EConvertError& e) {
        // The message quotes the text as typed, leading space included.
        EXPECT_EQ(e.message(), "' 2x' は浮動小数点数ではありません");
    }
    EXPECT_EQ(s.Te, 400); // read before Edit6
    EXPECT_EQ(s.Nu, 1e8);
    EXPECT_EQ(s.Nt, 11); // read after: untouched
    EXPECT_EQ(s.S, 22);
    EXPECT_EQ(s.Ts, 33);
}

// Both fields are bad and the message names Edit8's text, which fixes that Edit8 is read before
// Edit7.
TEST(ReadParameters, BadAreaAndDensityReportTheDensity)
{
    const CurveRun run = runCurve(texts({{&P::Edit7, "s?"}, {&P::Edit8, "n?"}}));
    EXPECT_EQ(run.message, "'n?' は浮動小数点数ではありません");
}

// 1e305 itself fits a double, whose limit is about 1.8e308; it is the conversion to SI units that
// takes it over.
TEST(ReadParameters, DensityBeyondDoubleAfterConversionOverflows)
{
    const CurveRun run = runCurve(texts({{&P::Edit8, "1e305"}}));
    EXPECT_EQ(run.failure, "EOverflow");
    EXPECT_EQ(run.message, "浮動小数点数のオーバーフロー");
}

// The default run, with the number of sum terms behind each point.
struct DefaultRun : ::testing::Test {
    // Runs once for the whole suite; the tests below only read the static results. Parameters must
    // be read before the curve is computed.
    static void SetUpTestSuite()
    {
        // The integration grid: Ts, then 0.1 added again and again.
        std::vector<double> grid{200};
        // 2100 steps of 0.1 K reach about 410 K, past the last output at 400 K, so the search
        // below finds its value. Each step adds in extended and rounds to double, to drift exactly
        // as the calculation's own grid does.
        for (int i = 0; i < 2100; ++i)
            grid.push_back(toDouble(Extended(0.1) + Extended(grid.back())));
        readParameters(state, initialParameterTexts(), ".");
        stats = computeCurve(
            state,
            [&](const CurvePoint& p) {
                points.push_back(p);
                std::size_t k = 0;
                // IntTemp is where the summing stands when the point is delivered, and its place
                // in the grid is the number of terms added so far. The match is by exact equality,
                // so the grid must be built with the same rounding.
                while (grid[k] != state.IntTemp)
                    ++k;
                terms.push_back(static_cast<int>(k));
            },
            {});
    }
    static inline CalculationState state;
    static inline std::vector<CurvePoint> points;
    static inline std::vector<int> terms;
    static inline CurveRunStats stats;
};

// (400 − 200) / 2 + 1 = 101 points. The output temperatures are exact multiples and do not drift
// like the integration grid.
TEST_F(DefaultRun, Gives101PointsFrom200To400)
{
    ASSERT_EQ(points.size(), 101u);
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i].Temp, 200.0 + 2.0 * i);
}

TEST_F(DefaultRun, ListingLinesOfFivePoints)
{
    ASSERT_EQ(points.size(), 101u);
    // The index gives the temperature as 200 + 2 × index, so 89 is 378 K. The texts hold up to 15
    // significant digits.
    const std::pair<int, const char*> lines[] = {
        {0, "200       1.09217606917006E-18"}, {1, "202       1.72965578868028E-18"},
        {50, "300       5.754250593406E-12"},   {89, "378       1.37183003969862E-9"},
        {100, "400       2.57068216275451E-10"},
    };
    for (const auto& [index, line] : lines)
        EXPECT_EQ(listingLine(points[index], "."), line);
}

TEST_F(DefaultRun, LargestCurrentIsAt378)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].Current > points[best].Current)
            best = i;
    EXPECT_EQ(points[best].Temp, 378);
}

TEST_F(DefaultRun, SumTermsFollowTheDriftingGrid)
{
    // After 20 additions of 0.1 to 200 the grid stands four ulps below 202, so a 21st
    // term is taken; near the end the grid lies above the decimal values.
    double t = 200;
    for (int i = 0; i < 20; ++i)
        t = toDouble(Extended(0.1) + Extended(t));
    EXPECT_EQ(t, 201.9999999999998863131622783839702606201171875);
    ASSERT_EQ(terms.size(), 101u);
    // The extra term of the first interval stays in the count: 21, then 20 more for each 2 K. By
    // the last points it is gone again, and 400 K has 2000 terms.
    EXPECT_EQ(std::vector<int>(terms.begin(), terms.begin() + 5),
              (std::vector<int>{0, 21, 41, 61, 81}));
    EXPECT_EQ(std::vector<int>(terms.end() - 3, terms.end()),
              (std::vector<int>{1960, 1980, 2000}));
    long total = 0;
    for (int n : terms)
        total += n;
    // A grid without drift would give 20 × (0 + 1 + … + 100) = 101000; the other 34 are the extra
    // terms taken where the grid stands just below an output temperature.
    EXPECT_EQ(total, 101034);
}

// The sum is carried from point to point, so the count is the 2000 terms up to 400 K and not the
// 101034 of summing afresh. StepIndex ends one past the last index, while Temp keeps the last
// output.
TEST_F(DefaultRun, EvaluatesEachExponentialOnce)
{
    // 2000 sum terms, e2 and the current's at each of 101 points, e1 once.
    EXPECT_EQ(stats.exponentials, 2000u + 2 * 101 + 1);
    EXPECT_EQ(stats.points, 101u);
    EXPECT_EQ(state.StepIndex, 101);
    EXPECT_EQ(state.Temp, 400);
}

// 101034 sum terms plus three exponentials at each of 101 points: 101034 + 303 = 101337.
TEST(LiteralSteps, EvaluateThe101337ExponentialsOfSummingAfresh)
{
    CalculationState s;
    readParameters(s, initialParameterTexts(), ".");
    const CurveRunStats stats = testing::literalCurve(s, [](const CurvePoint&) {}, {});
    EXPECT_EQ(stats.exponentials, 101337u);
}

struct Outcome {
    const char* name;
    ParameterTexts texts;
    const char* failure; // "" for a run that ends normally
    // Points delivered before the run ended or failed.
    std::size_t points;
};

class RunOutcome : public ::testing::TestWithParam<Outcome> {};

TEST_P(RunOutcome, FailsWhereTheArithmeticFaults)
{
    const Outcome& o = GetParam();
    const CurveRun run = runCurve(o.texts);
    EXPECT_EQ(run.failure, o.failure) << run.message;
    EXPECT_EQ(run.points.size(), o.points);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunOutcome,
    ::testing::Values(
        Outcome{"ZeroRate", texts({{&P::Edit6, "0"}}), "EZeroDivide", 0},
        Outcome{"ZeroRateNoRange", texts({{&P::Edit6, "0"}, {&P::Edit1, "200"}}), "EInvalidOp", 0},
        Outcome{"ZeroStart", texts({{&P::Edit9, "0"}}), "EZeroDivide", 0},
        Outcome{"ZeroStartZeroEnergy", texts({{&P::Edit9, "0"}, {&P::Edit4, "0"}}), "EInvalidOp", 0},
        Outcome{"TinyStartGivesZero", texts({{&P::Edit9, "1e-400"}}), "EZeroDivide", 0},
        Outcome{"TinyRateWideRange", texts({{&P::Edit6, "1e-310"}}), "EOverflow", 0},
        Outcome{"HugePrefactor", texts({{&P::Edit8, "1e300"}, {&P::Edit7, "1e20"}}), "EOverflow", 0},
        Outcome{"HugeEnergyOverflowsTheArgument", texts({{&P::Edit4, "1e300"}, {&P::Edit9, "1e-300"}}),
                "EOverflow", 0},
        Outcome{"InfiniteExpTimesZeroDensity", texts({{&P::Edit5, "-1e13"}, {&P::Edit8, "0"}}),
                "EInvalidOp", 60},
        Outcome{"InfiniteIntegralTimesZeroFrequency", texts({{&P::Edit5, "0"}, {&P::Edit4, "-13"}}),
                "EInvalidOp", 0},
        Outcome{"EndEqualsStart", texts({{&P::Edit1, "200"}}), "", 1},
        Outcome{"EndBelowStart", texts({{&P::Edit1, "199"}}), "", 0},
        Outcome{"RangeNotAMultipleOfTheRate", texts({{&P::Edit1, "401"}}), "", 101},
        Outcome{"NegativeRateRisingRange", texts({{&P::Edit6, "-2"}}), "", 0},
        Outcome{"NegativeRateFallingRange", texts({{&P::Edit6, "-2"}, {&P::Edit1, "100"}}), "", 51}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

// Index 100 is within the limit of 100.5 and 101 is not, so the last output is 200 + 2 × 100 = 400
// K.
TEST(ComputeCurve, RangeNotAMultipleOfTheRateStopsBelowTheEnd)
{
    const CurveRun run = runCurve(texts({{&P::Edit1, "401"}}));
    EXPECT_EQ(run.state.StepLimit, 100.5);
    ASSERT_FALSE(run.points.empty());
    EXPECT_EQ(run.points.back().Temp, 400);
}

// At T = Ts the range is empty, yet the trapezoid's end term, half the 0.1 K step times both end
// values, still counts, so the integral is not zero.
TEST(ComputeCurve, FirstPointIntegralIsTheEndTermAlone)
{
    const CurveRun run = runCurve(texts({{&P::Edit1, "200"}}));
    ASSERT_EQ(run.points.size(), 1u);
    EXPECT_EQ(run.state.ExpSum, 0);
    // e1 is rounded to double, e2 (the same exponential at T = Ts) stays extended.
    const long double e = tsc::exp(
        toDouble(-Extended(run.state.Et) / (Extended(1.38e-23) * Extended(200.0))), {});
    EXPECT_EQ(run.state.Integral,
              toDouble((Extended(e) + Extended(static_cast<double>(e))) * Extended(0.05L)));
}

// The grid only climbs from Ts, so with T at or below Ts no term is taken and IntTemp stays at
// 200.
TEST(ComputeCurve, FallingTemperaturesHaveEmptySums)
{
    const CurveRun run = runCurve(texts({{&P::Edit6, "-2"}, {&P::Edit1, "100"}}));
    ASSERT_EQ(run.points.size(), 51u);
    EXPECT_EQ(run.points.front().Temp, 200);
    EXPECT_EQ(run.points.back().Temp, 100);
    EXPECT_EQ(run.state.ExpSum, 0);
    EXPECT_EQ(run.state.IntTemp, 200);
    EXPECT_LT(run.state.BetaSec, 0);
}

// Nu / BetaSec is 1e8 × 30 = 3e9 and the integral is already 0.1 at the first point, so the
// current holds e^(−3e8), which is 0 in double.
TEST(ComputeCurve, ZeroEnergyGivesZeroCurrents)
{
    const CurveRun run = runCurve(texts({{&P::Edit4, "0"}}));
    ASSERT_EQ(run.points.size(), 101u);
    for (const CurvePoint& p : run.points)
        EXPECT_EQ(p.Current, 0) << p.Temp;
    EXPECT_EQ(run.state.ExpSum, 2000); // every term exactly 1
}

// Et/(kT) is about 714 at 244 K and 708 at 246 K, on either side of the smallest normal double
// near e^−708.4. Underflow gives 0 without a notice.
TEST(ComputeCurve, HighEnergyUnderflowsSilentlyBelow246K)
{
    const CurveRun run = runCurve(texts({{&P::Edit4, "15"}}));
    ASSERT_EQ(run.points.size(), 101u);
    for (const CurvePoint& p : run.points) {
        if (p.Temp <= 244)
            EXPECT_EQ(p.Current, 0) << p.Temp;
        else
            EXPECT_GT(p.Current, 0) << p.Temp;
    }
    EXPECT_TRUE(run.notices.empty());
}

// With Nu negative the exponent grows with the integral, and the prefactor turns negative too,
// hence −infinity. The 41 points from 320 to 400 K overflow, but the notice comes once.
TEST(ComputeCurve, NegativeFrequencyOverflowsFrom320KAndTellsOnce)
{
    const CurveRun run = runCurve(texts({{&P::Edit5, "-1e13"}}));
    ASSERT_EQ(run.points.size(), 101u);
    for (const CurvePoint& p : run.points) {
        if (p.Temp <= 318) {
            EXPECT_TRUE(std::isfinite(p.Current)) << p.Temp;
            EXPECT_LT(p.Current, 0) << p.Temp;
        } else {
            EXPECT_EQ(p.Current, -kInf) << p.Temp;
        }
    }
    EXPECT_EQ(run.notices, std::vector<std::string>{"exp: OVERFLOW error"});
}

// At 200 K the exponential is e^754, beyond double, so the integral is infinite from the first
// point and the current's exponential is 0. At 400 K the terms would fit again, but the carried
// sum stays infinite.
TEST(ComputeCurve, NegativeEnergyInfiniteSumsGiveZeroCurrents)
{
    const CurveRun run = runCurve(texts({{&P::Edit4, "-13"}}));
    ASSERT_EQ(run.points.size(), 101u);
    for (const CurvePoint& p : run.points)
        EXPECT_EQ(p.Current, 0) << p.Temp;
    EXPECT_EQ(run.state.ExpSum, kInf);
    EXPECT_EQ(run.notices, std::vector<std::string>{"exp: OVERFLOW error"});
}

// The density of 0 makes the prefactor 0; the points stay valid until the exponential becomes
// infinite at 320 K, and infinity times 0 is the invalid operation.
TEST(ComputeCurve, FailurePartWayKeepsTheEarlierPointsAndTheMembers)
{
    const CurveRun run = runCurve(texts({{&P::Edit5, "-1e13"}, {&P::Edit8, "0"}}));
    EXPECT_EQ(run.failure, "EInvalidOp");
    EXPECT_EQ(run.message, "不正な浮動小数点数演算命令");
    ASSERT_EQ(run.points.size(), 60u);
    EXPECT_EQ(run.points.back().Temp, 318);
    EXPECT_EQ(run.state.Temp, 320); // the point that failed
    EXPECT_EQ(run.state.StepIndex, 60);
}

} // namespace
} // namespace tsc
