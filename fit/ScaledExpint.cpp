#include "ScaledExpint.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <boost/math/special_functions/expint.hpp>

namespace tsc::fit {

namespace {

#include "ScaledExpintTable.inc"

// On [2, 4096), x·e^x·E₂(x) from the table: a polynomial of degree 12 on each eighth of a
// binade, whose interpolation error (the next Chebyshev coefficient, below 2^-60 on the
// widest eighth) is far below the rounding of the polynomial's evaluation. Measured against
// Boost's E₂ in the extended format on 2·10⁶ random x in [2, 11000], table and fraction
// alike are within 2.7 ulps (2.4 by Horner's scheme).
constexpr double kTableFrom = 2;
constexpr double kTableTo = 4096;

// From 4096 on, the continued fraction (A&S 5.1.22, contracted)
//   1/(x + 2 − 1·2/(x + 4 − 2·3/(x + 6 − …)))
// cut at depth 4 and evaluated from the bottom: its truncation error there is below
// 2^-70 (found with 40-digit arithmetic), and each level damps the rounding below it.
constexpr int kFractionDepth = 4;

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

double fromTable(double x)
{
    // x's binade and its significand less 1 from its bits (x is normal and positive).
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int binade = static_cast<int>(bits >> 52) - 1023;
    const std::uint64_t one = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52);
    double significand;
    std::memcpy(&significand, &one, sizeof significand);
    const double m = significand - 1; // exact, in [0, 1)
    const int j = static_cast<int>(m * kTableSubdivisions);
    const double t = 2 * kTableSubdivisions * m - (2 * j + 1); // exact, in [−1, 1]
    const double* c = kScaledE2Table[(binade - kTableFirstBinade) * kTableSubdivisions + j];
    // Estrin's scheme: four dependent steps where Horner's takes twelve, its rounding as small
    // (|t| ≤ 1 and the coefficients fall by 2^-5 or more a power).
    static_assert(kTableDegree == 12, "Estrin's scheme below is written out for degree 12");
    const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    const double low = (c[0] + c[1] * t) + (c[2] + c[3] * t) * t2 +
                       ((c[4] + c[5] * t) + (c[6] + c[7] * t) * t2) * t4;
    const double high = (c[8] + c[9] * t) + (c[10] + c[11] * t) * t2 + c[12] * t4;
    return (low + high * t8) / x;
}

double fromFraction(double x)
{
    const double b = x + 2;
    double t = 0;
    for (int k = kFractionDepth; k > 0; --k)
        t = k * (k + 1.0) / (b + 2 * k - t);
    return 1 / (b - t);
}

} // namespace

double scaledE2(double x)
{
    if (!(x >= 0))
        return std::numeric_limits<double>::quiet_NaN();
    if (x < kTableFrom)
        return smallArgument(x);
    if (x < kTableTo)
        return fromTable(x);
    if (std::isinf(x))
        return 0;
    return fromFraction(x);
}

} // namespace tsc::fit
