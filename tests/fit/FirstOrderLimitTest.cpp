// An order model's peak at its first-order end becomes a first-order peak; at its other end
// it is a flaw. On a curve of two first-order peaks: which orders count as at the end, the
// trial made first order there (and fitting as well), and the order freed again from a
// first-order fit.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/FirstOrderLimit.h"
#include "fit/ParameterBounds.h"
#include "fit/PeakModel.h"
#include "fit/Plausibility.h"
#include "fit/PreparedCurve.h"
#include "fit/Refinement.h"
#include "TrapGuesses.h"

namespace tsc::fit {
namespace {

const std::vector<Trap> kTwo = {{400, 1.1, 3000}, {460, 1.4, 5000}};

// 201 readings of first-order peaks, fitted as `model`.
FitInput curveOf(PeakModel model)
{
    FitInput in = trapCurve(kTwo, 201);
    in.model = model;
    return in;
}

TEST(FirstOrderLimit, OnlyTheModelsOwnFirstOrderEnd)
{
    struct Case {
        const char* name;
        PeakModel model;
        double order;      // the fitted order of peak 1 (NaN: as configured)
        double userLower;  // a lower bound the user set, NaN for none
        bool atLimit, otherBound;
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"general order at b = 1.0001", PeakModel::GeneralOrder, 1.0001, none, true, false},
        {"general order at b = 1.4", PeakModel::GeneralOrder, 1.4, none, false, false},
        {"general order at b = 4", PeakModel::GeneralOrder, 4, none, false, true},
        {"general order on the user's lower bound", PeakModel::GeneralOrder, 1.2, 1.2, false, true},
        {"mixed order at α = 1e-4", PeakModel::MixedOrder, 1e-4, none, true, false},
        {"mixed order at α = 1 − 1e-4", PeakModel::MixedOrder, 1 - 1e-4, none, false, true},
        {"OTOR at R = 1e-4", PeakModel::Otor, 1e-4, none, true, false},
        {"OTOR at R = 0.5", PeakModel::Otor, 0.5, none, false, false},
        {"first order", PeakModel::FirstOrder, none, none, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitInput in = curveOf(c.model);
        const Prepared p = prepareCurve(in);
        Configuration config = configure(p, guessesFor(kTwo, p), BackgroundKind::None);
        const std::size_t j = kOrder;
        if (!std::isnan(c.userLower))
            config.box.lower[j] = c.userLower;
        if (!std::isnan(c.order))
            config.box.values[j] = c.order;
        EXPECT_EQ(atFirstOrderLimit(config, 0), c.atLimit);
        EXPECT_EQ(orderOnOtherBound(config, 0), c.otherBound);
        EXPECT_FALSE(atFirstOrderLimit(config, 1));
    }
}

TEST(FirstOrderLimit, MadeFirstOrderAndFittedAgain)
{
    const FitInput in = curveOf(PeakModel::GeneralOrder);
    const Prepared p = prepareCurve(in);
    Configuration config = configure(p, guessesFor(kTwo, p), BackgroundKind::None);
    config.box.values[kOrder] = 1.0001;
    config.box.values[kPeakParameters + kOrder] = 1.3;
    const Trial t = withFirstOrderLimits(p, solve(p, config, p.coarse, 0), p.coarse, in.maxIterations);
    ASSERT_EQ(t.config.models.size(), 2u);
    EXPECT_EQ(t.config.models[0], PeakModel::FirstOrder);
    EXPECT_TRUE(t.config.box.fixed[kOrder]);
    EXPECT_EQ(t.config.box.values[kOrder], 1);
    // The other peak keeps its model; solved, its order goes to first order's end too,
    // and the pair fits to the noise.
    EXPECT_EQ(t.config.models[1], PeakModel::GeneralOrder);
    EXPECT_NEAR(t.config.box.values[kTm], 400, 0.05);
    EXPECT_LT(coarseFom(p, t), 0.5);
}

TEST(FirstOrderLimit, FarBoundIsAFlaw)
{
    const FitInput in = curveOf(PeakModel::GeneralOrder);
    const Prepared p = prepareCurve(in);
    Trial t;
    t.config = configure(p, guessesFor(kTwo, p), BackgroundKind::None);
    t.config.box.values[kPeakParameters + kOrder] = 4;
    t.squares = 0;
    const std::vector<PeakFlaw> flaws = flawsOf(p, t);
    ASSERT_FALSE(flaws.empty());
    EXPECT_EQ(flaws.front().kind, FlawKind::OnBound);
    EXPECT_EQ(flaws.front().peak, 1);
    EXPECT_EQ(flaws.front().reason, "peak 2's order is on a bound");
}

TEST(FirstOrderLimit, OrdersFreedFromAFirstOrderFit)
{
    EXPECT_DOUBLE_EQ(offFirstOrderEnd(1.0001, 4), 1.150095);
    FitInput in = curveOf(PeakModel::FirstOrder);
    const Prepared p = prepareCurve(in);
    const Trial first = solve(p, configure(p, guessesFor(kTwo, p), BackgroundKind::None), p.coarse, in.maxIterations);
    const Trial freed = withOrdersFreed(p, first, PeakModel::GeneralOrder, p.coarse, in.maxIterations);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(freed.config.models[k], PeakModel::GeneralOrder);
        EXPECT_FALSE(freed.config.box.fixed[kPeakParameters * k + kOrder]);
    }
    // First-order peaks: the orders go back to the end, and made first order there the
    // fit is the first-order one again.
    EXPECT_TRUE(atFirstOrderLimit(freed.config, 0));
    const Trial settled = withFirstOrderLimits(p, freed, p.coarse, in.maxIterations);
    EXPECT_EQ(settled.config.models[0], PeakModel::FirstOrder);
    EXPECT_LE(settled.squares, first.squares * (1 + 1e-9));
}

} // namespace
} // namespace tsc::fit
