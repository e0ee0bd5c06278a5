/*
 * Checks the limits that stop a run before it computes anything: output points, integration terms,
 * the two combined as work, and the size of the temperature. The refusals go through runCurve,
 * which reports the failure, the message and the statistics. The accepted runs call checkRunLimits
 * directly on a prepared state, so the largest permitted sizes are tested without computing their
 * curves.
 */
#include <gtest/gtest.h>

#include "calc/Calculation.h"
#include "support/CurveRun.h"

namespace tsc {
namespace {

using testing::CurveRun;
using testing::runCurve;
using testing::texts;
using P = ParameterTexts;

struct Refusal {
    const char* name;
    ParameterTexts texts;
    const char* message;
};

class RunLimits : public ::testing::TestWithParam<Refusal> {};

TEST_P(RunLimits, RefuseBeforeTheFirstPoint)
{
    const Refusal& r = GetParam();
    const CurveRun run = runCurve(r.texts);
    EXPECT_EQ(run.failure, "Exception");
    EXPECT_EQ(run.message, r.message);
    EXPECT_TRUE(run.points.empty());
    // A zero count shows that the refusal came before any exponential was evaluated, not just
    // before a point was output.
    EXPECT_EQ(run.stats.exponentials, 0u);
}

// OnePointTooMany takes 1,000,001 steps of 1 K from 200 K, which with the starting point makes
// 1,000,002 points. MostPointsAndMostTerms has 1,000,001 points and 10^8 terms, so its work is
// 10^8 + 100,000,100, above 120,000,000. Doubles just above 2^50 are 0.25 apart, which is why
// adding 0.1 changes nothing there. The closing lambda names each test after its row, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RunLimits,
    ::testing::Values(
        // StepIndex would stop growing at 2^53
        Refusal{"StepIndexBeyond2To53", texts({{&P::Edit1, "1e300"}, {&P::Edit6, "1"}}),
                "出力点の数が上限の 1000001 点を超えるため計算できません"},
        Refusal{"OnePointTooMany", texts({{&P::Edit1, "1000201"}, {&P::Edit6, "1"}}),
                "出力点の数が上限の 1000001 点を超えるため計算できません"},
        Refusal{"EndAt1e12Kelvin", texts({{&P::Edit1, "1e12"}, {&P::Edit6, "1e7"}}),
                "積分の項の数が上限の 100000000 項を超えるため計算できません"},
        // each alone would pass
        Refusal{"MostPointsAndMostTerms", texts({{&P::Edit1, "10000200"}, {&P::Edit6, "10"}}),
                "計算量 (積分の項の数 + 出力点の数 × 100) が上限の 120000000 を超えるため計算できません"},
        // 0.1 added to 2^50 K rounds back: the sum would never end
        Refusal{"IntegrationStepRoundsAway",
                texts({{&P::Edit9, "1125899906842000"}, {&P::Edit1, "1125899906843000"}}),
                "積分温度の絶対値が上限の 2^50 K (1125899906842624 K) を超えるため計算できません"},
        Refusal{"FarBelowZero", texts({{&P::Edit9, "-2e15"}, {&P::Edit1, "-1999999999999990"}}),
                "積分温度の絶対値が上限の 2^50 K (1125899906842624 K) を超えるため計算できません"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(RunLimits, AcceptTheLargestRuns)
{
    CalculationState s;
    // 1,000,001 points
    readParameters(s, texts({{&P::Edit1, "1000200"}, {&P::Edit6, "1"}, {&P::Edit9, "200"}}), ".");
    // StepLimit counts steps, one fewer than the points: (1000200 - 200) / 1 = 1,000,000. It is
    // set again after each readParameters because it depends on the new temperatures.
    s.StepLimit = (s.Te - s.Ts) / s.TempStep;
    EXPECT_NO_THROW(checkRunLimits(s));
    // 100,000,000 integration terms: 10^7 K at 0.1 K
    readParameters(s, texts({{&P::Edit1, "10000200"}, {&P::Edit6, "1000"}}), ".");
    s.StepLimit = (s.Te - s.Ts) / s.TempStep;
    EXPECT_NO_THROW(checkRunLimits(s));
    // both at their largest together, within the work
    readParameters(s, texts({{&P::Edit1, "2000200"}, {&P::Edit6, "2.5"}}), ".");
    s.StepLimit = (s.Te - s.Ts) / s.TempStep;
    // The work is 2·10^7 + 800,001 × 100 = 100,000,100, below the limit of 120,000,000.
    EXPECT_NO_THROW(checkRunLimits(s)); // 800,001 points, 2·10^7 terms
    // falling temperatures sum nothing, however far they fall
    readParameters(s, texts({{&P::Edit1, "-1e12"}, {&P::Edit6, "-1e7"}}), ".");
    // Span and step are both negative, so the quotient is positive, about 100,000 steps.
    s.StepLimit = (s.Te - s.Ts) / s.TempStep;
    EXPECT_NO_THROW(checkRunLimits(s));
}

} // namespace
} // namespace tsc
