#pragma once
// The solves of one fit: a configuration solved from its starts, restarts from jittered
// values, and the robust refit. Every solve counts its iterations into Prepared::iterations
// and stops at a cancel.

#include <vector>

#include "fit/FitPipeline.h"

namespace tsc::fit {

// A count tried on the way to the answer gets this many iterations: a peak too many
// converges slowly, if at all, and the search needs its fit's size, not its last digits.
// The answer is solved to the end afterwards.
inline constexpr int kTrialIterations = 40;
// ... and ends once an iteration gains less than this share of the cost (a hundredth of a
// per cent): what is left decides neither between starts nor between counts, whose FOM must
// fall by a tenth.
inline constexpr double kTrialFunctionTolerance = 1e-4;

// The solver's options for `c`: the input's iteration limit, the frequency window, the
// cancel flag and the progress.
SolverOptions solverOptionsFor(const Prepared& p, const Configuration& c);

// A search's fit solved to the end on the coarse curve stops once an iteration gains less
// than this share of the cost: a solve that creeps along a flat valley gains more than that
// for dozens of iterations, and a step that gains δ·cost moves the parameters by about
// √(δ·ν) of their standard errors (ν degrees of freedom: 2e-4 for 250 readings) and the
// criterion by n·δ.
inline constexpr double kSearchFunctionTolerance = 1e-10;

// A count on the climb (PeakLadder.h) is solved on from its trial until an iteration gains
// less than this share of the cost: a peak too many creeps along a flat valley for the
// input's every iteration (one measured-like curve's sixth peak: 200 iterations for 0.1 % of
// the cost), and the judgement of a count needs neither that nor the last digits. The count
// chosen is solved to the end. On the LiF-like, measured-like, flint, salt, quartz and BeO
// curves 1e-5 chose every count as 1e-10 did with every FOM the same, for 12 % fewer
// iterations in all; 3e-5 took one LiF-like curve from five peaks to two, 1e-6 saved 6 %.
inline constexpr double kClimbFunctionTolerance = 1e-5;

// `c` solved on `data` from its values: with fewer iterations than the input's as a trial
// (kTrialFunctionTolerance), on p.coarse as a search's (kSearchFunctionTolerance), else
// (every reading of a longer curve) to the solver's own tolerance.
Trial solve(const Prepared& p, Configuration c, const CurveData& data, int maxIterations);

// `c` solved on p.coarse with the input's iterations until an iteration gains less than
// `functionTolerance` of the cost.
//   solveUntil(p, c, kClimbFunctionTolerance) -> a count's fit, short of solve()'s last digits
Trial solveUntil(const Prepared& p, Configuration c, double functionTolerance);

// Each configuration solved as solve() does, on p.threads threads at once where nothing
// reports progress; trials[i] from configs[i], the same whatever the threads. A cancel
// throws once the solves running have stopped.
std::vector<Trial> solveEach(const Prepared& p, std::vector<Configuration> configs,
                             const CurveData& data, int maxIterations);

// Each configuration solved for `iterations` (solveEach); the `kept` that fit best
// (Σ w²r², ties in the given order), best first, with the values those solves reached.
//   five starts, 5 iterations, 2 kept -> the two lowest after five iterations each
std::vector<Configuration> mostPromising(const Prepared& p, std::vector<Configuration> configs,
                                         const CurveData& data, int iterations, std::size_t kept);

// Residuals below 1e-9 of the largest reading (mean squares below 1e-18) count as an
// exact fit: no measurement is that clean, and below it a fit's last digits (how far the
// solver went) would decide between peak counts.
inline constexpr double kExactMeanSquares = 1e-18;
bool exact(const Trial& t, const CurveData& data);

// `restarts` solves from `best`'s values perturbed (energies by up to ±15%, Tm by up to a
// fifth of the width, heights by up to ±20%, the order parameters by up to ±30%), drawn
// from `seed`; the best of all kept.
Trial jitteredRestarts(const Prepared& p, Trial best, const CurveData& data, int restarts,
                       unsigned seed, int maxIterations);

// The robust refit from the least-squares one: the soft L1 loss at a tenth of the median
// residual, so that all but the smallest residuals count by their size.
Trial robustRefit(const Prepared& p, Trial t);

} // namespace tsc::fit
