#include "LambertW.h"

#include <cmath>
#include <limits>

#include <boost/math/special_functions/lambert_w.hpp>

namespace tsc::fit {

namespace {

// e^z is a normal double for |z| below about 708.4; a little inside that, Boost's
// functions of e^z, beyond it the iteration.
constexpr double kExpRange = 700;

// Newton's iteration on f(W) = W + ln|W| − z, f′ = 1 + 1/W, from the asymptotic
// W ≈ z − ln|z|; |z| ≥ 700 here, where it converges in three or four steps.
double fromExponent(double z)
{
    double w = z - std::log(std::fabs(z));
    for (int i = 0; i < 8; ++i) {
        const double step = (w + std::log(std::fabs(w)) - z) / (1 + 1 / w);
        w -= step;
        if (std::fabs(step) <= 0x1p-53 * std::fabs(w))
            break;
    }
    return w;
}

} // namespace

double lambertWOfExp(double z, bool lowerBranch)
{
    if (std::isnan(z))
        return z;
    if (!lowerBranch) {
        if (z < kExpRange)
            return z < -kExpRange ? std::exp(z) : boost::math::lambert_w0(std::exp(z));
        return fromExponent(z);
    }
    if (z > -1)
        return std::numeric_limits<double>::quiet_NaN();
    if (z == -1)
        return -1;
    if (z > -kExpRange) {
        // −e^z may round past the branch point −1/e, where W₋₁ is −1.
        const double y = -std::exp(z);
        return y <= -0x1.78b56362cef38p-2 ? -1 : boost::math::lambert_wm1(y);
    }
    return fromExponent(z);
}

} // namespace tsc::fit
