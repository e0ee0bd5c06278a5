#pragma once
// Whether a fit's peaks are ones the data show, and the measures the count choice weighs
// them by. A peak is not one the data show when its Tm, its energy or its frequency
// factor lies on a bound, it is lower than three times the noise where it stands, a half
// height lies outside the readings (Tm ± half of Chen's width), it is closer to another
// than a third of the narrower one's width, or the data do not pin it (a standard error of
// its energy or of its height above the value itself).
//   a broad peak pressed against ν = 1e5 Hz -> {its index, OnBound, "peak 2's frequency
//                                               factor is on a bound of its window"}

#include <string>
#include <vector>

#include "fit/FitPipeline.h"

namespace tsc::fit {

// A peak lower than this many times the noise where it stands is not one the data show.
inline constexpr double kNoiseHeights = 3;

enum class FlawKind { None, OnBound, BelowNoise, OutsideReadings, Unresolved, NotPinned };

// How near two peaks may stand. ByPlace: a third of the narrower one's width apart. ByShape
// as well: nearer where both are first order and one is at least kResolvedWidths times as
// wide as the other, for no single level has the shape of their sum (a general-order
// peak's order can take it), and whether the data pin both is the covariance's to judge.
// A spread of depths under a LiF-like main peak fits as a level and a broad one 9 K
// beside it (nine peaks at FOM 1.0 % where two general-order ones make 5.4 %).
enum class Resolution { ByPlace, ByShape };
inline constexpr double kResolvedWidths = 1.5;

// The first peak of a trial that is not one the data show (its index in the trial's
// configuration; −1 where no one peak is to blame), what is wrong, and the text that
// says so; {−1, None, ""} when every one is.
struct PeakFlaw {
    int peak = -1;
    FlawKind kind = FlawKind::None;
    std::string reason;
};
PeakFlaw flawOf(const Prepared& p, const Trial& t, Resolution resolution = Resolution::ByPlace);
// Every one of them: each peak's first flaw in the order above, then each pair not
// resolved (the lower one blamed); whether the data pin every peak is asked only where
// nothing else is wrong, as a single flaw.
std::vector<PeakFlaw> flawsOf(const Prepared& p, const Trial& t, Resolution resolution = Resolution::ByPlace);

// Whether every peak of a trial is one the data show.
bool plausible(const Prepared& p, const Trial& t, Resolution resolution = Resolution::ByPlace);
// Why a peak of a trial is not one the data show, "" when every one is:
//   "peak 1's Tm is on a bound", "peaks 1 and 2 are closer than a third of a width"
std::string implausiblePeak(const Prepared& p, const Trial& t);

// Whether peak k of t (a free height) is lower than kNoiseHeights times the noise where it
// stands.
bool belowNoise(const Prepared& p, const Trial& t, std::size_t k);

// BIC or AIC of n residuals over their noise whose squares sum to `squares`, with k free
// parameters: n·ln(max(squares/n, the exact fit's floor)) + 2k (AIC) or k·ln n (BIC).
double informationCriterion(double squares, double n, double k, Criterion criterion);

// The criterion of a trial judged by the noise the data show, whatever the fit's weights.
double criterionOf(const Prepared& p, const Trial& t);

// 100·Σ|y − ŷ|/Σŷ on the coarse curve, %.
double coarseFom(const Prepared& p, const Trial& t);

} // namespace tsc::fit
