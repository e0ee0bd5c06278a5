#include "BoltzmannRatio.h"

namespace tsc {

namespace {

// Dekker's exact product in the 64-bit significand: a × b = hi + lo exactly. Veltkamp's
// split with 2^32 + 1 cuts each factor into two 32-bit halves, whose products are exact.
struct Product {
    long double hi;
    long double lo;
};

constexpr long double kSplitter = 0x1p32L + 1;

void split(long double a, long double& high, long double& low)
{
    const long double t = kSplitter * a;
    high = t - (t - a);
    low = a - high;
}

Product twoProduct(long double a, long double b)
{
    const long double p = a * b;
    long double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    const long double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

} // namespace

BoltzmannRatio boltzmannRatio(double Et, double Boltzmann, double temperature)
{
    // k·T exactly as d + dLow, then one extended quotient and its remainder.
    const Product kT = twoProduct(Boltzmann, temperature);
    const long double q = static_cast<long double>(Et) / kT.hi;
    const Product qd = twoProduct(q, kT.hi);
    const long double remainder = ((static_cast<long double>(Et) - qd.hi) - qd.lo) - q * kT.lo;
    return {q, remainder / kT.hi};
}

} // namespace tsc
