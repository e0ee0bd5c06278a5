// The Tstop method on thermal-cleaning series of exact curves: discrete traps climb a
// staircase, and the initial rise finds each trap's energy on its plateau.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/TstopAnalysis.h"
#include "TstopCurves.h"

namespace tsc::fit {
namespace {

using testing::cleanedCurve;
using testing::kThreeTraps;

constexpr double kTs = 200, kTe = 520, kBeta = 2;

struct Fitted {
    std::vector<FitInput> inputs;
    std::vector<FitResult> fits;
};

Fitted fittedSeries(const std::vector<double>& tstops)
{
    Fitted f;
    for (double Tstop : tstops) {
        const testing::SummedCurve curve = cleanedCurve(kThreeTraps, Tstop, kTs, kTe, kBeta);
        FitInput in;
        in.T = curve.T;
        in.I = curve.I;
        in.betaKPerMin = kBeta;
        f.inputs.push_back(in);
    }
    for (const FitInput& in : f.inputs)
        f.fits.push_back(fitCurve(in));
    return f;
}

std::vector<TstopCurve> curvesOf(const Fitted& f, const std::vector<double>& tstops)
{
    std::vector<TstopCurve> curves;
    for (std::size_t k = 0; k < tstops.size(); ++k)
        curves.push_back({tstops[k], &f.inputs[k], &f.fits[k]});
    return curves;
}

// The maximum of each trap's own curve, the plateau it should give.
double trapMaximum(std::size_t trap)
{
    const testing::SummedCurve alone = cleanedCurve({kThreeTraps[trap]}, 0, kTs, kTe, kBeta);
    FitInput in;
    in.T = alone.T;
    in.I = alone.I;
    in.betaKPerMin = kBeta;
    in.peakCount = 1;
    return fitCurve(in).peaks[0].Tm.value;
}

TEST(TstopAnalysis, DiscreteTrapsClimbAStaircaseWithEachTrapsEnergy)
{
    // Tstop through each trap's peak and past it: the first remaining peak stays at its
    // trap's maximum until the preheat has all but emptied it.
    // The initial rise is within 2 % of the trap's energy, but for 4 % just past the step
    // at 380 K, where the remnant of the second trap leaves it a few readings only.
    const struct {
        double Tstop;
        std::size_t trap; // the first remaining one
        double riseTolerance = 0.02;
    } cases[] = {{200, 0}, {260, 0}, {285, 0}, {300, 1}, {330, 1}, {360, 1},
                 {380, 2, 0.04}, {410, 2}, {440, 2}};
    std::vector<double> tstops;
    for (const auto& c : cases)
        tstops.push_back(c.Tstop);
    const Fitted fitted = fittedSeries(tstops);
    const std::vector<TstopRow> rows = tstopAnalysis(curvesOf(fitted, tstops), kToolConstants);
    ASSERT_EQ(rows.size(), std::size(cases));
    const double plateaus[] = {trapMaximum(0), trapMaximum(1), trapMaximum(2)};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE("Tstop " + std::to_string(c.Tstop));
        EXPECT_EQ(rows[k].curve, k);
        EXPECT_EQ(rows[k].Tstop, c.Tstop);
        EXPECT_NEAR(rows[k].Tm.value, plateaus[c.trap], 1e-6 * plateaus[c.trap]);
        EXPECT_TRUE(std::isfinite(rows[k].Tm.error));
        const double Et = kThreeTraps[c.trap].Et;
        EXPECT_EQ(rows[k].riseNote, "");
        EXPECT_NEAR(rows[k].rise.Et.value, Et, c.riseTolerance * Et);
        EXPECT_LT(rows[k].rise.Thigh, rows[k].Tm.value);
    }
}

TEST(TstopAnalysis, RowsRiseInTstopAndNameTheirCurve)
{
    const std::vector<double> tstops = {330, 200, 330};
    const Fitted fitted = fittedSeries(tstops);
    const std::vector<TstopRow> rows = tstopAnalysis(curvesOf(fitted, tstops), kToolConstants);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].curve, 1u);
    EXPECT_EQ(rows[1].curve, 0u);
    EXPECT_EQ(rows[2].curve, 2u);
    EXPECT_EQ(rows[0].peak, 0);
    EXPECT_EQ(rows[1].peak, 0); // the fit of the cleaned curve has the two traps left
}

TEST(TstopAnalysis, RefusesACurveWithoutTstopOrFit)
{
    const std::vector<double> tstops = {250};
    const Fitted fitted = fittedSeries(tstops);
    const struct {
        TstopCurve curve;
        const char* message;
    } cases[] = {
        {{std::nan(""), &fitted.inputs[0], &fitted.fits[0]}, "Tstop curve 2: Tstop must be a temperature above 0 K"},
        {{-5, &fitted.inputs[0], &fitted.fits[0]}, "Tstop curve 2: Tstop must be a temperature above 0 K"},
        {{250, &fitted.inputs[0], nullptr}, "Tstop curve 2: no readings or fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            tstopAnalysis({{250, &fitted.inputs[0], &fitted.fits[0]}, c.curve}, kToolConstants);
            ADD_FAILURE() << "no FitError";
        } catch (const FitError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace tsc::fit
