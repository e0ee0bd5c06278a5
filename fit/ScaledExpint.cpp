#include "ScaledExpint.h"

#include <cmath>
#include <limits>

#include <boost/math/special_functions/expint.hpp>

namespace tsc::fit {

namespace {

// From x = 2 on, e^x·E₂(x) is the continued fraction (A&S 5.1.22, contracted)
//   1/(x + 2 − 1·2/(x + 4 − 2·3/(x + 6 − …)))
// cut at a fixed depth and evaluated from the bottom, which is stable: every level damps
// the error of the one below. The depth of each binade [2^k, 2^(k+1)) is the depth its
// lower end needs to come within 2^-55 of the function (found with 40-digit arithmetic),
// plus 2; measured against 40 digits the result is then within 2.4 ulps.
constexpr int kFractionDepth[] = {61, 61, 35, 21, 14, 10, 8, 7, 6, 5, 5, 5, 4};
constexpr double kFractionFrom = 2;

// Below 2 — in a fit only above 5800 K for 1 eV — Boost's E₂ in the extended format
// times e^x, rounded once.
double smallArgument(double x)
{
    namespace bmp = boost::math::policies;
    using Quiet = bmp::policy<bmp::pole_error<bmp::ignore_error>,
                              bmp::overflow_error<bmp::ignore_error>,
                              bmp::underflow_error<bmp::ignore_error>,
                              bmp::promote_double<false>>;
    if (x == 0)
        return 1;
    const long double xl = x;
    return static_cast<double>(std::exp(xl) * boost::math::expint(2, xl, Quiet()));
}

} // namespace

double scaledE2(double x)
{
    if (!(x >= 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (x < kFractionFrom)
        return smallArgument(x);
    if (std::isinf(x))
        return 0;
    const int binade = std::ilogb(x);
    const int depth = kFractionDepth[binade < 12 ? binade : 12];
    const double b = x + 2;
    double t = 0;
    for (int k = depth; k > 0; --k)
        t = k * (k + 1.0) / (b + 2 * k - t);
    return 1 / (b - t);
}

} // namespace tsc::fit
