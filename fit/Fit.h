#pragma once
// Fitting measured curves: one curve, or many at once on every core.
//
//   FitInput in;  in.T = …;  in.I = …;  in.betaKPerMin = 2;  in.areaCm2 = 1;
//   FitResult r = fitCurve(in);
//   // a curve tsccurve --integral exact made with Et 0.8, ν 1e8, Nt 10e12:
//   // r.peaks.size() -> 1, r.peaks[0].Et.value -> 0.8, r.peaks[0].nu->value -> 1e8,
//   // r.peaks[0].Nt->value -> 1e13 (each within 1e-6 relative), r.peakCountChosen -> true

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/FitTypes.h"

namespace tsc::fit {

// Fits the peaks and background of `input`, from automatic starts where none are given.
// Throws FitError for bad input: sizes that differ, fewer points than free parameters,
// temperatures not finite and strictly rising, a signal not finite, a peak count outside
// 1 … 15, a fixed parameter without a value, a start outside its bounds, β or the area
// not positive. Throws FitCancelled (a FitError) when input.cancel turns true.
// Independent solves (the restarts, a count's starts) run on `threads` threads (0: every
// core) where input.progress is not set; the result is the same whatever their number.
FitResult fitCurve(const FitInput& input, unsigned threads = 0);

// The starts fitCurve begins from, one per peak found, in rising Tm: each peak's model,
// Tm, Im (in the signal's unit), Et and, for general order, mixed order and OTOR, the order
// parameter, with the input's set-ups applied as fitCurve applies them; at most
// input.peakCount, the highest peaks kept. One peak at the highest reading when none is
// found. Throws FitError for bad input, as fitCurve does.
std::vector<PeakSetup> automaticStarts(const FitInput& input);

// One curve's outcome in fitMany: the result, or the FitError's message.
struct FitOutcome {
    std::optional<FitResult> result;
    std::string error;
};

// Called after each curve with the number done and the total, from one thread at a time.
using FitProgress = std::function<void(std::size_t done, std::size_t total)>;

// Fits every input independently on `threads` threads (0: every core), each outcome at
// its input's index; the same inputs give the same outcomes whatever the thread count.
// Threads beyond one a curve go to the curves' own solves (fitCurve).
std::vector<FitOutcome> fitMany(const std::vector<FitInput>& inputs, unsigned threads = 0,
                                const FitProgress& progress = {});

} // namespace tsc::fit
