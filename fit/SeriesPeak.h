#pragma once
// A peak of a series in the parameters every curve shares: its energy E (eV), ln ν (ν in
// Hz, the model's frequency as in FitTypes.h) and its order parameter. At a heating rate
// β′ (K/s) it has L = ln(ν/β′ · 1 K), and its maximum lies where the model's own maximum
// condition gives that L; the curve's Tm follows, and with the curve's Im the whole peak
// is PeakCurve's:
//   first order: ν/β′ = (E/(k·Tm²))·exp(E/(k·Tm)), so with u = E/(k·Tm)
//                (u/2)·e^(u/2) = ½·√((E/k)·ν/β′),  u = 2·W₀(½·√((E/k)·ν/β′))
//   maximumTemperature(FirstOrder, 1.2, ln(1e12 · 30), −, 250, kEv) -> 415.24 K (the tool k/q)
// The other models' maxima depend on T0 and the order as well: Newton's iteration on
// ln(ν/β′)(Tm) = L from the first-order Tm, in double; one more Newton step in S carries
// the root's exact derivatives (the implicit function theorem), as PeakModel.h does for σ.
// S is double or a ceres::Jet. NaN where no maximum above T0 is found.

#include <cmath>
#include <limits>

#include <ceres/jet.h>

#include "fit/LambertW.h"
#include "fit/PeakModel.h"

namespace tsc::fit {

template <class S>
S maximumTemperature(PeakModel model, const S& E, const S& L, const S& order, double T0,
                     double kEv)
{
    using std::log;
    const S u = 2.0 * lambertWOfExp(0.5 * (log(E / kEv) + L) - std::log(2.0), false);
    const S firstOrder = E / (kEv * u);
    if (model == PeakModel::FirstOrder)
        return firstOrder;
    using Jet1 = ceres::Jet<double, 1>;
    const double e = valueOf(E), l = valueOf(L), b = valueOf(order);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto slopeAt = [&](double Tm, double& h) {
        const PeakCurve<Jet1> c(model, Jet1(Tm, 0), Jet1(1.0), Jet1(e), Jet1(b), T0, kEv);
        const Jet1 v = log(c.nuOverBeta()) - l;
        h = v.a;
        return v.v[0];
    };
    double Tm = valueOf(firstOrder);
    double slope = nan;
    for (int i = 0; i < 60 && Tm > T0; ++i) {
        double h = 0;
        slope = slopeAt(Tm, h);
        if (!std::isfinite(h) || !(slope < 0))
            return S(nan);
        // At most a fifth of the way to T0 per step: far from the root the slope is steep.
        double step = h / slope;
        const double limit = 0.2 * (Tm - T0);
        step = std::fmax(-limit, std::fmin(limit, step));
        Tm -= step;
        if (std::fabs(step) <= 1e-15 * Tm)
            break;
    }
    if (!(Tm > T0))
        return S(nan);
    double h = 0;
    slope = slopeAt(Tm, h);
    const PeakCurve<S> c(model, S(Tm), S(1.0), E, order, T0, kEv);
    return S(Tm) - (log(c.nuOverBeta()) - L) / slope;
}

} // namespace tsc::fit
