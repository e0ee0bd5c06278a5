#pragma once
// The temperature integral of the first-order current,
//   J(T) = ∫ from Ts to T of exp(−Et/(Boltzmann·T′)) dT′,
// for the doubles Et, Boltzmann, Ts and T taken as exact numbers, in a scaled form that
// neither underflows nor overflows: J = value × e^logScale.
//   Et 0.8 eV in J, k 1.38e-23, Ts 200: at(200) -> 0 exactly; at(202) -> 1.1e-20 × 2.0…
//   Et 0:                               at(T)   -> T − Ts
//   a falling run (T < Ts)              -> a negative integral
//   Ts and T on either side of 0 K with Et ≠ 0 -> ±∞ (the integrand has a pole at 0 K)
// Where Et/(kT′) > 0 on the whole range the value is T·E₂(Et/(kT)) − Ts·E₂(Et/(kTs)),
// within a few extended ulps relative; Boost's E₂ is taken at the extended part of the
// ratio and corrected by its low part. Where Et/(kT′) < 0 (a negative Et, or negative
// temperatures) the integrand is largest at the end nearer 0 K, whose exponent is the
// scale; the scaled integrand is at most 1 and is integrated by adaptive Gauss–Kronrod.

#include "BoltzmannRatio.h"

namespace tsc {

struct ScaledIntegral {
    long double value = 0;
    long double logScale = 0; // the integral is value × e^logScale
};

class TemperatureIntegral {
public:
    // The caller has checked that Et/(Boltzmann·Ts) is finite (Ts ≠ 0).
    TemperatureIntegral(double Et, double Boltzmann, double Ts);

    // `ratio` is boltzmannRatio(Et, Boltzmann, T); T ≠ 0.
    ScaledIntegral at(double T, const BoltzmannRatio& ratio) const;

private:
    ScaledIntegral closedForm(double T, const BoltzmannRatio& ratio) const;
    ScaledIntegral quadrature(double T, const BoltzmannRatio& ratio) const;

    double Et_;
    double Boltzmann_;
    double Ts_;
    BoltzmannRatio startRatio_;
    long double startTerm_ = 0; // Ts·E₂(Et/(kTs)) where that ratio is positive
};

} // namespace tsc
