/*
 * Estimates a peak's energy straight from the readings by three routes: the slope of the
 * low-temperature rise, the widths at half height, and the shift of the maximum with heating rate.
 * Functions that take curves validate them first, since later steps index both vectors together
 * and divide by temperature differences. The first and third routes end in the same straight-line
 * fit against 1/(kT). Input a method cannot use ends in a FitError.
 */
#include "Methods.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tsc::fit {

namespace {

void checkCurve(const Curve& c, std::size_t least)
{
    if (c.T.size() != c.I.size())
        throw FitError("the temperatures and the signal differ in length");
    if (c.T.size() < least)
        throw FitError("too few points: " + std::to_string(c.T.size()));
    for (std::size_t i = 0; i < c.T.size(); ++i) {
        if (!std::isfinite(c.T[i]) || !std::isfinite(c.I[i]))
            throw FitError("point " + std::to_string(i + 1) + " is not a finite number");
        if (i > 0 && !(c.T[i] > c.T[i - 1]))
            throw FitError("temperatures must rise strictly: point " + std::to_string(i + 1));
    }
}

// A straight line y = a + b·x by least squares, with the slope's and intercept's standard
// errors from the scatter about it (NaN with two points).
struct Line {
    double a = 0, b = 0, aError = 0, bError = 0;
};

// The slope comes from sums about the means. The x values must not all be equal, or sxx is 0 and
// the slope undefined.
Line fitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = static_cast<double>(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    Line l;
    l.b = sxy / sxx;
    l.a = my - l.b * mx;
    double rss = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - l.a - l.b * x[i];
        rss += r * r;
    }
    // Slope and intercept were both taken from the data, so n − 2 degrees of freedom remain; with
    // two points the NaN carries into both errors.
    const double s2 = x.size() > 2 ? rss / (n - 2) : kNotAvailable;
    l.bError = std::sqrt(s2 / sxx);
    l.aError = std::sqrt(s2 * (1 / n + mx * mx / sxx));
    return l;
}

// The maximum: a parabola through the largest reading and its neighbours.
std::size_t topIndex(const Curve& c)
{
    return static_cast<std::size_t>(std::max_element(c.I.begin(), c.I.end()) - c.I.begin());
}

// Readings 0, 3, 2 at 300, 301, 302 K give slopes 3 and −1 and curvature −2, so Tm = 300.5 + 3/4 =
// 301.25 K and Im = 3.75 − 0.625 = 3.125. A maximum on the first or last reading lacks a neighbour
// and stays as read.
void maximumOf(const Curve& c, double& Tm, double& Im)
{
    const std::size_t i = topIndex(c);
    Tm = c.T[i];
    Im = c.I[i];
    if (i == 0 || i + 1 == c.T.size())
        return;
    const double x0 = c.T[i - 1], x1 = c.T[i], x2 = c.T[i + 1];
    const double y0 = c.I[i - 1], y1 = c.I[i], y2 = c.I[i + 1];
    // Through three points: the vertex of the interpolating parabola.
    const double d01 = (y1 - y0) / (x1 - x0), d12 = (y2 - y1) / (x2 - x1);
    const double curvature = (d12 - d01) / (x2 - x0);
    if (!(curvature < 0))
        return;
    // Newton's form y0 + d01·(T − x0) + c·(T − x0)(T − x1), whose slope vanishes at Tm.
    Tm = 0.5 * (x0 + x1) - d01 / (2 * curvature);
    Im = y0 + d01 * (Tm - x0) + curvature * (Tm - x0) * (Tm - x1);
}

} // namespace

InitialRiseResult initialRise(const Curve& curve, const Constants& constants, double fraction)
{
    checkCurve(curve, 3);
    // In eV/K, so that the fitted slope is an energy in eV.
    const double kEv = constants.boltzmann / constants.elemCharge;
    const std::size_t top = topIndex(curve);
    const double limit = fraction * curve.I[top];
    std::vector<double> x, y;
    InitialRiseResult r;
    // The low side up to the last reading below the limit before the maximum.
    std::size_t end = top;
    // With readings 1, 2, 4, 8, 40, 100 and a fraction of 0.1 the limit is 10: end steps from 5 to
    // 4, and the first four readings remain.
    while (end > 0 && curve.I[end - 1] > limit)
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        // A reading at or below zero has no logarithm; it is passed over rather than refused.
        if (!(curve.I[i] > 0))
            continue;
        x.push_back(1 / (kEv * curve.T[i]));
        y.push_back(std::log(curve.I[i]));
        if (r.points == 0)
            r.Tlow = curve.T[i];
        r.Thigh = curve.T[i];
        ++r.points;
    }
    if (r.points < 3)
        throw FitError("too few points on the rising side below " + std::to_string(fraction) +
                       " of the maximum for the initial rise");
    const Line line = fitLine(x, y);
    r.Et = Estimate{-line.b, line.bError};
    return r;
}

