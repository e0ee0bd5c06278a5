#pragma once
// The fit's result from its final trial: each peak's fitted and derived values with their
// standard errors (in rising Tm), the background's A, B, C, the curves at every reading in
// file order, the figures of the whole fit and the warnings (a parameter on a bound, two
// parameters correlated beyond 0.99, no convergence, no covariance).

#include "fit/CountChoice.h"
#include "fit/FitPipeline.h"

namespace tsc::fit {

FitResult buildResult(const Prepared& p, const Trial& trial, const CountChoice& choice);

} // namespace tsc::fit
