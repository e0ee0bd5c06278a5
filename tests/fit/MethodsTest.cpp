// The quick energy estimates on exact first-order peaks, within their known accuracy.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Methods.h"
#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;

// Tm of a first-order peak of energy E (eV) and frequency s at β′ (K/s): the root of
// (β′E/(kTm²))·e^(E/kTm) = s.
double peakTemperature(double E, double s, double betaSec)
{
    double Tm = 300;
    for (int i = 0; i < 100; ++i) {
        const double g = std::log(betaSec * E / (kEvTool * Tm * Tm)) + E / (kEvTool * Tm) - std::log(s);
        const double dg = -2 / Tm - E / (kEvTool * Tm * Tm);
        Tm -= g / dg;
    }
    return Tm;
}

// The peak from Ts on a 0.05 K grid, as far as its signal is above 1e-6 of its height.
Curve firstOrderCurve(double E, double s, double betaKPerMin, double Ts)
{
    const double Tm = peakTemperature(E, s, betaKPerMin / 60);
    const PeakCurve<double> peak(PeakModel::FirstOrder, Tm, 1.0, E, 0, Ts, kEvTool);
    Curve c;
    for (double T = Ts + 0.05; T < Tm * 1.5; T += 0.05) {
        c.T.push_back(T);
        c.I.push_back(peak.value(T));
    }
    return c;
}

// The calculator's first curve (0.8 eV, 1e8 Hz, 2 K/min from 200 K), where the figures of
// the estimates are known closely, and two peaks further off, within the methods' wider
// general accuracy (Chen τ 1%, δ 5%, ω 3%; initial rise 2%).
struct PeakCase {
    double E, s, Ts;
    double tau[2], delta[2], omega[2], rise[2]; // relative error ranges
};
const PeakCase kPeaks[] = {
    {0.8, 1e8, 200, {0.0001, 0.0007}, {-0.023, 0.011}, {0, 0.013}, {-0.015, 0}},
    {1.2, 1e12, 250, {-0.01, 0.01}, {-0.05, 0.05}, {-0.03, 0.03}, {-0.02, 0.02}},
    {0.5, 1e6, 120, {-0.01, 0.01}, {-0.05, 0.05}, {-0.03, 0.03}, {-0.02, 0.02}},
};

void expectWithin(double estimate, double E, const double (&range)[2], const char* what)
{
    const double error = estimate / E - 1;
    EXPECT_TRUE(error >= range[0] && error <= range[1])
        << what << " at " << E << " eV: relative error " << error;
}

TEST(Methods, PeakShapeEnergiesWithinTheirKnownAccuracy)
{
    for (const PeakCase& c : kPeaks) {
        const Curve curve = firstOrderCurve(c.E, c.s, 2, c.Ts);
        const PeakShapeResult r = peakShapeEnergies(curve, kToolConstants);
        EXPECT_NEAR(r.Tm, peakTemperature(c.E, c.s, 2.0 / 60), 1e-3) << c.E;
        EXPECT_NEAR(r.Im, 1, 1e-6) << c.E;
        EXPECT_NEAR(r.mu, 0.42, 0.01) << c.E;
        expectWithin(r.Etau, c.E, c.tau, "Chen tau");
        expectWithin(r.Edelta, c.E, c.delta, "Chen delta");
        expectWithin(r.Eomega, c.E, c.omega, "Chen omega");
    }
}

TEST(Methods, InitialRiseSlightlyLow)
{
    for (const PeakCase& c : kPeaks) {
        const InitialRiseResult r = initialRise(firstOrderCurve(c.E, c.s, 2, c.Ts), kToolConstants);
        EXPECT_GT(r.points, 10) << c.E;
        expectWithin(r.Et.value, c.E, c.rise, "initial rise");
        EXPECT_LT(r.Thigh, peakTemperature(c.E, c.s, 2.0 / 60)) << c.E;
    }
}

TEST(Methods, HeatingRatesGiveEnergyAndFrequency)
{
    std::vector<Curve> curves;
    const std::vector<double> betas{0.5, 1, 2, 5, 10};
    for (double beta : betas)
        curves.push_back(firstOrderCurve(1.0, 1e10, beta, 200));
    const HeatingRateResult r = heatingRateMethod(curves, betas, kToolConstants);
    EXPECT_NEAR(r.Et.value, 1.0, 1e-4);
    EXPECT_NEAR(r.nu.value / 1e10, 1, 1e-2);
    EXPECT_LT(r.Et.error, 1e-4);
    ASSERT_EQ(r.Tm.size(), betas.size());
    EXPECT_LT(r.Tm.front(), r.Tm.back());
}

TEST(Methods, RefuseWhatTheyCannotUse)
{
    const Curve c = firstOrderCurve(0.8, 1e8, 1, 150);
    EXPECT_THROW(heatingRateMethod({c}, {1}, kToolConstants), FitError);
    EXPECT_THROW(heatingRateMethod({c, c}, {1, 1}, kToolConstants), FitError);
    EXPECT_THROW(heatingRateMethod({c, c}, {1}, kToolConstants), FitError);
    Curve cut = c; // the maximum at the end: no high half-height point
    cut.T.resize(cut.T.size() / 2);
    cut.I.resize(cut.T.size());
    const auto top = std::max_element(cut.I.begin(), cut.I.end()) - cut.I.begin();
    cut.T.resize(static_cast<std::size_t>(top) + 1);
    cut.I.resize(cut.T.size());
    EXPECT_THROW(peakShapeEnergies(cut, kToolConstants), FitError);
    Curve falling = c;
    std::swap(falling.T[3], falling.T[4]);
    EXPECT_THROW(initialRise(falling, kToolConstants), FitError);
}

} // namespace
} // namespace tsc::fit
