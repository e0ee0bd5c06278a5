#pragma once
// Ways to a plausible fit (Plausibility.h) from one that is not: a simpler background, its
// stray peaks taken out, and the chain down from every peak the curve shows at once.

#include <optional>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/Plausibility.h"

namespace tsc::fit {

// The trial's peaks again with another background, for a trial's iterations.
Trial withBackground(const Prepared& p, const Trial& t, BackgroundKind kind);

// A peak the data do not pin beside an automatic exponential background may be one that
// trades with the background's freedom (a peak at the hot end against a black body's
// rise): t again with each simpler background, the first plausible one; none for another
// flaw. `flaw`: t's own.
std::optional<Trial> simplerBackground(const Prepared& p, const Trial& t, const PeakFlaw& flaw);

// t without its stray peaks (two at most), one at a time, each time solved again (a
// trial's iterations): the first plausible fit on the way; none where two do not make
// one. `flaw`: t's own.
std::optional<Trial> pruned(const Prepared& p, const Trial& t, PeakFlaw flaw);

// A fit on the way down, and what is wrong with it ({} where it is plausible).
struct PrunedFit {
    Trial trial;
    PeakFlaw flaw;
};

// Every peak the curve shows at once (SparseStarts.h), fitted; then, one step at a time,
// its stray peaks out: every one lower than three times the noise together; else each
// peak to blame (Plausibility.h flawsOf) either out or merged into its nearest neighbour,
// the best fit of all those after a trial's iterations; where every one is plausible, its
// weakest. Each step a trial's iterations; a plausible one with at most `highest` peaks is
// solved to the end before it stands for its count. The fits on the way with `lowest` to `highest` peaks, falling in count, each with
// a simpler background where that makes a refused one plausible (as above): down to two
// counts below the first plausible one, and at least to `reach` + 1 peaks. The ladder's
// counts below the true one press broad peaks against the window, and every count above
// inherits them; from the top they never form.
//   nine overlapping narrow peaks and noise -> {…, the nine-peak fit, 8, 7}
std::vector<PrunedFit> topDown(const Prepared& p, BackgroundKind background, int lowest, int highest,
                               int reach);

} // namespace tsc::fit
