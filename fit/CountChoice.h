#pragma once
// The peak count and the background a careful analyst would choose. Counts are tried
// upwards along the ladder (PeakLadder.h), on past refused ones while the FOM still falls
// by a tenth (too few peaks make broad ones, pressed against the frequency window), until
// two counts in a row bring nothing. One more peak is taken while it is plausible and
// improves the fit materially: the criterion (BIC or AIC, on the residuals over the noise
// the data show) falls, and the FOM falls by at least a tenth. A count is refused
// (criterion ∞) when a peak of it is not one the data show: lower than three times the
// noise where it stands, its Tm, its energy or its frequency factor on a bound, a half
// height outside the readings (Tm ± half of Chen's width), closer to another than a third
// of the narrower one's width, or its energy or height not pinned by the data (a standard
// error above half of either). A refused count's fit is tried again without its stray
// peaks (two at most, one at a time) and, where a peak is not pinned beside an automatic
// exponential background, with a simpler background: a plausible result stands for the
// count it then has. With an automatic background, the chosen peaks are fitted again with
// none, a constant, a linear and an exponential background, and the least criterion
// decides.

#include <string>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

// One more peak must bring the FOM down by at least this share to be taken: below it, the
// peak describes the model's error or the noise rather than a trap.
inline constexpr double kMaterialFomShare = 0.1;

// A peak lower than this many times the noise where it stands is not one the data show.
inline constexpr double kNoiseHeights = 3;

struct CountChoice {
    Trial trial;
    bool chosen = false;       // the count was chosen, not given
    std::vector<int> counts;   // the counts tried, rising
    std::vector<double> values; // each one's criterion, ∞ where refused
    std::vector<double> foms;   // each one's FOM on the coarse curve, %
    std::vector<std::string> refusals; // why each one was refused, "" where it was not
};

CountChoice choosePeakCount(const Prepared& p, const std::vector<PeakGuess>& guesses);

// BIC or AIC of n residuals over their noise whose squares sum to `squares`, with k free
// parameters: n·ln(max(squares/n, the exact fit's floor)) + 2k (AIC) or k·ln n (BIC).
double informationCriterion(double squares, double n, double k, Criterion criterion);

// The criterion of a trial judged by the noise the data show, whatever the fit's weights.
double criterionOf(const Prepared& p, const Trial& t);

// Whether every peak of a trial is one the data show (see above).
bool plausible(const Prepared& p, const Trial& t);
// The first peak of a trial that is not one the data show (its index in the trial's
// configuration; −1 where no one peak is to blame), and why; {−1, ""} when every one is.
struct PeakFlaw {
    int peak = -1;
    std::string reason;
};
PeakFlaw flawOf(const Prepared& p, const Trial& t);
// Why a peak of a trial is not one the data show, "" when every one is:
//   "peak 1's Tm is on a bound", "peaks 1 and 2 are closer than a third of a width"
std::string implausiblePeak(const Prepared& p, const Trial& t);

// 100·Σ|y − ŷ|/Σŷ on the coarse curve, %.
double coarseFom(const Prepared& p, const Trial& t);

} // namespace tsc::fit
