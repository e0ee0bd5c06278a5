// exp between its thresholds against quad precision (libquadmath's expq, 113 bits).

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <quadmath.h>

#include "calc/Exponential.h"

namespace tsc {
namespace {

// The error of an extended result in units of its last place.
double ulpError(long double result, double x)
{
    // The error is taken in quad, whose 113-bit significand keeps the difference from being
    // rounded to the 64 bits under test.
    const __float128 exact = expq(static_cast<__float128>(x));
    int e = 0;
    std::frexp(result, &e);
    // frexp returns a fraction in [0.5, 1), so a 64-bit significand has its last place at
    // 2^(e-64). For a result of 1.0, e is 1 and the unit is 2^-63.
    const __float128 ulp = ldexpq(1, e - 64);
    return static_cast<double>(fabsq(static_cast<__float128>(result) - exact) / ulp);
}

TEST(ExponentialAccuracy, WithinOneExtendedUlpOverTheWholeRange)
{
    // The fixed seed repeats the same samples from run to run, so a reported x can be looked at
    // again.
    std::mt19937_64 rng(709);
    std::uniform_real_distribution<double> wide(-708.39599609375, 709.7822265625);
    std::uniform_real_distribution<double> near(-1, 1);
    std::uniform_real_distribution<double> scale(-60, 0);
    double worst = 0;
    double worstX = 0;
    // Samples rotate through three ranges by i % 3: the whole span between the thresholds,
    // arguments within 1 of zero, and arguments scaled down by up to 2^-60.
    for (int i = 0; i < 300000; ++i) {
        double x = wide(rng);
        if (i % 3 == 1)
            x = near(rng);
        if (i % 3 == 2)
            x = near(rng) * std::exp2(scale(rng)); // tiny arguments
        const double err = ulpError(tsc::exp(x, {}), x);
        if (err > worst) {
            worst = err;
            worstX = x;
        }
    }
    // Perfect rounding would already cost up to 0.5, so the bound leaves 0.05 of a unit for the
    // calculation itself.
    EXPECT_LT(worst, 0.55) << "at x = " << worstX;
}

TEST(ExponentialAccuracy, ExactWherePowersOfTwoAreExact)
{
    EXPECT_EQ(tsc::exp(0.0, {}), 1.0L);
    // This double lies slightly off the true ln 2, so the result is compared with quad precision
    // and not with 2.
    const double ln2 = 0.6931471805599453;
    EXPECT_LT(ulpError(tsc::exp(ln2, {}), ln2), 0.55);
    EXPECT_LT(ulpError(tsc::exp(-708.3959960937499, {}), -708.3959960937499), 0.55);
    EXPECT_LT(ulpError(tsc::exp(709.7822265624999, {}), 709.7822265624999), 0.55);
}

TEST(ExponentialAccuracy, ExtendedArgumentsWithinOneUlp)
{
    std::mt19937_64 rng(2800);
    std::uniform_real_distribution<long double> wide(-2799, 2799);
    double worst = 0;
    long double worstX = 0;
    for (int i = 0; i < 100000; ++i) {
        // a full 64-bit significand, not a double
        const long double x = wide(rng) * (1 + 0x1p-60L * (i % 7));
        // ulpError takes x as a double, which would round away the low bits of this argument, so
        // its steps are repeated here on the long double.
        const __float128 exact = expq(static_cast<__float128>(x));
        const long double r = expExtended(x);
        int e = 0;
        std::frexp(r, &e);
        const double err = static_cast<double>(fabsq(static_cast<__float128>(r) - exact) / ldexpq(1, e - 64));
        if (err > worst) {
            worst = err;
            worstX = x;
        }
    }
    EXPECT_LT(worst, 0.55) << "at x = " << static_cast<double>(worstX);
    EXPECT_EQ(expExtended(0.0L), 1.0L);
    // e^-100000 is about 10^-43429, far below the smallest extended number, and e^12000 is about
    // 10^5211, above the largest, near 10^4932.
    EXPECT_EQ(expExtended(-1e5L), 0.0L);
    EXPECT_TRUE(std::isinf(expExtended(12000.0L)));
}

} // namespace
} // namespace tsc
