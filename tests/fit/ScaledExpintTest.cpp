#include <cmath>
#include <cstdint>
#include <random>

#include <boost/math/special_functions/expint.hpp>
#include <gtest/gtest.h>

#include "fit/LambertW.h"
#include "fit/ScaledExpint.h"

namespace tsc::fit {
namespace {

// e^x·E₂(x) from Boost's E₂ in the extended format, whose error (a few extended ulps) is
// 1/2000 of a double ulp.
long double boostScaledE2(double x)
{
    namespace bmp = boost::math::policies;
    using Quiet = bmp::policy<bmp::underflow_error<bmp::ignore_error>, bmp::promote_double<false>>;
    const long double xl = x;
    if (x < 11000)
        return std::exp(xl) * boost::math::expint(2, xl, Quiet());
    // e^x overflows the extended format beyond 11356: the asymptotic series, whose next
    // term 5040/x⁶ is below 2^-66 there.
    const long double t = 1 / xl;
    return t * (1 + t * (-2 + t * (6 + t * (-24 + t * (120 + t * -720)))));
}

double ulpsBetween(double value, long double exact)
{
    const double ulp = std::nextafter(static_cast<double>(exact), INFINITY) -
                       static_cast<double>(exact);
    return static_cast<double>(std::fabs(value - exact) / ulp);
}

TEST(ScaledE2, HandPickedArguments)
{
    EXPECT_EQ(scaledE2(0), 1);
    EXPECT_NEAR(scaledE2(1), 0.40365263767680, 1e-14);
    EXPECT_TRUE(std::isnan(scaledE2(-1)));
    EXPECT_TRUE(std::isnan(scaledE2(NAN)));
    EXPECT_EQ(scaledE2(INFINITY), 0);
    // Each side of the switch to the fraction and of every change of its depth.
    for (double x : {0x1.fffffffffffffp0, 2.0, 4.0, 0x1.fffffffffffffp1, 8.0, 16.0, 32.0, 64.0,
                     128.0, 256.0, 512.0, 1024.0, 2048.0, 4096.0, 0x1.fffffffffffffp11, 1e6})
        EXPECT_LE(ulpsBetween(scaledE2(x), boostScaledE2(x)), 4) << "x = " << x;
}

TEST(ScaledE2, WithinFourUlpsOfBoostOverTheRangeUsed)
{
    // x = E/kT from 0.01 eV at 1000 K (0.12) to 10 eV at 1 K (1.2e5), and on to 1e6.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> logX(std::log(0.05), std::log(1e6));
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        const double x = std::exp(logX(random));
        const double u = ulpsBetween(scaledE2(x), boostScaledE2(x));
        ASSERT_LE(u, 4) << "x = " << x;
        worst = std::fmax(worst, u);
    }
    EXPECT_GT(worst, 0.5); // the comparison does see rounding
}

TEST(ScaledE2, DerivativeIsMinusTheScaledE1)
{
    for (double x : {0.5, 3.0, 30.0, 300.0}) {
        const double h = 1e-6 * x;
        const double numeric = (scaledE2(x + h) - scaledE2(x - h)) / (2 * h);
        EXPECT_NEAR(scaledE2Derivative(x, scaledE2(x)), numeric, 1e-7 * std::fabs(numeric))
            << "x = " << x;
    }
}

TEST(LambertWOfExp, SolvesItsEquationOnBothBranches)
{
    struct Case {
        double z;
        bool lower;
    };
    for (const Case c : {Case{-700.5, false}, Case{-5, false}, Case{0, false}, Case{1, false},
                         Case{699, false}, Case{701, false}, Case{1e5, false}, Case{-1.0001, true},
                         Case{-3, true}, Case{-699, true}, Case{-701, true}, Case{-1e5, true}}) {
        const double w = lambertWOfExp(c.z, c.lower);
        EXPECT_NEAR(w + std::log(std::fabs(w)), c.z, 4e-16 * std::fmax(1, std::fabs(c.z)))
            << "z = " << c.z;
        EXPECT_TRUE(c.lower ? w <= -1 : w > 0) << "z = " << c.z;
    }
    EXPECT_DOUBLE_EQ(lambertWOfExp(1, false), 1);
    EXPECT_EQ(lambertWOfExp(-800, false), 0); // e^-800 is below the double range
    EXPECT_EQ(lambertWOfExp(-1, true), -1);
    EXPECT_TRUE(std::isnan(lambertWOfExp(-0.5, true)));
}

} // namespace
} // namespace tsc::fit
