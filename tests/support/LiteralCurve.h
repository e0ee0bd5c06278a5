#pragma once
// The computing phase exactly as the steps read, the sum started again from Ts at every
// point: quadratic in the number of points, kept as the oracle for the carried sum.

#include <cstdint>

#include "calc/Calculation.h"

namespace tsc::testing {

// Same contract as computeCurve, without the run limits and with every exp overflow
// told to `notifyOverflow`. Returns the number of exp evaluations in `exponentials`.
CurveRunStats literalCurve(CalculationState& state, const PointConsumer& consumer,
                           const ExpOverflowNotifier& notifyOverflow);

} // namespace tsc::testing
