#pragma once
// e^x·E₂(x), the exponential integral E₂ scaled so that it neither underflows nor
// overflows: the temperature integral ∫ exp(−E/kT′) dT′ = T·E₂(E/kT) − … is then
// T·e^(−x)·scaledE2(x), and the peak models take the exponential apart.
//   scaledE2(0)    -> 1
//   scaledE2(1)    -> 0.4036526376768…  (e·E₂(1))
//   scaledE2(1000) -> 0.000998005978… ≈ 1/(x + 2)
// Within 4 double ulps of Boost's E₂ (taken in the extended format, times e^x) for every
// x in [0, 1e6]; x < 0 and NaN give NaN.

namespace tsc::fit {

double scaledE2(double x);

// d/dx [e^x·E₂(x)] = e^x·E₂(x) − e^x·E₁(x) = h − (1 − h)/x, from h = scaledE2(x), x > 0.
inline double scaledE2Derivative(double x, double h)
{
    return h - (1 - h) / x;
}

} // namespace tsc::fit
