#include "ExactCurve.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "BoltzmannRatio.h"
#include "ComputingPhase.h"
#include "Exponential.h"
#include "Extended.h"
#include "TemperatureIntegral.h"

namespace tsc {

namespace {

// Past e^11000 the scale of the integral would overflow the extended range (e^11356.5),
// so the product with Nu/BetaSec is formed from logarithms there.
constexpr long double kLargestDirectScale = 11000;

// (Nu/BetaSec) × J for J = value × e^logScale.
long double integralTerm(Extended rate, const ScaledIntegral& j)
{
    if (j.logScale == 0)
        return (rate * Extended(j.value)).value();
    if (j.value == 0 || rate.value() == 0)
        return 0;
    if (j.logScale <= kLargestDirectScale)
        return rate.value() * j.value * expExtended(j.logScale);
    const long double magnitude =
        std::exp(std::log(std::fabs(rate.value())) + std::log(std::fabs(j.value)) + j.logScale);
    return (rate.value() < 0) != (j.value < 0) ? -magnitude : magnitude;
}

} // namespace

CurveRunStats computeExactCurve(CalculationState& state, const PointConsumer& consumer,
                                const ExpOverflowNotifier& notifyOverflow)
{
    using E = Extended;
    CurveRunStats stats;
    const OverflowOnce overflow(notifyOverflow);
    const auto tellOverflow = [&] { overflow.notifier()(kExpOverflowMessage); };
    // Et/(kT) with the faults the sum's argument of exp, −Et/(kT) rounded to double, has at
    // the same inputs: its extended part is that very quotient.
    const auto ratioAt = [](const CalculationState& s, double temperature) {
        if (temperature == 0)
            (void)(E(s.Et) / E(0.0)); // EZeroDivide, or EInvalidOp for Et = 0
        const BoltzmannRatio r = boltzmannRatio(s.Et, s.Boltzmann, temperature);
        (void)toDouble(E(-r.hi));
        return r;
    };

    std::optional<TemperatureIntegral> integral;
    Extended prefactor;
    Extended rate;
    runOverOutputTemperatures(state, stats, consumer, [&](CalculationState& s, bool first) {
        if (first) {
            (void)ratioAt(s, s.Ts);
            prefactor = curvePrefactor(s);
            s.Prefactor = toDouble(prefactor);
            rate = -E(s.Nu) / E(s.BetaSec);
            integral.emplace(s.Et, s.Boltzmann, s.Ts);
        }
        const BoltzmannRatio a = ratioAt(s, s.Temp);
        const long double c = integralTerm(rate, integral->at(s.Temp, a));

        // x = −a + c as hi + lo (Knuth's two-sum), then e^x = e^hi × (1 + lo).
        const long double hi = -a.hi + c;
        ++stats.exponentials;
        if (std::isinf(hi)) {
            if (hi > 0)
                tellOverflow();
            return toDouble(E(expExtended(hi)) * prefactor);
        }
        if (prefactor.value() == 0)
            return toDouble(E(0.0) * prefactor);
        const long double bv = hi + a.hi;
        const long double lo = ((-a.hi - (hi - bv)) + (c - bv)) - a.lo;
        const long double current = expExtended(hi) * (1 + lo) * prefactor.value();
        if (std::fabs(current) > DBL_MAX) {
            tellOverflow();
            return std::copysign(std::numeric_limits<double>::infinity(),
                                 static_cast<double>(prefactor.value()));
        }
        return static_cast<double>(current);
    });
    return stats;
}

} // namespace tsc
