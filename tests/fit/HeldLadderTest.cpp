// The ladder of held peaks, on prepared curves of a few peaks: a broad peak that stands for
// three small ones comes back as those three, each held at the others' frequency factor;
// a plausible fit stays as it is, a peak the data do not show is dropped, and a pair no
// hold tells apart leaves none.

#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "fit/HeldFrequency.h"
#include "fit/HeldLadder.h"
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

// Two large peaks and, on their hot side, three small ones whose frequency factors are the
// large ones' mean (1.54e13 Hz at 1 K/s).
const std::vector<Trap> kSmallOnes = {
    {400, 1.1, 3000}, {445, 1.3, 5000}, {505, 1.4396, 300}, {535, 1.5277, 250}, {565, 1.6159, 200}};

TEST(HeldLadder, ABroadPeakForSmallOnesComesBackAsThem)
{
    const FitInput in = trapCurve(kSmallOnes, 251, 20);
    const Prepared p = prepareCurve(in);
    const Trial broad = solvedFrom(p, {{400, 1.1, 3000}, {445, 1.3, 5000}, {530, 0.6, 400}});
    const PeakFlaw flaw = flawOf(p, broad);
    ASSERT_EQ(flaw.kind, FlawKind::OnBound) << flaw.reason;
    ASSERT_EQ(flaw.peak, 2);
    // Held alone, the one peak fits far worse than the data allow.
    ASSERT_FALSE(heldFrequencies(p, broad).trial);

    const std::optional<Trial> ladder = heldLadder(p, broad, 9, Resolution::ByPlace);
    ASSERT_TRUE(ladder);
    EXPECT_TRUE(plausible(p, *ladder)) << implausiblePeak(p, *ladder);
    EXPECT_LT(criterionOf(p, *ladder), criterionOf(p, broad));
    const Configuration& c = ladder->config;
    ASSERT_EQ(c.models.size(), kSmallOnes.size());
    for (std::size_t k = 0; k < kSmallOnes.size(); ++k) {
        SCOPED_TRACE(k);
        const std::size_t j = kPeakParameters * k;
        EXPECT_NEAR(c.box.values[j + kTm], kSmallOnes[k].Tm, 0.5);
        // The small ones held, the large ones free.
        EXPECT_EQ(static_cast<bool>(c.box.fixed[j + kEt]), k >= 2);
        EXPECT_NEAR(c.box.values[j + kEt], kSmallOnes[k].Et, 0.02);
    }
}

TEST(HeldLadder, StaysDropsOrStopsWhereNothingIsToBeHeld)
{
    const FitInput in = trapCurve(kSmallOnes, 251, 20);
    const Prepared p = prepareCurve(in);
    // Every peak shown: nothing held, and no peak more lowers the criterion.
    const Trial all = solvedFrom(p, kSmallOnes);
    ASSERT_TRUE(plausible(p, all)) << implausiblePeak(p, all);
    const std::optional<Trial> same = heldLadder(p, all, 9, Resolution::ByPlace);
    ASSERT_TRUE(same);
    EXPECT_TRUE(sameFit(*same, all));
    // A peak of no height is one the data do not show: dropped, the others stand.
    std::vector<Trap> withNone = kSmallOnes;
    withNone.push_back({590, 1.7, 1});
    const Trial none = solvedFrom(p, withNone);
    ASSERT_EQ(flawOf(p, none).kind, FlawKind::BelowNoise);
    const std::optional<Trial> dropped = heldLadder(p, none, 9, Resolution::ByPlace);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->config.models.size(), kSmallOnes.size());
    EXPECT_TRUE(plausible(p, *dropped)) << implausiblePeak(p, *dropped);
    // Two peaks for one, closer than a third of a width: neither a hold nor a drop is the
    // ladder's to choose.
    std::vector<Trap> twoForOne = kSmallOnes;
    twoForOne[1] = {440, 1.3, 2500};
    twoForOne.insert(twoForOne.begin() + 2, Trap{448, 1.3, 2500});
    const Trial pair = solvedFrom(p, twoForOne);
    ASSERT_EQ(flawOf(p, pair).kind, FlawKind::Unresolved) << flawOf(p, pair).reason;
    EXPECT_FALSE(heldLadder(p, pair, 9, Resolution::ByPlace));
}

} // namespace
} // namespace tsc::fit
