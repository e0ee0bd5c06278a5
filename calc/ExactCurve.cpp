#include "ExactCurve.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "BoltzmannRatio.h"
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

CurveRunStats computeExactCurve(CalculationState& s, const PointConsumer& consumer,
                                const ExpOverflowNotifier& notifyOverflow)
{
    using E = Extended;
    CurveRunStats stats;
    bool overflowTold = false;
    const auto tellOverflow = [&] {
        if (!overflowTold) {
            overflowTold = true;
            if (notifyOverflow)
                notifyOverflow(kExpOverflowMessage);
        }
    };
    // Et/(kT) with the faults the sum's argument of exp, −Et/(kT) rounded to double, has at
    // the same inputs: its extended part is that very quotient.
    const auto ratioAt = [&](double temperature) {
        if (temperature == 0)
            (void)(E(s.Et) / E(0.0)); // EZeroDivide, or EInvalidOp for Et = 0
        const BoltzmannRatio r = boltzmannRatio(s.Et, s.Boltzmann, temperature);
        (void)toDouble(E(-r.hi));
        return r;
    };
    s.StepLimit = toDouble((E(s.Te) - E(s.Ts)) / E(s.TempStep));
    s.StepIndex = 0;
    checkRunLimits(s);

    std::optional<TemperatureIntegral> integral;
    Extended prefactor;
    Extended rate;
    while (s.StepIndex <= s.StepLimit) {
        s.Temp = toDouble(E(s.TempStep) * E(s.StepIndex) + E(s.Ts));
        if (!integral) {
            (void)ratioAt(s.Ts);
            prefactor = ((E(-1.0) * E(s.ElemCharge)) * E(s.Nt)) * E(s.S) * E(s.Nu);
            s.Prefactor = toDouble(prefactor);
            rate = -E(s.Nu) / E(s.BetaSec);
            integral.emplace(s.Et, s.Boltzmann, s.Ts);
        }
        const BoltzmannRatio a = ratioAt(s.Temp);
        const long double c = integralTerm(rate, integral->at(s.Temp, a));

        // x = −a + c as hi + lo (Knuth's two-sum), then e^x = e^hi × (1 + lo).
        const long double hi = -a.hi + c;
        ++stats.exponentials;
        if (std::isinf(hi)) {
            if (hi > 0)
                tellOverflow();
            s.Current = toDouble(E(expExtended(hi)) * prefactor);
        } else if (prefactor.value() == 0) {
            s.Current = toDouble(E(0.0) * prefactor);
        } else {
            const long double bv = hi + a.hi;
            const long double lo = ((-a.hi - (hi - bv)) + (c - bv)) - a.lo;
            const long double current = expExtended(hi) * (1 + lo) * prefactor.value();
            if (std::fabs(current) > DBL_MAX) {
                tellOverflow();
                s.Current = std::copysign(std::numeric_limits<double>::infinity(),
                                          static_cast<double>(prefactor.value()));
            } else {
                s.Current = static_cast<double>(current);
            }
        }

        consumer(CurvePoint{s.Temp, s.Current});
        ++stats.points;
        s.StepIndex = toDouble(E(1.0) + E(s.StepIndex));
    }
    return stats;
}

} // namespace tsc
