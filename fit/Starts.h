#pragma once
// Where the fit's peaks start: the peak finder's guesses on the curve, and the guesses
// that a fitted configuration suggests for one peak more.

#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

// The peaks found on about 250 means of the readings, in falling height, none within half
// a width of a higher one; where none are found, one at the highest reading.
std::vector<PeakGuess> startingGuesses(const Prepared& p);

// The guesses a fitted configuration stands for, to start a changed one from: its peaks'
// Tm, Im and Et, with Chen's width.
std::vector<PeakGuess> guessesOf(const Prepared& p, const Configuration& c);

// A new peak where the fit of `t` falls furthest below the data (smoothed); false where it
// nowhere does.
bool residualGuess(const Prepared& p, const Trial& t, PeakGuess& out);

// The configuration's guesses with its widest peak (for its temperature) as two of half
// its width, a quarter of its width either side.
std::vector<PeakGuess> splitWidest(const Prepared& p, const Configuration& c);

} // namespace tsc::fit
