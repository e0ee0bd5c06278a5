#pragma once
// What a fit takes and what it gives: a measured curve with its options in, per peak the
// fitted and the physical values with their standard errors out.
//
//   FitInput in;
//   in.T = {...};  in.I = {...};             // K, rising strictly; any unit of signal
//   in.betaKPerMin = 2;  in.areaCm2 = 1;     // optional: ν, Q and Nt need them
//   FitResult r = fitCurve(in);              // fit/Fit.h
//   r.peaks[0].Et.value -> 0.8 (eV), r.peaks[0].Et.error -> its standard error
//
// Units: temperatures in K, energies in eV, frequencies in Hz, the signal I in whatever
// unit the data have (A for a TSC current: then the area is in A·K, Q in C and Nt in
// 1/cm²). Values that cannot be had are NaN (an Estimate) or absent (std::optional).

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fit/NamedCovariance.h"

namespace tsc::fit {

inline constexpr double kNotAvailable = std::numeric_limits<double>::quiet_NaN();

// The kinetic model of one peak, each evaluated through the exact temperature integral.
//   FirstOrder    Randall–Wilkins, the calculator's own equation; no order parameter
//   SecondOrder   Garlick–Gibson: general order with b = 2 fixed
//   GeneralOrder  May–Partridge, order parameter b > 1
//   MixedOrder    order parameter α in (0, 1)
//   Otor          one trap – one recombination centre through Lambert W, order parameter
//                 R = A_n/A_m (R ≠ 1), traps full at T0 (n0 = N)
enum class PeakModel { FirstOrder, SecondOrder, GeneralOrder, MixedOrder, Otor };

// The background added to the peaks, in the data's signal unit:
//   None; Constant A; Linear A + B·T; Exponential A + B·exp(T/C).
enum class BackgroundKind { None, Constant, Linear, Exponential };

// Point: each reading is the signal at its temperature Tᵢ. ChannelMean: each reading is
// the mean over its channel [Tᵢ₋₁, Tᵢ]; the first reading's channel has the width of the
// second, and T0 defaults to that channel's start.
enum class ChannelMode { Point, ChannelMean };

// Residual weights, from the measured values: Unweighted (yᵢ − ŷᵢ), Poisson
// ((yᵢ − ŷᵢ)/√max(|yᵢ|, floor)) and Relative ((yᵢ − ŷᵢ)/max(|yᵢ|, floor)), the floor 1% of
// the largest |yᵢ|.
enum class Weighting { Unweighted, Poisson, Relative };

// LeastSquares: Σ r²; Robust: an L1-like loss (Σ |r| for residuals well above the noise),
// for users who judge a fit by the FOM.
enum class Loss { LeastSquares, Robust };

// The tool's constants (k = 1.38e-23 J/K, q = 1.602e-19 C) or CODATA 2018's exact ones.
enum class ConstantsKind { Tool, Codata };

struct Constants {
    ConstantsKind kind = ConstantsKind::Tool;
    double boltzmann = 1.38e-23; // J/K
    double elemCharge = 1.602e-19; // C
};

// The tool's: 1.38e-23 J/K and 1.602e-19 C, as tsccalc computes with.
inline constexpr Constants kToolConstants{ConstantsKind::Tool, 1.38e-23, 1.602e-19};
// CODATA 2018 (exact since the 2019 SI): 1.380649e-23 J/K, 1.602176634e-19 C.
inline constexpr Constants kCodataConstants{ConstantsKind::Codata, 1.380649e-23,
                                            1.602176634e-19};

inline constexpr Constants constantsOf(ConstantsKind kind)
{
    return kind == ConstantsKind::Codata ? kCodataConstants : kToolConstants;
}

// The information criterion that chooses the peak count when it is not given.
enum class Criterion { Bic, Aic };

// One fit parameter's set-up: a start that overrides the automatic one, a fixed value
// (then `start` is the value and must be given), bounds that narrow the model's own.
struct ParameterSetting {
    std::optional<double> start;
    bool fixed = false;
    std::optional<double> lower;
    std::optional<double> upper;
};

// One peak's set-up, in the fit's own parameters: Tm (K) and Im (signal) of the peak's
// maximum, Et (eV), and the order parameter (b, α or R by model; unused for first and
// second order).
struct PeakSetup {
    PeakModel model = PeakModel::FirstOrder;
    ParameterSetting Tm;
    ParameterSetting Im;
    ParameterSetting Et;
    ParameterSetting order;
};

// The background's set-up: A, B, C as in BackgroundKind.
struct BackgroundSetup {
    BackgroundKind kind = BackgroundKind::None;
    ParameterSetting A;
    ParameterSetting B;
    ParameterSetting C;
};

// Where a fit is, for a progress display: finding the automatic starts, fitting a peak
// count (the criterion's trials, or the given count's first fit), fitting every peak the
// curve shows and taking the stray ones out (peakCount: the count being fitted), then the
// final fit of the chosen count (its restarts and the refit on every reading included).
enum class FitStage { FindingPeaks, TryingPeakCount, PruningPeaks, FinalFit };

struct FitProgressStep {
    FitStage stage = FitStage::FindingPeaks;
    int peakCount = 0;  // the count being fitted; 0 while finding peaks
    int iterations = 0; // solver iterations so far, all solves together
};

// The frequency factors a peak may take, Hz: its ν (or its model's effective one, see
// PeakResult::nu) between `lower` and `upper`. The default spans the trap levels of the
// literature, from shallow traps near 1e5 s⁻¹ to LiF:Mg,Ti's high-temperature peak near
// 1e20–1e23 s⁻¹.
struct FrequencyWindow {
    double lower = 1e5;
    double upper = 1e23;
};

// Without a heating rate the window is applied at this one, K/min (1 K/s).
inline constexpr double kAssumedBetaKPerMin = 60;

struct FitInput {
    // K, at least as many points as parameters. Readings as points may fall or repeat (a
    // thermometer's jitter): they are fitted as they are. Channel means need rising edges.
    std::vector<double> T;
    std::vector<double> I; // the measured signal, one per temperature

