// Which peaks of a fit are not ones the data show, on a prepared curve of three peaks: each
// flaw named with its kind and the peak to blame, every one listed in order, and whether
// the data pin the peaks asked only where nothing else is wrong.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/FrequencyParameter.h"
#include "fit/ParameterBounds.h"
#include "fit/Plausibility.h"
#include "fit/PreparedCurve.h"
#include "TrapGuesses.h"

namespace tsc::fit {
namespace {

const std::vector<Trap> kThree = {{400, 1.1, 3000}, {445, 1.3, 5000}, {500, 1.5, 2000}};

FitInput curveOf(const std::vector<Trap>& traps)
{
    return trapCurve(traps, 251, 20);
}

Trial trialOf(const Prepared& p, const std::vector<Trap>& traps)
{
    Trial t;
    t.config = configure(p, guessesFor(traps, p), BackgroundKind::Constant);
    t.config.box.values.back() = 20 / p.yScale;
    t.squares = 0;
    return t;
}

TEST(Plausibility, ListsEveryFlawInOrderWithItsKind)
{
    const FitInput in = curveOf(kThree);
    const Prepared p = prepareCurve(in);
    struct Case {
        const char* name;
        std::vector<Trap> traps;
        std::vector<FlawKind> kinds;
        std::vector<int> blamed;
        std::string first;
    };
    const Case cases[] = {
        {"a peak below the noise", {{400, 1.1, 3000}, {445, 1.3, 5000}, {500, 1.5, 1}},
         {FlawKind::BelowNoise}, {2}, "peak 3 is lower than three times the noise"},
        {"a peak whose half heights are not among the readings", {{400, 1.1, 3000}, {445, 1.3, 5000}, {598, 1.5, 2000}},
         {FlawKind::OutsideReadings}, {2}, "peak 3's half heights are not both among the readings"},
        {"two peaks as one, the lower blamed", {{400, 1.1, 3000}, {445, 1.3, 5000}, {447, 1.3, 900}},
         {FlawKind::Unresolved}, {2}, "peaks 2 and 3 are closer than a third of a width"},
        {"a low peak beside an unresolved pair", {{400, 1.1, 1}, {445, 1.3, 5000}, {447, 1.3, 900}},
         {FlawKind::BelowNoise, FlawKind::Unresolved}, {0, 2}, "peak 1 is lower than three times the noise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PeakFlaw> flaws = flawsOf(p, trialOf(p, c.traps));
        ASSERT_EQ(flaws.size(), c.kinds.size());
        for (std::size_t k = 0; k < flaws.size(); ++k) {
            EXPECT_EQ(flaws[k].kind, c.kinds[k]) << k;
            EXPECT_EQ(flaws[k].peak, c.blamed[k]) << k;
        }
        EXPECT_EQ(flaws.front().reason, c.first);
        EXPECT_EQ(flawOf(p, trialOf(p, c.traps)).reason, c.first);
        EXPECT_FALSE(plausible(p, trialOf(p, c.traps)));
    }
}

// A narrow first-order peak 7 K from one of 1.6 times its width: a pair by place, told
// apart by shape; not where the widths are alike, nor where either is of general order
// (its order can take the pair's shape).
TEST(Plausibility, FirstOrderPeaksOfOtherWidthsAreToldApartByTheirShapes)
{
    const FitInput in = curveOf(kThree);
    const Prepared p = prepareCurve(in);
    struct Case {
        const char* name;
        std::vector<Trap> traps;
        bool generalOrder;
        bool byShape;
    };
    const Case cases[] = {
        {"a level and a broad one beside it", {{400, 1.1, 3000}, {445, 1.3, 5000}, {452, 0.8, 2000}}, false, true},
        {"two alike", {{400, 1.1, 3000}, {445, 1.3, 5000}, {452, 1.1, 2000}}, false, false},
        {"the broad one of general order", {{400, 1.1, 3000}, {445, 1.3, 5000}, {452, 0.8, 2000}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trial t = trialOf(p, c.traps);
        if (c.generalOrder)
            t.config.models[2] = PeakModel::GeneralOrder;
        EXPECT_EQ(flawOf(p, t).kind, FlawKind::Unresolved);
        EXPECT_EQ(flawOf(p, t).peak, 2);
        EXPECT_EQ(plausible(p, t, Resolution::ByShape), c.byShape);
        EXPECT_EQ(flawOf(p, t, Resolution::ByShape).kind, c.byShape ? FlawKind::None : FlawKind::Unresolved);
    }
}

TEST(Plausibility, APressedPeakIsOnABoundOfTheWindow)
{
    const FitInput in = curveOf(kThree);
    const Prepared p = prepareCurve(in);
    Trial t = trialOf(p, kThree);
    const std::size_t j = kPeakParameters * 1 + kEt;
    t.config.box.values[j] = energyOfLogFrequency(445.0, p.logFrequencyLower, p.kEv);
    const std::vector<PeakFlaw> flaws = flawsOf(p, t);
    ASSERT_FALSE(flaws.empty());
    EXPECT_EQ(flaws.front().kind, FlawKind::OnBound);
    EXPECT_EQ(flaws.front().peak, 1);
    EXPECT_EQ(flaws.front().reason, "peak 2's frequency factor is on a bound of its window");
}

} // namespace
} // namespace tsc::fit
