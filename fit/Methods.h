#pragma once
// Cross-checks of a fit's energy on one isolated peak, by the classic quick methods.
// Each reads the data directly (no fit); their accuracy on exact first-order curves with
// the tool's constants: Chen τ +0.01…+0.07%, δ −2.3…+1.0%, ω 0…+1.2%, initial rise about
// −1.1%, heating rates exact.

#include <optional>
#include <vector>

#include "fit/FitTypes.h"

namespace tsc::fit {

// A measured curve: T in K (strictly rising), the signal I.
struct Curve {
    std::vector<double> T;
    std::vector<double> I;
};

// Initial rise: ln I against 1/(kT) over the points on the low side of the maximum whose
// signal is positive and at most `fraction` of Im; Et is minus the slope (eV), its error
// the slope's standard error. Needs at least 3 such points.
struct InitialRiseResult {
    Estimate Et;            // eV
    int points = 0;         // used in the line
    double Tlow = kNotAvailable;  // K, the first and last used
    double Thigh = kNotAvailable;
};
InitialRiseResult initialRise(const Curve& curve, const Constants& constants,
                              double fraction = 0.1);

// Chen's peak-shape energies from the maximum and the half-height temperatures T1 < Tm
// < T2 (interpolated linearly between points): τ = Tm − T1, δ = T2 − Tm, ω = T2 − T1,
// μ = δ/ω, and Eτ, Eδ, Eω in eV with the coefficients of his general-order formulas.
struct PeakShapeResult {
    double Tm = kNotAvailable; // K, of the maximum (a parabola through the top three points)
    double Im = kNotAvailable;
    double T1 = kNotAvailable;
    double T2 = kNotAvailable;
    double mu = kNotAvailable;
    double Etau = kNotAvailable;   // eV
    double Edelta = kNotAvailable; // eV
    double Eomega = kNotAvailable; // eV
};
PeakShapeResult peakShapeEnergies(const Curve& curve, const Constants& constants);

// Heating-rate method (first order): ln(Tm²/β′) against 1/(kTm) over runs at different
// heating rates (K/min): Et from the slope (eV), ν from the intercept, each with its
// standard error (NaN with two runs). Needs at least two distinct rates.
struct HeatingRateResult {
    Estimate Et; // eV
    Estimate nu; // Hz
    std::vector<double> Tm; // K, per run, as found
};
HeatingRateResult heatingRateMethod(const std::vector<Curve>& curves,
                                    const std::vector<double>& betasKPerMin,
                                    const Constants& constants);

// The same line through maxima already found, one per run (K), e.g. each fitted peak's Tm
// over a series: heatingRateOfMaxima({T1, T2}, {1, 4}, kToolConstants).Et -> the slope.
// The errors as above; FitError for fewer than two runs or a single rate.
HeatingRateResult heatingRateOfMaxima(const std::vector<double>& Tm,
                                      const std::vector<double>& betasKPerMin,
                                      const Constants& constants);

} // namespace tsc::fit
