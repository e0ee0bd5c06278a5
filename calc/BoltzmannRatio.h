#pragma once
// Et / (Boltzmann × T) for doubles taken as exact numbers, to about 2^-120 relative:
// the sum hi + lo of two extended values, |lo| ≤ one extended ulp of hi.
//   boltzmannRatio(0.8 × 1.602e-19, 1.38e-23, 200) -> hi 46.434782608695652…, lo ~1e-19
//   boltzmannRatio(0, 1.38e-23, 200)               -> hi 0, lo 0
// The exponent of exp(−Et/(kT)) goes into the current as e^−hi × (1 − lo): an extended
// value alone would be off by up to 46 × 2^-64 ≈ 2.5e-18 relative at 200 K, which the
// current multiplies by the size of the integral's term in the exponent.
// The caller has checked T ≠ 0 and a finite ratio (the sum's step faults).

namespace tsc {

struct BoltzmannRatio {
    long double hi = 0;
    long double lo = 0;
};

BoltzmannRatio boltzmannRatio(double Et, double Boltzmann, double temperature);

} // namespace tsc
