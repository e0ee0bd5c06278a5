/*
 * Builds one fit input and one matching fit result from constants, without running a fit, so that
 * report tests can compare whole texts. Each call returns a fresh object that a test may change
 * freely. The numbers agree with one another, and expected texts in the tests repeat some of them,
 * so a change here has to be carried through both.
 */
#pragma once
// A fixed fit of five points with two peaks and a linear background, for the report tests.

#include "fit/FitTypes.h"

namespace tsc::fitio::testing {

inline fit::FitInput reportInput()
{
    fit::FitInput in;
    in.T = {300, 301, 302, 303, 304.5};
    // The last reading needs all 17 digits to survive a round trip through text.
    in.I = {1e-12, 2.5e-12, 4e-12, 2.5e-12, 0.30000000000000004e-12};
    in.betaKPerMin = 2;
    in.areaCm2 = 0.5;
    return in;
}

inline fit::FitResult reportResult()
{
    fit::FitResult r;
    fit::PeakResult a;
    a.model = fit::PeakModel::FirstOrder;
    a.Tm = {301.23456789, 0.0012345};
    a.Im = {2.7182818e-12, 3.3e-15};
    a.Et = {0.8000001234, 1.25e-6};
    a.order = {1, 0};
    a.area = {1.5e-11, 2e-14};
    a.nuOverBeta = {3e6, 4e3};
    // Derived from the lines above with the input's 2 K/min: nu is 3e6 * 2 / 60 = 1e5, tau0 is 1 /
    // nu, and charge is 1.5e-11 * 60 / 2 = 4.5e-10. Nt is that charge over 1.602e-19 times the
    // area of 0.5. The second peak follows the same arithmetic.
    a.nu = fit::Estimate{1e5, 133.3};
    a.tau0 = fit::Estimate{1e-5, 1.333e-8};
    a.charge = fit::Estimate{4.5e-10, 6e-13};
    a.Nt = fit::Estimate{5617977528.089888, 7.5e6};
    // This peak covers values without an error: kNotAvailable marks an error that is missing,
    // which differs from the error of 0 on the fixed Et.
    fit::PeakResult b;
    b.model = fit::PeakModel::GeneralOrder;
    b.Tm = {303.5, 0.25};
    b.Im = {1e-12, fit::kNotAvailable};
    b.Et = {1.2, 0, true}; // fixed by the user
    b.order = {1.5, 0.05};
    b.area = {5e-12, fit::kNotAvailable};
    b.nuOverBeta = {1e15, fit::kNotAvailable};
    b.nu = fit::Estimate{3.3333333333333333e13, fit::kNotAvailable};
    b.tau0 = fit::Estimate{3e-14, fit::kNotAvailable};
    b.charge = fit::Estimate{1.5e-10, fit::kNotAvailable};
    b.Nt = fit::Estimate{1.8726591760299626e9, fit::kNotAvailable};
    r.peaks = {a, b};
    r.background.kind = fit::BackgroundKind::Linear;
    r.background.A = {-1e-13, 2e-15};
    r.background.B = {1e-15, 1e-17};
    r.fitted = {1.1e-12, 2.4e-12, 4e-12, 2.5e-12, 0.3e-12};
    // One row per peak, one entry per temperature. Both rows plus backgroundCurve add up to
    // fitted: at the second point 2e-12 + 0.3e-12 + 0.1e-12 = 2.4e-12.
    r.components = {{1e-12, 2e-12, 3e-12, 1e-12, 0},
                    {0, 0.3e-12, 0.9e-12, 1.4e-12, 0.2e-12}};
    r.backgroundCurve = {0.1e-12, 0.1e-12, 0.1e-12, 0.1e-12, 0.1e-12};
    r.fom = 1.2345678;
    r.rSquared = 0.99987654321;
    r.reducedChiSquare = 2.5e-27;
    r.iterations = 17;
    r.seconds = 0.0123;
    r.converged = true;
    r.constants = fit::kToolConstants;
    r.T0 = 300;
    r.betaKPerMin = 2;
    r.peakCountChosen = true;
    r.criterion = fit::Criterion::Bic;
    // The lowest value is the second, which agrees with the two peaks of this result.
    r.criterionValues = {-250.5, -260.25, -255};
    fit::FitWarning w;
    w.kind = fit::WarningKind::Correlated;
    // Peak indices count from 0 while the text counts from 1: peak 0 and otherPeak 1 are "peaks 1
    // and 2".
    w.peak = 0;
    w.parameter = "Tm";
    w.otherPeak = 1;
    w.otherParameter = "Tm";
    w.text = "peaks 1 and 2: Tm correlated by 0.995";
    r.warnings = {w};
    return r;
}

} // namespace tsc::fitio::testing
