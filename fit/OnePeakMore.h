#pragma once
// A fit with one peak more than another that is never worse than it: the new peak first
// order where the fit's residual says, the fit's own peaks keeping their models, orders
// and values; where that solves to no better fit, the fit itself with the new peak at no
// height.

#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

// A configuration of the guesses whose peaks that are t's (the same Tm) keep t's models,
// values and held energies, the others first order from their guesses, with t's
// background as fitted.
Configuration configuredLike(const Prepared& p, const std::vector<PeakGuess>& g, const Trial& t);
// The same, with the index of t's peak each of its peaks took, −1 for a new one. One to
// one: a new peak where one of t's stands (on the last reading, say) stays new.
Configuration configuredLike(const Prepared& p, const std::vector<PeakGuess>& g, const Trial& t,
                             std::vector<int>& from);

// `t` with one peak more, solved on `points` to the end, the orders at the first-order
// end made first order; where that fits worse (Σ w²r² or the FOM on `points`), or the
// residual shows nowhere to put one, t with the peak at no height.
Trial onePeakMore(const Prepared& p, const Trial& t, const CurveData& points);

// 100·Σ|y − ŷ|/Σŷ on `points`, %.
double fomOn(const Prepared& p, const Trial& t, const CurveData& points);

} // namespace tsc::fit
