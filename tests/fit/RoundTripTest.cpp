// Curves the calculator's exact integral makes, fitted back from automatic starts.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "tests/fit/ExactCurves.h"

namespace tsc::fit {
namespace {

using testing::exactCurve;
using testing::TrapTexts;

struct RoundTrip {
    const char* name;
    std::vector<TrapTexts> traps;
    const char* Ts;
    const char* Te;
    const char* beta;
};

const RoundTrip kRoundTrips[] = {
    {"one peak", {{"0.8", "1e8", "10e12"}}, "200", "400", "2"},
    {"one peak, fine steps", {{"1.2", "1e12", "3e12"}}, "250", "450", "0.5"},
    {"two overlapping", {{"0.8", "1e8", "10e12"}, {"0.9", "1e8", "6e12"}}, "200", "450", "1"},
    {"three overlapping", {{"0.7", "1e8", "5e12"}, {"0.8", "1e8", "10e12"}, {"1.0", "1e10", "4e12"}},
     "180", "450", "1"},
};

TEST(RoundTrip, ExactFirstOrderCurvesComeBackFromAutomaticStarts)
{
    for (const RoundTrip& c : kRoundTrips) {
        const auto curve = exactCurve(c.traps, c.Ts, c.Te, c.beta);
        FitInput in;
        in.T = curve.T;
        in.I = curve.I;
        in.betaKPerMin = std::stod(c.beta);
        in.areaCm2 = 1;
        const FitResult r = fitCurve(in);
        ASSERT_EQ(r.peaks.size(), c.traps.size()) << c.name;
        EXPECT_TRUE(r.peakCountChosen) << c.name;
        for (std::size_t p = 0; p < c.traps.size(); ++p) {
            const PeakResult& peak = r.peaks[p];
            const double Et = std::stod(c.traps[p].Et), nu = std::stod(c.traps[p].Nu),
                         Nt = std::stod(c.traps[p].Nt);
            EXPECT_NEAR(peak.Et.value, Et, 1e-6 * Et) << c.name << " peak " << p + 1;
            ASSERT_TRUE(peak.nu && peak.Nt) << c.name;
            EXPECT_NEAR(peak.nu->value, nu, 1e-6 * nu) << c.name << " peak " << p + 1;
            EXPECT_NEAR(peak.Nt->value, Nt, 1e-6 * Nt) << c.name << " peak " << p + 1;
        }
        EXPECT_LT(r.fom, 1e-4) << c.name;
        EXPECT_TRUE(r.converged) << c.name;
        // Overlapping peaks may well be correlated; nothing else is to be warned of.
        for (const FitWarning& w : r.warnings)
            if (w.kind != WarningKind::Correlated)
                ADD_FAILURE() << c.name << ": " << w.text;
    }
}

} // namespace
} // namespace tsc::fit
