#pragma once
// The peak count of a series judged on all its curves together, as one curve's count is
// (CountChoice.h): each count's series fit by the criterion over every curve's coarse
// readings against the noise they show, n·ln(mean((residual/noise)²)) + penalty, where n
// counts the readings of all curves and the penalty is k·ln n (BIC) or 2k (AIC) with k the
// series' free parameters (the shared Et, ν and order of every peak, every curve's charges
// and background). One more peak is taken while its series is plausible, the criterion
// falls and the joint FOM falls by at least a tenth.
//
//   chooseSeriesCount({{1, 9.0, −900, ""}, {2, 3.0, −1400, ""}, {3, 2.9, −1410, ""}}) -> 1
//       (the third peak brings the FOM down by less than a tenth: the second count's index)
//   chooseSeriesCount({{1, 9.0, ∞, "peak 1's ν is on a bound of its window"}}) -> −1

#include <string>
#include <vector>

#include "fit/FitTypes.h"
#include "fit/GlobalFit.h"
#include "fit/SeriesModel.h"

namespace tsc::fit {

// Every curve of a series as the choice reads it: its coarse readings (PreparedCurve.h) in
// a SeriesCurve with the series' layout and offset, and the noise each reading shows.
struct CoarseSeries {
    std::vector<SeriesCurve> curves;
    std::vector<std::vector<double>> noise;
};

// The criterion of the series' solution `box`; a mean below kExactMeanSquares counts as
// that (an exact series: the penalty decides).
double seriesCriterion(const CoarseSeries& coarse, const ParameterBox& box, Criterion criterion);

// 100·Σ|y − ŷ|/Σŷ over every reading of every curve, each in its own units, %.
double seriesFom(const std::vector<SeriesCurve>& curves, const std::vector<double>& values);

// Per curve, whether it has the charge of shared peak `peak` of `box`: its Im there at
// least three times the noise at the reading nearest above its Tm.
std::vector<char> chargedCurves(const CoarseSeries& coarse, const ParameterBox& box, int peak);

// Why the shared peaks of `box` (peakCount of them, numbered as they stand) are not ones
// the data show, "" when they are: a shared Et on a bound, a shared ν on a bound of its
// window, a peak lower than three times the noise on every curve, or a peak's Tm at a
// curve's rate outside that curve's readings where the curve has its charge (at least
// three times the noise there). A peak a curve has no charge of (a dark curve's) is no
// reason. The curve to blame, where there is one, comes first and as the warning's curve:
//   {−1, "peak 2's ν is on a bound of its window"}
//   {2, "curve 3: peak 4's Tm, 712.5 K, is outside its readings, where it has charge"}
//   {−1, ""} where every peak is one the data show
SeriesWarning seriesImplausibility(const CoarseSeries& coarse, const ParameterBox& box, int peakCount);

// The index of the count chosen among `trials` (rising counts), −1 when every one is
// refused: the first plausible one, then each plausible one above it whose criterion is
// lower and whose FOM is at most nine tenths of the one chosen so far.
int chooseSeriesCount(const std::vector<SeriesCountTrial>& trials);

} // namespace tsc::fit
