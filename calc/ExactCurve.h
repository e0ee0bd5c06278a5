#pragma once
// The computing phase with the temperature integral evaluated exactly instead of by the
// 0.1 K sum: for every output temperature T = TempStep × StepIndex + Ts ≤ Te (the loop of
// computeCurve, ComputingPhase.h: the same temperatures, bit for bit)
//   I(T) = Prefactor × exp(−Et/(kT) − (Nu/BetaSec) × ∫ from Ts to T of exp(−Et/(kT′)) dT′)
// with Et, Boltzmann, Nu, BetaSec, Nt, S, ElemCharge and T taken as exact numbers and
// the prefactor as their exact product −ElemCharge × Nt × S × Nu. Every current of at
// least 1e-300 A in magnitude is within 2 ulps of the correctly rounded exact value.
//   initial texts: 200 K -> 1.0920760691700…E-18 (the sum's first point has the end
//   term 0.1 × exp(−Et/(kTs)) as its integral; here the integral at Ts is 0)
//
// Faults as in computeCurve: checkRunLimits refuses the same runs; TempStep 0 is
// EZeroDivide (EInvalidOp if Te = Ts) before the first point; a temperature Ts or T of
// exactly 0 is EZeroDivide (EInvalidOp with Et = 0); Et/(kT) beyond the double range and
// a prefactor beyond it are EOverflow; an infinite exponential meeting a zero prefactor
// is EInvalidOp. A current beyond the double range is the exp overflow: `notifyOverflow`
// hears of the first of the run, and the current is ±∞. A current below the subnormal
// range is 0 with the prefactor's sign. The exponent itself is never a fault: a huge
// integral term gives 0 (or ±∞ where it is negative), as the exact current does.
//
// Writes StepLimit, StepIndex, Temp, Prefactor and Current; the sum's working values
// (IntTemp, ExpSum, RectPart, EndPart, Integral) are left as they were.

#include "Calculation.h"

namespace tsc {

// `exponentials` counts the exponentials of the currents, one per point.
CurveRunStats computeExactCurve(CalculationState& state, const PointConsumer& consumer,
                                const ExpOverflowNotifier& notifyOverflow);

} // namespace tsc
