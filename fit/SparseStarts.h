#pragma once
// Starts for every peak a curve shows at once, from a sparse sum of first-order peaks: a
// dictionary of them along the readings (every ninetieth of their range) at energies across
// the frequency window, beside a constant, a ramp and rises towards the hot end, and the
// heights that fit the curve best without going negative. Few of the heights are not zero
// (such a fit is sparse by its nature); neighbours within half a width become one guess
// (their heights summed, their Tm and frequency by height), and a guess lower than three
// times the noise where it stands is dropped. In falling height, `most` at most.
//   nine overlapping narrow peaks -> a guess within a third of a width of each, and a few
//                                    small ones where the jitter meets a steep flank

#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

std::vector<PeakGuess> sparseGuesses(const Prepared& p, std::size_t most);

} // namespace tsc::fit
