#pragma once
// The peak count and the background a careful analyst would choose. Counts are tried
// upwards along the ladder (PeakLadder.h), on past refused ones while the FOM still falls
// by a tenth (too few peaks make broad ones, pressed against the frequency window), until
// two counts in a row bring nothing. A count is refused (criterion ∞) when a peak of it is
// not one the data show (Plausibility.h). Where the climb leaves a refused count that fits
// materially better than the one it would choose (with the order chosen, than that one's
// peaks freed), or no plausible one, the chain down from every peak the curve shows
// (PeakPruning.h) offers its fits too: a plausible one stands for its count where its
// criterion beats what stood there, and counts above the climb's last are recorded as the
// chain fitted them. From the fewest plausible peaks up, one more is taken where it
// improves the fit materially: the
// criterion (BIC or AIC, on the residuals over the noise the data show) falls, and the
// FOM falls by at least a tenth. With an automatic background, the chosen peaks are
// fitted again with none, a constant, a linear and an exponential background, and the
// least criterion decides. With the kinetic order chosen, the answer then goes through
// OrderChoice.h; an order model's count is searched with its own peaks and from first
// order, the orders freed (FirstOrderLimit.h).

#include <string>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"
#include "fit/Plausibility.h"

namespace tsc::fit {

// One more peak must bring the FOM down by at least this share to be taken: below it, the
// peak describes the model's error or the noise rather than a trap.
inline constexpr double kMaterialFomShare = 0.1;
//   materiallyBetter(0.9, 1.0) -> true, materiallyBetter(0.95, 1.0) -> false
inline bool materiallyBetter(double fom, double than)
{
    return fom <= (1 - kMaterialFomShare) * than;
}

// A chosen count whose FOM is more than this many times that of a count refused: the
// curve holds more than the plausible peaks found describe (the report warns, and the
// count choice searches that count once more as a given one). (At twice, a low-dose curve
// of nine peaks whose plausible fits stop at four, FOM 6.3 % against 3.1 %, went untold.)
inline constexpr double kRefusedFomRatio = 1.5;

// The same where the chosen peaks are of a higher order: a refused first-order count fits
// better there for want of the order, by up to about twice (the flint records' three
// general-order peaks, 1.5-2.1 times the FOM of nine first-order ones refused); at this
// many times the chosen peaks leave out peaks the curve shows (a LiF-like curve whose
// depths spread: two general-order peaks at FOM 5.1 % where nine refused fit at 1.0 %).
inline constexpr double kHigherOrderRefusedFomRatio = 3;

struct CountChoice {
    Trial trial;
    bool chosen = false;       // the count was chosen, not given
    std::vector<int> counts;   // the counts tried, rising
    std::vector<double> values; // each one's criterion, ∞ where refused
    std::vector<double> foms;   // each one's FOM on the coarse curve, %
    std::vector<std::string> refusals; // why each one was refused, "" where it was not
    // Where the order is chosen: the plausible fits of the counts below the chosen one,
    // nearest first, as first order fits a peak of a higher order as several.
    std::vector<Trial> fewerPeaks;
    // Where the count was chosen: the fits of the refused counts that fit materially better
    // than the one chosen (before its order and background), in rising count; they may
    // stand with a value the data do not fix held (HeldFrequency.h).
    std::vector<Trial> refusedFits;
    // How near the answer's peaks may stand (Plausibility.h): by their shapes as well where
    // it is a refused count's fit taken after the order's and the background's choice.
    Resolution resolution = Resolution::ByPlace;
};

CountChoice choosePeakCount(const Prepared& p, const std::vector<PeakGuess>& guesses);

} // namespace tsc::fit
