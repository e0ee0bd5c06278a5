// A peak's energy held where the data do not fix it, on prepared curves of a few peaks: a
// plausible fit needs nothing held, a peak the data want broader than the window allows
// stays refused, and so does one of no height; only the fit's own holds count as held.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "fit/HeldFrequency.h"
#include "fit/ParameterBounds.h"
#include "fit/Plausibility.h"
#include "fit/PreparedCurve.h"
#include "fit/Refinement.h"
#include "TrapGuesses.h"

namespace tsc::fit {
namespace {

Trial solvedFrom(const Prepared& p, const std::vector<Trap>& traps)
{
    Configuration c = configure(p, guessesFor(traps, p), BackgroundKind::Constant);
    return solve(p, std::move(c), p.coarse, p.input->maxIterations);
}

TEST(HeldFrequency, HoldsOnlyWhereTheDataLeaveTheValueOpen)
{
    struct Case {
        const char* name;
        std::vector<Trap> curve;
        std::vector<Trap> start;
        bool plausibleFirst;
    };
    const Case cases[] = {
        // Nothing to hold: the fit itself comes back.
        {"a plausible fit", {{400, 1.1, 3000}, {445, 1.3, 5000}, {500, 1.5, 2000}},
         {{400, 1.1, 3000}, {445, 1.3, 5000}, {500, 1.5, 2000}}, true},
        // ν ≈ 4e4 Hz at 1 K/s: pressed against the window's lower edge; narrowed to the
        // others' frequency factor it fits the broad peak far worse, and its neighbours
        // leave the window in turn.
        {"a broad peak the data show", {{340, 1.0, 3000}, {400, 1.15, 4000}, {490, 0.6, 5000}, {600, 1.7, 3000}},
         {{340, 1.0, 3000}, {400, 1.15, 4000}, {490, 1.2, 5000}, {600, 1.7, 3000}}, false},
        // Held, a peak of no height is still below the noise.
        {"a peak of no height", {{400, 1.1, 3000}, {445, 1.3, 5000}},
         {{400, 1.1, 3000}, {445, 1.3, 5000}, {560, 1.5, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitInput in = trapCurve(c.curve, 251, 20);
        const Prepared p = prepareCurve(in);
        const Trial t = solvedFrom(p, c.start);
        ASSERT_EQ(plausible(p, t), c.plausibleFirst) << implausiblePeak(p, t);
        const std::optional<Trial> held = heldFrequencies(p, t).trial;
        if (c.plausibleFirst) {
            ASSERT_TRUE(held);
            EXPECT_TRUE(sameFit(*held, t));
        } else {
            EXPECT_FALSE(held);
        }
    }
}

TEST(HeldFrequency, OnlyTheFitsOwnHoldsCount)
{
    FitInput in = trapCurve({{400, 1.1, 3000}, {445, 1.3, 5000}}, 251, 20);
    PeakSetup typed;
    typed.Tm.start = 445;
    typed.Et.start = 1.3;
    typed.Et.fixed = true;
    in.peaks = {typed};
    const Prepared p = prepareCurve(in);
    Configuration c = configure(p, guessesFor({{400, 1.1, 3000}, {445, 1.3, 5000}}, p), BackgroundKind::Constant);
    c.setup = {-1, 0};
    c.box.fixed[kPeakParameters * 1 + kEt] = 1;
    EXPECT_FALSE(heldByFit(p, c, 0)); // free
    EXPECT_FALSE(heldByFit(p, c, 1)); // the user's
    c.box.fixed[kPeakParameters * 0 + kEt] = 1;
    EXPECT_TRUE(heldByFit(p, c, 0));
}

} // namespace
} // namespace tsc::fit
