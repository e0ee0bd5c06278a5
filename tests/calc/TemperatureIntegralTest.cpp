/*
 * Checks the integral of e^(-Et/(kT)) over temperature from Ts to T, and the quotient Et/(kT) that
 * it is given. boltzmannRatio returns the quotient as a pair of extended numbers, and
 * TemperatureIntegral, built for one start temperature, takes that pair along with T. Reference
 * values with fifty digits cover both signs of Et, falling temperatures and temperatures below
 * zero. Further tests cover a zero span, zero energy, the divergence at 0 K and underflow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/BoltzmannRatio.h"
#include "calc/TemperatureIntegral.h"

namespace {

using tsc::boltzmannRatio;
using tsc::TemperatureIntegral;

// The members as readParameters stores them for 0.8 eV and -0.05 eV.
constexpr double kEt = 0x1.2e9bf76de9ffcp-63;
// -0.05 is -0.8/16, so the significand is the same and the exponent is lower by 4.
constexpr double kNegativeEt = -0x1.2e9bf76de9ffcp-67;
constexpr double kBoltzmann = 0x1.0aee4a487c7d7p-76;
// 2^-61: eight extended ulps of relative error.
constexpr long double kTolerance = 0x1p-61L;

// The integral arrives as a value and the logarithm of a scale factor. Multiplying by e^logScale
// gives the plain number, which is negative when T is below Ts.
long double integralAt(double Et, double Ts, double T)
{
    const TemperatureIntegral integral(Et, kBoltzmann, Ts);
    const tsc::ScaledIntegral j = integral.at(T, boltzmannRatio(Et, kBoltzmann, T));
    return j.value * std::exp(j.logScale);
}

TEST(BoltzmannRatio, CarriesTheQuotientBeyondTheExtendedFormat)
{
    // Et/(kT) from 50 digits: the extended value nearest to it and the rest.
    struct Case {
        double T;
        long double hi;
        long double lo;
    };
    const Case cases[] = {
        {200, 0xb9bd37a6f4de98dbp-58L, 5.783887702458556352e-20L},
        {300, 0xf7a6f4de9bd37679p-59L, 6.1680041000865940715e-19L},
        {200.5, 0xb946a40ac50458a2p-58L, 1.0094132556726478458e-18L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.T);
        const tsc::BoltzmannRatio r = boltzmannRatio(kEt, kBoltzmann, c.T);
        // The high and low parts are subtracted separately; adding hi and lo first would round
        // away the low part that this test is about. The bound of 2^-112 is far finer than one
        // extended number can resolve.
        const long double error = (r.hi - c.hi) + (r.lo - c.lo);
        EXPECT_LE(std::fabs(error), 0x1p-112L * c.hi);
    }
}

TEST(TemperatureIntegral, MatchesFiftyDigitValues)
{
    struct Case {
        double Et;
        double Ts;
        double T;
        long double exact;
    };
    const Case cases[] = {
        {kEt, 200, 202, 1.732374281863315170669097e-20L},
        {kEt, 200, 300, 3.278622695473502786208766e-13L},
        {kEt, 200, 100, -2.817470095790858682376999e-20L}, // falling: negative
        {kNegativeEt, 200, 300, 1093.880318109707792134394L},
        {kNegativeEt, 200, 100, -7935.449586406918380598474L},
        {kEt, -300, -250, 96513921963950957.49742402L}, // below 0 K the integrand grows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Et << " J, " << c.Ts << " K to " << c.T << " K");
        // The expected values run from about 10^-20 to 10^17, so the tolerance is scaled by each
        // of them.
        EXPECT_LE(std::fabs(integralAt(c.Et, c.Ts, c.T) - c.exact), kTolerance * std::fabs(c.exact));
    }
}

TEST(TemperatureIntegral, IsZeroAtTheStartTemperature)
{
    for (const double Et : {kEt, kNegativeEt, 0.0}) {
        const TemperatureIntegral integral(Et, kBoltzmann, 200);
        const tsc::ScaledIntegral j = integral.at(200, boltzmannRatio(Et, kBoltzmann, 200));
        // The check is on value before scaling, so the zero cannot come from a scale factor that
        // underflowed.
        EXPECT_EQ(j.value, 0) << Et;
    }
}

TEST(TemperatureIntegral, WithoutActivationEnergyIsTheTemperatureSpan)
{
    // With Et = 0 the integrand is 1 throughout, so the result is T - Ts exactly, and even the
    // span across 0 K stays finite.
    EXPECT_EQ(integralAt(0, 200, 202.5), 2.5L);
    EXPECT_EQ(integralAt(0, 200, 100), -100.0L);
    EXPECT_EQ(integralAt(0, -1, 1), 2.0L);
}

TEST(TemperatureIntegral, DivergesAcrossZeroKelvin)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    // Close to 0 K the exponent -Et/(kT) grows without bound on one side: below zero for positive
    // Et, above zero for negative Et. Either sign therefore diverges, and the direction of
    // integration gives the sign of the infinity.
    EXPECT_EQ(integralAt(kEt, -1, 1), inf);
    EXPECT_EQ(integralAt(kEt, 1, -1), -inf);
    EXPECT_EQ(integralAt(kNegativeEt, -1, 1), inf);
}

TEST(TemperatureIntegral, StaysFiniteWhereTheIntegrandUnderflows)
{
    // 1000 eV at 200 K: Et/(kT) = 58,043, e^-58043 is below even the extended range.
    const double hugeEt = 1000 * 1.602e-19;
    // At 400 K the exponent is still about -29,000, so the integrand underflows over the whole
    // span. A NaN would fail this comparison.
    EXPECT_EQ(integralAt(hugeEt, 200, 400), 0);
}

} // namespace
