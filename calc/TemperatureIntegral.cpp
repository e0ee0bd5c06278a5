#include "TemperatureIntegral.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Boost.Math's root finders include <iostream> for their instrumented builds alone; with
// g++ 12 that gives this file the standard streams' initialiser, which builds the streams
// and the classic locale's facets at every start of tsccurve (a tenth of a default run).
// Marking the header as read keeps it out; nothing here writes to a stream.
#define _GLIBCXX_IOSTREAM
#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/expint.hpp>
#include <boost/math/tools/fraction.hpp>

#include "Exponential.h"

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

// Boost's E₂ in the extended format is off by up to about 5 ulps near x = 26, and the
// tail of a curve multiplies that by the size of the integral's term in the exponent (up
// to 700). From x = 8 on, E₂(x) = e^−x·(1 − 2·e^x·E₃(x))/x instead: the error of e^x·E₃(x)
// enters divided by (x + 3)/2 ≥ 5, and e^−x of an exact argument is within one ulp.
// e^x·E₃(x) is the reciprocal of the continued fraction Boost's expint evaluates
// (A&S 5.1.22), taken from Boost's own generator and evaluator so that e^−x is not
// computed twice.
constexpr long double kRecurrenceFrom = 8;
// The fraction may stop at 4 extended ulps: divided by (x + 3)/2 ≥ 5 that is under one
// ulp of E₂, and each term saved is two divisions.
constexpr long double kFractionTolerance = 4 * std::numeric_limits<long double>::epsilon();

long double scaledExponentialIntegral3(long double x)
{
    boost::math::detail::expint_fraction<long double> fraction(3, x);
    std::uintmax_t maxTerms = bmp::get_max_series_iterations<QuietPolicy>();
    return 1 / boost::math::tools::continued_fraction_b(
                   fraction, kFractionTolerance, maxTerms);
}

// E₂(hi + lo) = E₂(hi) − lo·E₁(hi) to first order; |lo| ≤ 2^-64·hi, so the ratio
// E₁/E₂ is needed only to a few percent: (x+2)/(x+1), from the continued fraction's
// first terms, is within 1/x² for x ≥ 1; below 1, lo·E₁ is at most 2^-64·x·|ln x|
// < 2^-65 relative to E₂ ≈ 1 whatever the factor.
long double exponentialIntegral2(const BoltzmannRatio& x)
{
    const long double h = x.hi;
    const long double e2 = h >= kRecurrenceFrom
                               ? expExtended(-h) * (1 - 2 * scaledExponentialIntegral3(h)) / h
                               : boost::math::expint(2, h, QuietPolicy());
    return e2 - e2 * (x.lo * ((h + 2) / (h + 1)));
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
