// One peak more than a fit: never worse than the fit, by squares or by FOM; the fit's own
// peaks keep their values, each to one peak of the new configuration.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fit/OnePeakMore.h"
#include "fit/ParameterBounds.h"
#include "fit/PreparedCurve.h"
#include "fit/Refinement.h"
#include "fit/Starts.h"
#include "TrapGuesses.h"

namespace tsc::fit {
namespace {

const std::vector<Trap> kTwo = {{400, 1.1, 3000}, {460, 1.4, 5000}};

FitInput twoPeaks()
{
    return trapCurve(kTwo, 201);
}

Trial fitted(const Prepared& p, const std::vector<Trap>& traps)
{
    return solve(p, configure(p, guessesFor(traps, p), BackgroundKind::None), p.coarse, p.input->maxIterations);
}

// From one peak of the two, the other is found; from both, nothing better is: the fit
// itself with a peak of no height, its curve the same.
TEST(OnePeakMore, NeverFitsWorse)
{
    const FitInput in = twoPeaks();
    const Prepared p = prepareCurve(in);
    for (const std::vector<Trap>& start : {std::vector<Trap>{kTwo[1]}, kTwo}) {
        SCOPED_TRACE(start.size());
        const Trial t = fitted(p, start);
        const Trial more = onePeakMore(p, t, p.data);
        ASSERT_EQ(more.config.models.size(), t.config.models.size() + 1);
        EXPECT_LE(more.squares, weightedSquares(layoutOf(p, t.config), p.data, t.config.box.values));
        EXPECT_LE(fomOn(p, more, p.data), fomOn(p, t, p.data));
    }
    const Trial one = onePeakMore(p, fitted(p, {kTwo[1]}), p.data);
    EXPECT_LT(fomOn(p, one, p.data), 0.5);
}

// A new peak placed where one of the fit's stands (its Tm to the bit, on the last reading
// say) is a peak of its own: the fit's peak keeps its values in one peak only (matched by
// Tm, both took them, and the peak of no height zeroed both).
TEST(OnePeakMore, ANewPeakWhereOneStandsLeavesThatOneItsValues)
{
    const FitInput in = twoPeaks();
    const Prepared p = prepareCurve(in);
    const Trial t = fitted(p, kTwo);
    std::vector<PeakGuess> g = guessesOf(p, t.config);
    PeakGuess extra = g[1];
    extra.Im *= 0.25;
    extra.Et *= 1.5;
    g.push_back(extra);
    const Configuration c = configuredLike(p, g, t);
    ASSERT_EQ(c.models.size(), 3u);
    int keeping = 0;
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        bool same = true;
        for (int r = 0; r < kPeakParameters; ++r)
            same = same && c.box.values[kPeakParameters * k + static_cast<std::size_t>(r)] ==
                               t.config.box.values[kPeakParameters + static_cast<std::size_t>(r)];
        keeping += same;
    }
    EXPECT_EQ(keeping, 1);
}

} // namespace
} // namespace tsc::fit
