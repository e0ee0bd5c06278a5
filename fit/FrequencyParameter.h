#pragma once
// A peak's energy through its frequency factor: at a first-order maximum
//   ν/β′ = (E/(k·Tm²))·exp(E/(k·Tm)),
// so with u = E/(k·Tm) and L = ln(ν/β′ · 1 K) (ν/β′ in 1/K)
//   L = ln u + u − ln Tm,   u·e^u = Tm·e^L,   E = k·Tm·W₀(Tm·e^L).
// The solver takes L in place of E where the frequency factor has a window, so that the
// window is a box bound on one parameter:
//   logFrequencyOf(387, 1.2, 8.61423e-5) -> ln((1.2/(k·387²))·e^(1.2/(k·387)))
//   energyOfLogFrequency(387, that, 8.61423e-5) -> 1.2 (within a few ulps)
// For the other models the same L stands for their effective frequency (within the few
// per cent by which their maximum condition differs from first order's).

#include <cmath>

#include "fit/LambertW.h"
#include "fit/PeakModel.h"

namespace tsc::fit {

inline double logFrequencyOf(double Tm, double E, double kEv)
{
    const double u = E / (kEv * Tm);
    return std::log(u) + u - std::log(Tm);
}

// S is double or a ceres::Jet (its derivatives by Tm and L follow through W's).
template <class S>
S energyOfLogFrequency(const S& Tm, const S& L, double kEv)
{
    using std::log;
    return kEv * Tm * lambertWOfExp(log(Tm) + L, false);
}

} // namespace tsc::fit