    // The peaks' set-ups. The peak count is `peakCount` when given; otherwise the
    // criterion chooses it from max(1, peaks.size()) to maxPeaks. Automatic starts are
    // found for every peak; then each set-up with a Tm start takes the place of the
    // automatic peak nearest to it, and the others apply, in rising Tm, to the automatic
    // peaks left. Peaks without a set-up get `model`.
    std::vector<PeakSetup> peaks;
    std::optional<int> peakCount; // 1 … 15
    PeakModel model = PeakModel::FirstOrder;
    // Choose the peaks' kinetic order: first order, or general order where freeing the
    // first-order peaks' orders improves the fit materially (model is then ignored for the
    // automatic peaks; set-ups keep theirs).
    bool automaticModel = false;
    int maxPeaks = 9;
    Criterion criterion = Criterion::Bic;

    BackgroundSetup background;
    // Choose the background as the peak count is chosen, from none, a constant, a linear
    // and an exponential one (background.kind is then ignored; its set-ups apply).
    bool automaticBackground = false;
    ChannelMode channel = ChannelMode::Point;
    Weighting weighting = Weighting::Unweighted;
    Loss loss = Loss::LeastSquares;
    ConstantsKind constants = ConstantsKind::Tool;

    std::optional<double> betaKPerMin; // heating rate, K/min; ν, τ₀, Q and Nt need it
    std::optional<double> areaCm2;     // sample area, cm²; Nt needs it
    std::optional<double> T0;          // K, where the traps start to empty; default the
                                       // lowest reading (channel means: the first channel's start)
    // Every peak's frequency factor within this window; none: E within its own bounds
    // alone. Applied at betaKPerMin, or at kAssumedBetaKPerMin without it.
    std::optional<FrequencyWindow> nuRange = FrequencyWindow{};

    int maxIterations = 200;
    // Restarts from perturbed values after the first fit of the final peak count, the best
    // kept; their perturbations come from `seed`: the same input always gives the same answer.
    int multiStarts = 3;
    unsigned seed = 1;