PeakShapeResult peakShapeEnergies(const Curve& curve, const Constants& constants)
{
    checkCurve(curve, 3);
    const double kEv = constants.boltzmann / constants.elemCharge;
    PeakShapeResult r;
    maximumOf(curve, r.Tm, r.Im);
    const double half = 0.5 * r.Im;
    const std::size_t top = topIndex(curve);
    // The half-height crossings nearest the maximum, by linear interpolation.
    std::size_t lo = top;
    while (lo > 0 && curve.I[lo - 1] > half)
        --lo;
    std::size_t hi = top;
    while (hi + 1 < curve.T.size() && curve.I[hi + 1] > half)
        ++hi;
    // Must precede cross(): at either end of the curve there is no outer reading to interpolate
    // with.
    if (lo == 0 || hi + 1 == curve.T.size())
        throw FitError("the peak does not fall to half its height on both sides");
    // For a half height of 50 between 40 at 300 K and 60 at 302 K: 300 + 10·2/20 = 301 K.
    const auto cross = [&](std::size_t a, std::size_t b) {
        return curve.T[a] + (half - curve.I[a]) * (curve.T[b] - curve.T[a]) / (curve.I[b] - curve.I[a]);
    };
    r.T1 = cross(lo - 1, lo);
    r.T2 = cross(hi, hi + 1);
    const double tau = r.Tm - r.T1, delta = r.T2 - r.Tm, omega = r.T2 - r.T1;
    r.mu = delta / omega;
    // m is 0 at μ = 0.42, the first-order shape, which leaves just the leading coefficients; μ =
    // 0.52 gives m = 0.10 and raises the one for δ from 0.976 to 1.706.
    const double m = r.mu - 0.42;
    const double kT2 = kEv * r.Tm * r.Tm, kT = kEv * r.Tm;
    // Chen's general-order coefficients (J. Appl. Phys. 40, 570 (1969)).
    r.Etau = (1.51 + 3.0 * m) * kT2 / tau - (1.58 + 4.2 * m) * 2 * kT;
    r.Edelta = (0.976 + 7.3 * m) * kT2 / delta;
    r.Eomega = (2.52 + 10.2 * m) * kT2 / omega - 2 * kT;
    return r;
}

HeatingRateResult heatingRateMethod(const std::vector<Curve>& curves,
                                    const std::vector<double>& betasKPerMin,
                                    const Constants& constants)
{
    if (curves.size() != betasKPerMin.size())
        throw FitError("one heating rate per curve is needed");
    if (curves.size() < 2)
        throw FitError("the heating-rate method needs at least two curves");
    std::vector<double> Tms;
    for (std::size_t k = 0; k < curves.size(); ++k) {
        checkCurve(curves[k], 3);
        double Tm, Im;
        maximumOf(curves[k], Tm, Im);
        Tms.push_back(Tm);
    }
    return heatingRateOfMaxima(Tms, betasKPerMin, constants);
}

HeatingRateResult heatingRateOfMaxima(const std::vector<double>& Tm,
                                      const std::vector<double>& betasKPerMin,
                                      const Constants& constants)
{
    if (Tm.size() != betasKPerMin.size())
        throw FitError("one heating rate per curve is needed");
    if (Tm.size() < 2)
        throw FitError("the heating-rate method needs at least two curves");
    const double kEv = constants.boltzmann / constants.elemCharge;
    HeatingRateResult r;
    std::vector<double> x, y;
    for (std::size_t k = 0; k < Tm.size(); ++k) {
        if (!(betasKPerMin[k] > 0))
            throw FitError("the heating rates must be positive");
        r.Tm.push_back(Tm[k]);
        x.push_back(1 / (kEv * Tm[k]));
        // Dividing by 60 turns K/min into K/s, so that s comes out per second.
        y.push_back(std::log(Tm[k] * Tm[k] / (betasKPerMin[k] / 60)));
    }
    const double first = betasKPerMin.front();
    // With a single rate the maxima differ by scatter alone, and a slope through them would say
    // nothing about E.
    if (std::all_of(betasKPerMin.begin(), betasKPerMin.end(), [&](double b) { return b == first; }))
        throw FitError("the heating-rate method needs at least two different rates");
    // ln(Tm²/β′) = E/(kTm) + ln(E/(s·k)): slope E, intercept ln(E/(s·k)) with k in eV/K.
    const Line line = fitLine(x, y);
    r.Et = Estimate{line.b, line.bError};
    const double s = r.Et.value / kEv * std::exp(-line.a);
    // s = (E/k)·e^(−a): relative error from both, taken as independent to first order.
    const double relE = line.bError / line.b;
    // An absolute error in a is a relative error in e^(−a), so aError adds to relE in quadrature
    // without being divided by a.
    r.nu = Estimate{s, s * std::sqrt(relE * relE + line.aError * line.aError)};
    return r;
}

} // namespace tsc::fit
