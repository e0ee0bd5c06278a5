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

// The peaks that would each fill most of what the fit of `t` leaves (Σ w²r² the most, with
// the best height for that peak alone), from a scan of first-order peaks along the
// readings at energies across the frequency window; `count` of them at most, each more
// than half a width from those before, best first. `without`: the index of one of t's
// peaks to leave out of the fit first (−1: none), so that peaks can replace it.
//   a fit lacking the peak at 410 K -> {Tm ≈ 410, Et ≈ its energy, Im ≈ its height}, …
std::vector<PeakGuess> scannedGuesses(const Prepared& p, const Trial& t, std::size_t count,
                                      int without = -1);

// The configuration's guesses with its widest peak (for its temperature) as two of half
// its width, a quarter of its width either side.
std::vector<PeakGuess> splitWidest(const Prepared& p, const Configuration& c);

} // namespace tsc::fit
