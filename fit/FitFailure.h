#pragma once
// The last checks of a fit, where a fit that ran turns out to be none, and the words for
// it. fitCurve throws what these say as FitError.
//   givenStarts(in with one set-up, Et = -1 fixed)         -> "Et = -1 eV fixed"
//   givenStarts(in with set-ups Tm = 300 and Tm = 350 K)    -> "peak set-up 1: Tm = 300 K;
//                                                               peak set-up 2: Tm = 350 K"
//   givenStarts(in without set-ups)                         -> ""
//   unevaluableStarts(in) -> "no fit: the solver could not evaluate the model at the starts
//                             given (Et = -1 eV fixed)", or "… at the automatic starts"
//   infiniteFigures(r with FOM inf, R² −inf) -> "FOM inf %, R² -inf";  "" when all are finite

#include <string>

#include "fit/FitTypes.h"

namespace tsc::fit {

std::string givenStarts(const FitInput& input);

std::string unevaluableStarts(const FitInput& input);

// The figures of the fit that are not finite numbers: the FOM, R², and the reduced χ²
// where the fit has degrees of freedom left (with as many free parameters as points it
// cannot be had, and is n/a in a fit that is one). "" when there are none.
std::string infiniteFigures(const FitResult& result, bool hasDegreesOfFreedom);

// A warning per peak whose ν, τ0, Q or Nt is beyond a double's range (a heating rate or a
// sample area such as 1e-300): "peak 1: Nt is beyond the range of a double (heating rate
// 2 K/min, area 1e-300 cm²)".
void warnOnOverflow(const FitInput& input, FitResult& result);

} // namespace tsc::fit
