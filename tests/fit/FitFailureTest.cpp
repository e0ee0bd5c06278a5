// The words of a fit that is none: the starts the user gave, the figures that are not
// finite, the values that overflow.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "fit/FitFailure.h"

namespace tsc::fit {
namespace {

// Hand-filled inputs and results go through the functions that put a failed or overflowed fit into
// words, and the texts are compared character for character. No fit runs here: one helper makes a
// start, the tests place it in a set-up, and infinities are written straight into the result.
constexpr double kInf = std::numeric_limits<double>::infinity();

ParameterSetting startAt(double value, bool fixed = false)
{
    ParameterSetting s;
    s.start = value;
    s.fixed = fixed;
    return s;
}

TEST(FitFailure, GivenStartsAsTyped)
{
    FitInput in;
    EXPECT_EQ(givenStarts(in), "");
    EXPECT_EQ(unevaluableStarts(in), "no fit: the solver could not evaluate the model at the automatic starts");
    in.peaks.resize(1);
    in.peaks[0].Et = startAt(-1, true);
    EXPECT_EQ(unevaluableStarts(in),
              "no fit: the solver could not evaluate the model at the starts given (Et = -1 eV fixed)");
    in.peaks[0].model = PeakModel::Otor;
    in.peaks[0].order = startAt(1e-320, true);
    in.peaks[0].Tm = startAt(300);
    in.peaks[0].Im = startAt(1e308, true);
    // The list runs Tm, Im, Et, order whatever order they were set in, and the order parameter
    // takes its model's letter, R for OTOR.
    EXPECT_EQ(givenStarts(in), "Tm = 300 K, Im = 1e+308 fixed, Et = -1 eV fixed, R = 1e-320 fixed");
    // Set-up 2 stays empty and is left out, yet set-up 3 keeps its number. With a single set-up
    // there was no number at all.
    in.peaks.resize(3);
    in.peaks[2].model = PeakModel::FirstOrder;
    in.peaks[2].order = startAt(3); // first order has no order parameter
    in.peaks[2].Tm = startAt(387.5);
    in.background.kind = BackgroundKind::Exponential;
    in.background.C = startAt(30, true);
    EXPECT_EQ(givenStarts(in), "peak set-up 1: Tm = 300 K, Im = 1e+308 fixed, Et = -1 eV fixed, R = 1e-320 fixed; "
                               "peak set-up 3: Tm = 387.5 K; background C = 30 K fixed");
}

TEST(FitFailure, FiguresThatAreNotFinite)
{
    FitResult r;
    r.fom = 1.5;
    r.rSquared = 0.99;
    r.reducedChiSquare = 2e-27;
    EXPECT_EQ(infiniteFigures(r, true), "");
    r.reducedChiSquare = kNotAvailable;
    EXPECT_EQ(infiniteFigures(r, false), ""); // as many free parameters as points
    // The flag says whether a reduced χ² is expected; only then is a missing one reported.
    EXPECT_EQ(infiniteFigures(r, true), "reduced χ² n/a");
    r.fom = kInf;
    r.rSquared = -kInf;
    EXPECT_EQ(infiniteFigures(r, false), "FOM inf %, R² -inf");
}

TEST(FitFailure, OverflowsAreWarnings)
{
    FitInput in;
    in.betaKPerMin = 1e-300;
    in.areaCm2 = 1e-300;
    FitResult r;
    r.peaks.resize(2);
    r.peaks[0].nu = Estimate{1e-300, 1e-301};
    r.peaks[0].tau0 = Estimate{1e300, 1e299};
    // A frequency of 0 is finite and goes unnamed; its reciprocal τ0 is what overflows. Peak 1, at
    // 1e300, still fits a double.
    r.peaks[1].nu = Estimate{0, 0};
    r.peaks[1].tau0 = Estimate{kInf, kNotAvailable};
    r.peaks[1].charge = Estimate{kInf, kNotAvailable};
    r.peaks[1].Nt = Estimate{kInf, kNotAvailable};
    warnOnOverflow(in, r);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].kind, WarningKind::Overflow);
    // The index counts from 0, the text from 1.
    EXPECT_EQ(r.warnings[0].peak, 1);
    EXPECT_EQ(r.warnings[0].text,
              "peak 2: τ0, Q and Nt are beyond the range of a double (heating rate 1e-300 K/min, "
              "area 1e-300 cm²)");
}

} // namespace
} // namespace tsc::fit
