#pragma once
// The fit's input, checked before anything is fitted: sizes, finite numbers, the peak
// count, the set-ups' starts and bounds, the heating rate, the area, T0 and the frequency
// window. Throws FitError with a message that says what is wrong:
//   T {300, 301}, I {1, 2, 3}           -> "the temperatures and the signal differ in length (2 and 3 values)"
//   channel means with T {300, 299}     -> "channel edges must rise strictly: point 2 (T = 299 K) follows 300 K"
//   peakCount 16                        -> "the peak count must be 1 to 15, not 16"

#include "fit/FitTypes.h"

namespace tsc::fit {

void checkInput(const FitInput& in);

} // namespace tsc::fit
