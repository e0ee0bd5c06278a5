#pragma once
// What the stages of one fit share: the prepared curve, a configuration of peaks and
// background in the solver's box, a solved trial, and the small helpers every stage uses.
// The stages, in order: InputCheck, PreparedCurve, Starts, ParameterBounds, Refinement,
// PeakLadder, CountChoice, Covariance, ResultBuilder.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fit/CurveModel.h"
#include "fit/CurveSolver.h"
#include "fit/FitTypes.h"

namespace tsc::fit {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr int kMaxPeakCount = 15;

// Chen (1969), the full width ω of a first-order peak at half height:
// E = c_ω·k·Tm²/ω − b_ω·2k·Tm with c_ω = 2.52, b_ω = 1 at the first-order shape μ = 0.42.
inline constexpr double kChenOmegaC = 2.52;

// Chen's ω width of a first-order peak of energy E at Tm, K: 2.52·kTm²/(E + 2kTm).
inline double chenWidth(double Tm, double E, double kEv)
{
    return kChenOmegaC * kEv * Tm * Tm / (E + 2 * kEv * Tm);
}
// Chen's ω energy of a peak of full width ω at Tm, eV: 2.52·kTm²/ω − 2kTm.
inline double chenEnergy(double Tm, double omega, double kEv)
{
    return kChenOmegaC * kEv * Tm * Tm / omega - 2 * kEv * Tm;
}

// Everything about the input that the fits share.
struct Prepared {
    const FitInput* input = nullptr;
    Constants constants;
    double kEv = 0;
    double yScale = 1;
    double Tlo = 0, Thi = 0, span = 1; // the readings' range, K
    CurveLayout layout;  // without its models
    CurveData data;      // every reading, in rising temperature, divided by yScale
    CurveData fileData;  // the same in file order
    CurveData coarse;    // at most kCoarsePoints of them
    std::vector<double> noise; // the coarse readings' noise, estimated from the data
    // The window of L = ln(ν/β′ · 1 K) every free energy moves in; NaN: none.
    double logFrequencyLower = std::numeric_limits<double>::quiet_NaN();
    double logFrequencyUpper = std::numeric_limits<double>::quiet_NaN();
    mutable FitProgressStep step; // where the fit is, for input->progress
    mutable int iterations = 0;   // solver iterations, every solve of the fit together
};

struct Configuration {
    std::vector<PeakModel> models;
    BackgroundKind background = BackgroundKind::None;
    ParameterBox box;
    // Per peak: the user bounded its energy, which then moves within those bounds and not
    // through the frequency window.
    std::vector<char> ownEnergyBounds;
};

struct Trial {
    Configuration config;
    SolverSummary summary;
    double squares = kInf; // Σ (w·r)²
};

bool hasValue(const std::optional<double>& v);

// 6 significant digits: number(0.000123456789) -> "0.000123457".
std::string number(double v);
// peakLabel(0) -> "peak 1".
std::string peakLabel(int p);

CurveLayout layoutOf(const Prepared& p, const Configuration& c);

// A stage begins: told to input->progress.
void announce(const Prepared& p, FitStage stage, int peakCount);

// Throws FitCancelled once input.cancel is set; every solve passes here before and after.
void stopIfCancelled(const FitInput& in);

} // namespace tsc::fit
