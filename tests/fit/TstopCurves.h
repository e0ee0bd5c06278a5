#pragma once
// A thermal-cleaning series from the calculator's exact curves: first-order traps filled
// alike, preheated at the measuring rate from Ts to a Tstop, cooled, and measured from Ts
// again. A first-order trap keeps its curve's shape through the preheat, only its charge
// falls, to n0·exp(−(ν/β′)·∫ from Ts to Tstop of exp(−Et/(kT)) dT); so each curve is the
// sum of the traps' exact curves with Nt so reduced.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <boost/math/quadrature/gauss_kronrod.hpp>

#include "ExactCurves.h"

namespace tsc::fit::testing {

struct FirstOrderTrap {
    double Et;  // eV
    double nu;  // Hz
    double Nt;  // 1/cm², before the preheat
};

// Three traps 0.7, 0.9 and 1.1 eV at ν 1e10 Hz: maxima at 2 K/min near 283, 361 and 438 K,
// 78 K apart, each about 25 K wide at half height.
inline const std::vector<FirstOrderTrap> kThreeTraps = {{0.7, 1e10, 4e12}, {0.9, 1e10, 6e12}, {1.1, 1e10, 8e12}};

// The share of a trap's charge left after heating from Ts to Tstop at β (K/min), with the
// calculator's k.
inline double chargeLeft(const FirstOrderTrap& trap, double Ts, double Tstop, double betaKPerMin)
{
    constexpr double kEv = 1.38e-23 / 1.602e-19;
    if (!(Tstop > Ts))
        return 1;
    const double integral = boost::math::quadrature::gauss_kronrod<double, 61>::integrate(
        [&trap](double T) { return std::exp(-trap.Et / (kEv * T)); }, Ts, Tstop, 15, 1e-14);
    return std::exp(-trap.nu / (betaKPerMin / 60) * integral);
}

inline std::string shortest(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The curve measured from Ts to Te at β after the preheat to Tstop (no preheat: Tstop ≤ Ts).
inline SummedCurve cleanedCurve(const std::vector<FirstOrderTrap>& traps, double Tstop, double Ts, double Te,
                                double betaKPerMin)
{
    std::vector<TrapTexts> texts;
    for (const FirstOrderTrap& trap : traps)
        texts.push_back({shortest(trap.Et), shortest(trap.nu), shortest(trap.Nt * chargeLeft(trap, Ts, Tstop, betaKPerMin))});
    return exactCurve(texts, shortest(Ts), shortest(Te), shortest(betaKPerMin));
}

} // namespace tsc::fit::testing
