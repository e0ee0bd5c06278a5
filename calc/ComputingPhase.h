#pragma once
// What the two computing phases (the 0.1 K sum in computeCurve, the exact integral in
// computeExactCurve) share, so that both give the same points at the same temperatures,
// bit for bit, with the same faults: the loop over the output temperatures, the exp
// overflow told once per run, and the prefactor.

#include <functional>

#include "Calculation.h"
#include "Extended.h"

namespace tsc {

// The current at s.Temp: computes it from the members (setting the phase's own working
// members on the way) and returns it. `first` is true at the run's first point.
using CurrentAtTemp = std::function<double(CalculationState& s, bool first)>;

// The loop of the computing phase:
//   StepLimit = (Te − Ts) / TempStep, StepIndex = 0, checkRunLimits;
//   while StepIndex ≤ StepLimit:
//     Temp = TempStep × StepIndex + Ts; Current = currentAt(s, first);
//     consumer({Temp, Current}); StepIndex = 1 + StepIndex
// each step in extended, rounded to double and checked (Extended.h). Counts the points
// in stats.points.
//   Ts 200, Te 204, TempStep 2 -> Temp 200, 202, 204
//   Ts 200, Te 100, TempStep -2 -> Temp 200, 198, …, 100
//   TempStep 0                 -> EZeroDivide (EInvalidOp where Te = Ts), no point
void runOverOutputTemperatures(CalculationState& s, CurveRunStats& stats,
                               const PointConsumer& consumer, const CurrentAtTemp& currentAt);

// Hands the first exp overflow of a run to `notify` and drops the others.
//   OverflowOnce once(n); exp(800, once.notifier()); exp(900, once.notifier())
//   -> n heard "exp: OVERFLOW error" once
class OverflowOnce {
public:
    explicit OverflowOnce(const ExpOverflowNotifier& notify);
    OverflowOnce(const OverflowOnce&) = delete;
    OverflowOnce& operator=(const OverflowOnce&) = delete;

    const ExpOverflowNotifier& notifier() const { return once_; }

private:
    const ExpOverflowNotifier& notify_;
    bool told_ = false;
    ExpOverflowNotifier once_;
};

// The prefactor −ElemCharge × Nt × S × Nu, formed left to right in extended:
// ((−1 × ElemCharge) × Nt) × S × Nu. The initial texts give 1.602e-19 × 1e17 × 1e-4 × 1e8
// = 1.602e2 A before rounding.
Extended curvePrefactor(const CalculationState& s);

} // namespace tsc