    // Stops the fit when it turns true, from any thread: the solver within its current
    // iteration, the peak-count trials and restarts before the next. fitCurve then throws
    // FitCancelled. The flag must outlive the fit.
    const std::atomic<bool>* cancel = nullptr;
    // Told of each stage as it begins and of every solver iteration, on the fitting thread.
    std::function<void(const FitProgressStep&)> progress;
};

// A value with its standard error from the fit's covariance (0 for a fixed parameter,
// NaN when the covariance could not be had).
struct Estimate {
    double value = kNotAvailable;
    double error = kNotAvailable;
    bool fixed = false; // a fit parameter the user fixed (its error is then 0)
    bool held = false;  // fixed by the fit itself, a value the data do not fix
};

struct PeakResult {
    PeakModel model = PeakModel::FirstOrder;
    int setup = -1; // the index into FitInput::peaks of the set-up it followed, −1 for none
    Estimate Tm;    // K
    Estimate Im;    // signal unit
    Estimate Et;    // eV
    Estimate order; // b (2 for second order), α, R; 1 and error 0 for first order
    Estimate area;  // ∫ I dT from T0 on (the trap's whole release), signal·K
    // ν/β′ in 1/K, which the curve's shape fixes without the heating rate. ν is the
    // frequency factor s for first order and OTOR, s″ = s′·n0^(b−1) for second and
    // general order, s′·(n0 + M) for mixed order: the escape rate per trapped carrier at T0.
    Estimate nuOverBeta;
    std::optional<Estimate> nu;     // Hz, needs β
    std::optional<Estimate> tau0;   // s, 1/ν, needs β
    std::optional<Estimate> charge; // Q = area/β′, C when I is in A; needs β
    std::optional<Estimate> Nt;     // Q/(q·S), 1/cm²; needs β and the area
};

struct BackgroundResult {
    BackgroundKind kind = BackgroundKind::None;
    Estimate A;
    Estimate B;
    Estimate C;
};

enum class WarningKind {
    OnBound,        // a parameter ended on (within 1e-6 relative of) one of its bounds
    Correlated,     // two parameters' correlation beyond 0.99 in magnitude
    NotConverged,   // the solver stopped without meeting its tolerances
    NoCovariance,   // the covariance is singular: no standard errors
    Overflow,       // a value derived with the heating rate or the area is beyond a double's range
    BetterRefused,  // a count that was refused fits far better than the one chosen
    Held,           // a peak's energy the data do not fix, held by the fit
};

struct FitWarning {
    WarningKind kind = WarningKind::NotConverged;
    int peak = -1;       // 0-based index into FitResult::peaks, -1 for the background/fit
    std::string parameter; // "Tm", "Im", "Et", "order", "A", "B", "C"; "" for the fit
    int otherPeak = -1;  // Correlated: the other parameter's peak
    std::string otherParameter;
    std::string text;    // a sentence for the report, e.g. "peak 2: Et is on its upper bound 3 eV"
};

struct FitResult {
    std::vector<PeakResult> peaks; // in rising Tm
    BackgroundResult background;

    // At every data temperature: the fitted curve (background included), each peak
    // (components[p][i]) and the background; the residual is I − fitted.
    std::vector<double> fitted;
    std::vector<std::vector<double>> components;
    std::vector<double> backgroundCurve;

    double fom = kNotAvailable;              // 100·Σ|yᵢ − ŷᵢ|/Σŷᵢ, %
    double rSquared = kNotAvailable;         // 1 − Σ(y − ŷ)²/Σ(y − ȳ)²
    double reducedChiSquare = kNotAvailable; // Σ wᵢ²(yᵢ − ŷᵢ)²/(n − free parameters)
    int iterations = 0;                      // solver iterations, all starts together
    double seconds = 0;                      // wall-clock time of the whole fit
    bool converged = false;
    Constants constants;
    ChannelMode channel = ChannelMode::Point;
    double T0 = kNotAvailable;               // K, as used
    std::optional<double> betaKPerMin;       // as given
    std::optional<FrequencyWindow> nuRange;  // as given
    double nuRangeBetaKPerMin = kAssumedBetaKPerMin; // the rate the window was applied at
    bool automaticBackground = false;        // the background was chosen
    bool automaticModel = false;             // the kinetic order was chosen
    // The options as given. PeakResult::setup indexes `setups` (FitInput::peaks).
    std::vector<PeakSetup> setups;
    Weighting weighting = Weighting::Unweighted;
    Loss loss = Loss::LeastSquares;
    std::optional<double> areaCm2;

    bool peakCountChosen = false; // true when the criterion chose the count
    Criterion criterion = Criterion::Bic;
    // The peak counts tried, rising, and the criterion of each (the chosen count's is
    // least); a count with a peak the data do not show (lower than three times the noise,
    // its Tm or energy on a bound, or too close to another) is refused: its criterion ∞.
    std::vector<int> criterionCounts;
    std::vector<double> criterionValues;
    std::vector<double> criterionFoms; // each count's FOM on the curve the search ran on, %

    // The reported parameters' covariance, by name ("peak 1 Et", "background A").
    NamedCovariance covariance;

    std::vector<FitWarning> warnings;
};

// Bad input: a message that says what is wrong, e.g. "temperatures must rise strictly:
// point 12 (T = 300 K) follows 300 K". The fit's own troubles are warnings, not errors,
// except for a fit that is none: the solver could not evaluate the model at the starts,
// a figure of the fit is not a finite number, or the data show no peak count ("no fit: …",
// "no peak count the data show: …").
class FitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The fit was stopped through FitInput::cancel; its message is "cancelled".
class FitCancelled : public FitError {
public:
    FitCancelled() : FitError("cancelled") {}
};

// The report's names, from the choice tables (fit/Choices.h):
// "first order", "second order", "general order", "mixed order", "OTOR".
std::string modelName(PeakModel model);
// "none", "constant", "linear", "exponential".
std::string backgroundName(BackgroundKind kind);
// "tool", "CODATA".
std::string constantsName(ConstantsKind kind);
// "BIC", "AIC".
std::string criterionName(Criterion criterion);

} // namespace tsc::fit
