#pragma once
// A series of curves from one sample fitted at once: every peak's Et, ν and order shared
// by all curves, each curve with its own charge per peak and its own background.
//
//   SeriesInput in;
//   in.curves = {c1, c2, c3, c4};          // FitInputs, each with its betaKPerMin
//   SeriesResult r = fitSeries(in);
//   // four curves tsccurve --integral exact made at 1, 2, 4, 8 K/min with Et 0.8, ν 1e8:
//   // r.peaks[0].Et.value -> 0.8, r.peaks[0].nu.value -> 1e8 (within 1e-6 relative),
//   // r.curves[k].peaks[0].Tm -> that rate's maximum, r.warnings empty
//
// The starts are the single-curve fits (fitMany). The peak count is in.peakCount when
// given (a curve that does not show it fitted at the count it shows); otherwise each
// curve's own fit chooses one, and the series is fitted at every count from the fewest
// peaks a curve's own fit chose to one more than the most (rising until one fits exactly)
// and one of them chosen on all curves together (SeriesCountChoice.h): the joint
// criterion, the joint FOM and the shared peaks' plausibility. A count no curve's own fit
// has starts from the brightest curve fitted alone at that count. Where no count is
// plausible, the count most curves with a peak chose (the larger of a tie) stands, with a
// warning. Four rates of two overlapping peaks, the second filled only before the fastest
// run, so that the three slow curves' own fits show one peak (the vote: 1):
//   r.peaks.size() -> 2, r.countsTried -> {{1, 48.2 %, ∞, "peak 1's ν is on a bound of its window"},
//       {2, 3.37 %, 672.8, ""}, {3, 3.37 %, ∞, "peak 1 is lower than three times the noise on every curve"}}
// The shared starts are those of the curve with that count whose energy is the median; a
// curve with that count matches its peaks in rising Tm, another each of its peaks to the
// nearest maximum the shared starts predict at its rate, and a peak it lacks starts from
// what its own fit leaves there (a dark curve: from 0). Each curve keeps the background
// kind its own fit chose.
//
// The frequency shared is the model's ν of FitTypes.h: for first order and OTOR the trap's
// s, the same at any dose; for general and mixed order it contains the trapped charge
// (s″ = s′·n0^(b−1)), so that a shared ν holds for a series of one dose at several rates.

#include <optional>
#include <string>
#include <vector>

#include "fit/Fit.h"
#include "fit/FitTypes.h"
#include "fit/Methods.h"

namespace tsc::fit {

struct SeriesInput {
    // Each curve as fitCurve takes it; every one needs betaKPerMin, and all must fit the
    // same models. Their set-ups, count range, weights and frequency window apply to the
    // single fits that give the starts.
    std::vector<FitInput> curves;
    std::optional<int> peakCount; // 1 … 15; none: chosen as above
    int maxIterations = 200;
    unsigned threads = 0;         // for the single fits and the series' solves; 0: every core
};

// A shared parameter of a peak with its standard error.
struct SeriesPeak {
    PeakModel model = PeakModel::FirstOrder;
    Estimate Et;     // eV
    Estimate nu;     // Hz (error from that of ln ν)
    Estimate logNu;  // ln(ν/Hz)
    Estimate order;  // b, α, R; 1 (2) and error 0 for first (second) order
    // The factor Et's and ν's errors were widened by beyond the curvature's, 1 where the sum
    // of squares rises as a parabola out to three errors (profileWidening, SeriesModel.h).
    double widening = 1;
};

// A curve's FOM under the shared parameters beyond this many times its own fit's, and
// beyond it by more than kSeriesFomExcess percentage points, is one the shared model does
// not describe: a good series costs each curve a few per cent of its FOM at most (the
// noise refitted with fewer parameters), and noiseless curves leave both near 0.
inline constexpr double kSeriesFomRatio = 1.5;
inline constexpr double kSeriesFomExcess = 0.1;

struct SeriesWarning {
    int curve = -1;  // 0-based, −1 for the series as a whole
    std::string text; // e.g. "curve 3: FOM 4.1 % with the shared parameters, 0.9 % alone: …"
};

// One count the series was fitted at while its count was chosen.
struct SeriesCountTrial {
    int count = 0;
    double fom = kNotAvailable;  // the joint FOM, %
    double criterion = kNotAvailable; // joint BIC or AIC (SeriesCountChoice.h); ∞ where refused
    std::string refusal;         // why it was refused, "" where it was not
    int curve = -1;              // the curve the refusal names, 0-based; −1 for none
};

struct SeriesResult {
    std::vector<SeriesPeak> peaks; // in rising Tm
    // The correlations of the shared free parameters, named "peak 1 Et", "peak 1 ln nu",
    // "peak 1 order"; NaN where the covariance could not be had.
    std::vector<std::string> correlationNames;
    std::vector<std::vector<double>> correlations;

    // Per curve, the result under the shared parameters as a single fit reports it (every
    // peak's Tm, Im, area, Q, Nt at that curve, Et and ν the shared ones with their
    // errors, its fitted curve, components, residual figures and FOM), and its own fit.
    std::vector<FitResult> curves;
    std::vector<FitResult> singles;
    // Per curve, per shared peak: the index of the single fit's peak it started from, −1
    // where that fit has none.
    std::vector<std::vector<int>> matches;

    double fom = kNotAvailable;      // 100·Σ|y − ŷ|/Σŷ over every reading of every curve, %
    double reducedChiSquare = kNotAvailable; // Σ (w·r)²/(readings − free parameters), scaled signal
    int freeParameters = 0;
    int readings = 0;
    int iterations = 0;
    double seconds = 0;       // wall-clock time of the whole series fit
    double singleSeconds = 0; // of that, the single fits that give the starts
    bool converged = false;
    bool peakCountChosen = false;
    // How a chosen count was chosen: every count tried, rising, by the criterion of the
    // first curve's input; the count most curves with a peak chose alone. Empty (0) for a
    // given count.
    std::vector<SeriesCountTrial> countsTried;
    Criterion criterion = Criterion::Bic;
    int commonCount = 0;
    // Per peak, the heating-rate method through the single fits' Tm (ln(Tm²/β′) against
    // 1/(kTm)) of the curves that have it; empty when the curves share one rate, a result
    // without Tm for a peak fewer than two rates show.
    std::vector<HeatingRateResult> heatingRates;
    std::vector<SeriesWarning> warnings;
};

// Throws FitError for bad input: fewer than two curves, a curve without a heating rate,
// a curve's own bad input (its message after "curve N: "), a curve whose own fit failed,
// curves whose fits chose different models for a peak.
SeriesResult fitSeries(const SeriesInput& input);

} // namespace tsc::fit
