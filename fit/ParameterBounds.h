#pragma once
// The solver's box for a configuration of peaks and background: each parameter's start
// and bounds, from the automatic guesses and the user's set-ups. Tm lies within the
// readings; Et within 0.05–6 eV and, where the frequency factor has a window, its L within
// that window (the solver's own bound, CurveSolver.h); Im from 0 to 10 × the largest
// reading; the order parameters within their models' ranges.

#include <cstddef>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

// Energies below this are no trap's, eV.
inline constexpr double kEtLower = 0.05;
// Nor above this, eV: the deepest levels of the literature lie below 5 eV.
inline constexpr double kEtUpper = 6;

// The set-ups matched to automatic guesses (sorted by Tm): a set-up with a Tm start takes
// the guess nearest to it, the others take the guesses left in rising Tm. One entry per
// guess, null where none applies.
std::vector<const PeakSetup*> matchSetups(const FitInput& in, const std::vector<PeakGuess>& guesses);

// A configuration of the guesses (sorted here by Tm) and a background of `background`'s kind.
Configuration configure(const Prepared& p, std::vector<PeakGuess> guesses, BackgroundKind background);

// The bounds and start of one setting, given the model's defaults, in the fit's units
// (`scale` divides the user's values: the signal's scale for Im).
void place(ParameterBox& box, std::size_t j, const ParameterSetting& s, double start,
           double lower, double upper, double scale = 1);

// A model's range of the order parameter and its default start: general order b in
// 1.0001–4 (start 1.5), mixed order α in 1e-4 … 1 − 1e-4 (0.5), OTOR R on the side of 1
// that `start` lies (1e-4 … 1 − 1e-4, start 0.5; or 1 + 1e-4 … 100, start 2); first and
// second order none (lower = upper = 0) and their fixed 1 or 2.
void orderBounds(PeakModel model, double start, double& lower, double& upper, double& value);

// The configuration's peak made one of `model` with that model's own order range and
// start (the peak's Tm, Im and Et kept): a general-order peak made first order has its
// order fixed at 1.
void setModel(Configuration& c, std::size_t peak, PeakModel model);

// Whether a peak's frequency factor lies on an edge of the window (within `tolerance` of
// the window's width in L): −1 the lower, +1 the upper, 0 neither or no window.
int frequencyBound(const Prepared& p, const Configuration& c, std::size_t peak, double tolerance);

} // namespace tsc::fit
