#pragma once
// The way to plausible fits (Plausibility.h) where the climb of counts finds none: the
// chain down from every peak the curve shows at once, its stray peaks taken out.

#include <memory>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"
#include "fit/Plausibility.h"

namespace tsc::fit {

// The trial's peaks again with another background, from the peaks as fitted, for
// kBackgroundIterations.
Trial withBackground(const Prepared& p, const Trial& t, BackgroundKind kind);

// The peaks start where they were fitted and only the background starts afresh: half a
// trial's iterations choose the same backgrounds and counts, every FOM the same to 1e-4,
// on the LiF-like, measured-like and flint curves (the flint curves' fits 2 % fewer
// iterations in all; a quarter of a trial's chose the same too).
inline constexpr int kBackgroundIterations = 20;

// A configuration of the guesses with t's background as fitted (clamped to the new box).
Configuration configuredFrom(const Prepared& p, std::vector<PeakGuess> g, const Trial& t);

// The peak of t whose height stands least above the noise where it stands; −1 for none.
int weakestPeak(const Prepared& p, const Trial& t);

// A peak the data do not pin beside an automatic exponential background may be one that
// trades with the background's freedom (a peak at the hot end against a black body's
// rise): t again with each simpler background (linear, constant, none), the first
// plausible one; none for another flaw (but a value on a bound where
// Prepared::simplerForBoundValues). `flaw`: t's own.
std::optional<Trial> simplerBackground(const Prepared& p, const Trial& t, const PeakFlaw& flaw);

// A fit on the way down, and what is wrong with it ({} where it is plausible).
struct PrunedFit {
    Trial trial;
    PeakFlaw flaw;
};

// Every peak the curve shows at once (SparseStarts.h), fitted; then, one step at a time,
// its stray peaks out: every one lower than three times the noise together; else each of
// the first two peaks to blame (Plausibility.h flawsOf) either out or merged into its
// nearest neighbour, the best fit of those; where every one is plausible, its weakest.
// Each step's ways down a few iterations, the most promising of them a trial's; a
// plausible one with at most `highest` peaks is solved to the end before it stands for its
// count. Returns the fits on the way with `lowest` to
// `highest` peaks, falling in count, down to two counts below the first plausible one and
// at least to `reach` + 1 peaks; a refused one again with a simpler background where that
// makes it plausible (a peak the data do not pin beside an automatic exponential
// background may trade with the background's freedom: a peak at the hot end against a
// black body's rise). The ladder's counts below the true one press broad peaks against
// the window, and every count above inherits them; from the top they never form.
//   nine overlapping narrow peaks and noise -> {…, the nine-peak fit, 8, 7}
// `stage`: what the progress is told at each step (PruningPeaks after the climb; before a
// given count's ladder, TryingPeakCount, so that the stages keep their order).
std::vector<PrunedFit> topDown(const Prepared& p, BackgroundKind background, int lowest, int highest,
                               int reach, FitStage stage);

// The chains' steps above the counts they solve to the end, kept for the fits of one curve
// (prepareCurve() makes the cache, shared by the copies of Prepared).
std::shared_ptr<CurveCache<ChainEntry>> emptyChainCache();

} // namespace tsc::fit
