#include "TemperatureIntegral.h"

#include <cmath>
#include <limits>

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/expint.hpp>

namespace tsc {

namespace {

namespace bmp = boost::math::policies;
// Quiet IEEE results instead of C++ exceptions: E₂ of a huge ratio underflows to 0,
// which is the integral's true size to far below anything the current can show.
using QuietPolicy = bmp::policy<bmp::domain_error<bmp::ignore_error>,
                                bmp::pole_error<bmp::ignore_error>,
                                bmp::overflow_error<bmp::ignore_error>,
                                bmp::underflow_error<bmp::ignore_error>,
                                bmp::evaluation_error<bmp::ignore_error>,
                                bmp::promote_float<false>, bmp::promote_double<false>>;

// E₂(hi + lo) = E₂(hi) − lo·E₁(hi) to first order; |lo| ≤ 2^-63·hi, so the ratio
// E₁/E₂ is needed only to about 1%: (x+2)/(x+1) from the continued fraction's first
// terms, with the next correction, is within 1% for x ≥ 1; below 1, lo·E₁ is at most
// 2^-63·x·|ln x| < 2^-64 relative to E₂ ≈ 1 whatever the factor.
long double exponentialIntegral2(const BoltzmannRatio& x)
{
    const long double e2 = boost::math::expint(2, x.hi, QuietPolicy());
    const long double h = x.hi;
    const long double rho =
        (h + 2) / (h + 1) * (1 + 1 / ((h + 1) * (h + 1))) / (1 + 2 / ((h + 2) * (h + 2)));
    return e2 - e2 * (x.lo * rho);
}

// The adaptive quadrature stops when its error estimate is below this share of the
// integral: 4 units of the extended epsilon 2^-63.
constexpr long double kQuadratureTolerance = 4 * std::numeric_limits<long double>::epsilon();
// Boost's default depth of bisection.
constexpr unsigned kQuadratureDepth = 15;

bool sameSide(double a, double b)
{
    return (a > 0) == (b > 0);
}

} // namespace

TemperatureIntegral::TemperatureIntegral(double Et, double Boltzmann, double Ts)
    : Et_(Et), Boltzmann_(Boltzmann), Ts_(Ts), startRatio_(boltzmannRatio(Et, Boltzmann, Ts))
{
    if (startRatio_.hi > 0)
        startTerm_ = static_cast<long double>(Ts) * exponentialIntegral2(startRatio_);
}

ScaledIntegral TemperatureIntegral::at(double T, const BoltzmannRatio& ratio) const
{
    if (T == Ts_)
        return {0, 0};
    if (Et_ == 0)
        return {static_cast<long double>(T) - Ts_, 0};
    if (!sameSide(T, Ts_)) {
        const long double inf = std::numeric_limits<long double>::infinity();
        return {T > Ts_ ? inf : -inf, 0};
    }
    return ratio.hi > 0 ? closedForm(T, ratio) : quadrature(T, ratio);
}

ScaledIntegral TemperatureIntegral::closedForm(double T, const BoltzmannRatio& ratio) const
{
    // d/dT [T·E₂(u/T)] = E₂(u/T) + (u/T)·E₁(u/T) = e^(−u/T), with E₂(x) = e^−x − x·E₁(x).
    return {static_cast<long double>(T) * exponentialIntegral2(ratio) - startTerm_, 0};
}

ScaledIntegral TemperatureIntegral::quadrature(double T, const BoltzmannRatio& ratio) const
{
    // The exponent −Et/(kT′) is largest at the end nearer 0 K; scaled by it, the
    // integrand lies in (0, 1] and cannot overflow whatever Et is.
    const long double scale = std::fmax(-ratio.hi, -startRatio_.hi);
    const long double Et = Et_;
    const long double k = Boltzmann_;
    const auto scaled = [&](long double t) { return std::exp(-Et / (k * t) - scale); };
    const long double value = boost::math::quadrature::gauss_kronrod<long double, 15>::integrate(
        scaled, static_cast<long double>(Ts_), static_cast<long double>(T), kQuadratureDepth,
        kQuadratureTolerance);
    return {value, scale};
}

} // namespace tsc
