/*
 * Steps the temperature from Ts in units of TempStep, sums exponentials up to each temperature and
 * hands the consumer a current computed from that sum. Intermediate values go through the
 * CalculationState and are rounded to double at each store, while the arithmetic between stores
 * uses Extended, so regrouping an expression can change the last bits.
 */
#include "LiteralCurve.h"

#include "calc/Extended.h"

namespace tsc::testing {

CurveRunStats literalCurve(CalculationState& s, const PointConsumer& consumer,
                           const ExpOverflowNotifier& notifyOverflow)
{
    CurveRunStats stats;
    const auto expOf = [&](double x) {
        ++stats.exponentials;
        return Extended(tsc::exp(x, notifyOverflow));
    };
    using E = Extended;
    // Kept as a fraction: Ts 200, Te 300 and TempStep 30 give 3.33, so indices 0 to 3 run and the
    // last point is 290.
    s.StepLimit = toDouble((E(s.Te) - E(s.Ts)) / E(s.TempStep));             // 1
    s.StepIndex = 0;                                                           // 2
    while (s.StepIndex <= s.StepLimit) {                                       // 3
        s.Temp = toDouble(E(s.TempStep) * E(s.StepIndex) + E(s.Ts));          // 4
        s.ExpSum = 0;                                                          // 5
        s.IntTemp = s.Ts;                                                      // 6
        // The first point has Temp equal to Ts, so the loop is skipped and ExpSum stays 0.
        while (s.IntTemp < s.Temp) {                                           // 7
            const double x = toDouble(-E(s.Et) / (E(s.Boltzmann) * E(s.IntTemp)));
            s.ExpSum = toDouble(expOf(x) + E(s.ExpSum));
            s.IntTemp = toDouble(E(s.IntStep) + E(s.IntTemp));
        }
        s.RectPart = toDouble(E(s.IntStep) * E(s.ExpSum));                     // 8
        const double e1 =                                                      // 9
            toDouble(expOf(toDouble(-E(s.Et) / (E(s.Boltzmann) * E(s.Ts)))));
        const E e2 = expOf(toDouble(-E(s.Et) / (E(s.Boltzmann) * E(s.Temp)))); // 10
        s.EndPart = toDouble((e2 + E(e1)) * (E(s.IntStep) * E(0.5)));          // 11
        s.Integral = toDouble(E(s.RectPart) + E(s.EndPart));                   // 12
        s.Prefactor =                                                          // 13
            toDouble((((E(-1.0) * E(s.ElemCharge)) * E(s.Nt)) * E(s.S)) * E(s.Nu));
        const E t = E(s.Boltzmann) * E(s.Temp);                                // 14
        const E a = E(s.Et) / t;
        const E b = -E(s.Nu) / E(s.BetaSec);
        const E c = b * E(s.Integral);
        const double x = toDouble(-a + c);
        // One exponential on top of the two for EndPart: a point with three loop passes counts
        // six.
        s.Current = toDouble(expOf(x) * E(s.Prefactor));                       // 15
        consumer(CurvePoint{s.Temp, s.Current});                               // 16
        ++stats.points;
        s.StepIndex = toDouble(E(1.0) + E(s.StepIndex));                       // 17
    }
    return stats;
}

} // namespace tsc::testing
