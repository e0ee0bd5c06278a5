#pragma once
// A peak of an order model whose order parameter has gone to the end of its range where the
// model becomes first order — general order b → 1, mixed order α → 0, OTOR R → 0 — is a
// first-order peak: reported so, with no order on a bound and its energy's error not spread
// over an order the data cannot move.
//
//   general order, b fitted to 1.0001 (its lower bound)  -> first order, solved again
//   general order, b fitted to 1.4                       -> kept
//   mixed order, α fitted to 1e-4                        -> first order
//   OTOR, R fitted to 100 (the upper bound of R > 1)     -> kept (not a first-order end)

#include <cstddef>

#include "fit/FitPipeline.h"

namespace tsc::fit {

// Whether the configuration's peak is of an order model with a free order at the
// first-order end of the model's own range.
bool atFirstOrderLimit(const Configuration& c, std::size_t peak);

// Whether the configuration's peak has a free order on an end of its range that is not the
// first-order one (b at 4, α at 1 − 1e-4, R at 1 ± 1e-4 or 100): a shape the model only
// reaches at its edge.
bool orderOnOtherBound(const Configuration& c, std::size_t peak);

// Whether the model has an order parameter with a first-order end (general and mixed order,
// OTOR): its fits may start from a first-order one, which is its own at that end.
bool hasFirstOrderEnd(PeakModel model);

// Where an order started from a first-order fit begins: just off the first-order end of its
// range [lower, upper] (which is the lower end in every model), by a twentieth of the range,
// so that it can move both ways.
//   offFirstOrderEnd(1.0001, 4) -> 1.150095
double offFirstOrderEnd(double lower, double upper);

// t's first-order peaks made peaks of `model`, each order started off the first-order end,
// and solved on `data`: a fit of `model` that starts where the first-order fit is (and,
// with its peaks at the end made first order again, is no worse than it).
Trial withOrdersFreed(const Prepared& p, Trial t, PeakModel model, const CurveData& data, int iterations);

// t with each peak at the first-order limit made first order and solved again on `data`
// (`iterations`); t itself where no peak is.
Trial withFirstOrderLimits(const Prepared& p, Trial t, const CurveData& data, int iterations);

} // namespace tsc::fit
