#include "PeakFinder.h"

#include <algorithm>
#include <cmath>

#include "ChenPeakShape.h"

namespace tsc::fit {

namespace {

// A Gaussian's inflections lie ±σ about its top and its full width at half height is
// 2.355σ, so the width between the inflections times 1.177 approximates it.
constexpr double kInflectionToHalfWidth = 1.177;

} // namespace

SmoothedCurve smoothCurve(const std::vector<double>& T, const std::vector<double>& y,
                          int halfWindow)
{
    const int n = static_cast<int>(T.size());
    SmoothedCurve s;
    s.value.resize(T.size());
    s.slope.resize(T.size());
    s.curvature.resize(T.size());
    for (int i = 0; i < n; ++i) {
        int lo = std::max(0, i - halfWindow), hi = std::min(n - 1, i + halfWindow);
        // Keep a full window near the ends, so that the quadratic stays determined.
        if (hi - lo < 2 * halfWindow) {
            if (lo == 0)
                hi = std::min(n - 1, 2 * halfWindow);
            else
                lo = std::max(0, n - 1 - 2 * halfWindow);
        }
        // y ≈ c0 + c1·d + c2·d², d = T − Tᵢ, by the normal equations of the window.
        double m[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
        for (int k = lo; k <= hi; ++k) {
            const double d = T[static_cast<std::size_t>(k)] - T[static_cast<std::size_t>(i)];
            double p = 1;
            for (int e = 0; e < 5; ++e) {
                m[e] += p;
                if (e < 3)
                    r[e] += p * y[static_cast<std::size_t>(k)];
                p *= d;
            }
        }
        // Cramer's rule on [[m0 m1 m2][m1 m2 m3][m2 m3 m4]].
        const double det = m[0] * (m[2] * m[4] - m[3] * m[3]) - m[1] * (m[1] * m[4] - m[3] * m[2]) +
                           m[2] * (m[1] * m[3] - m[2] * m[2]);
        const auto solve = [&](int col) {
            double a[3][3] = {{m[0], m[1], m[2]}, {m[1], m[2], m[3]}, {m[2], m[3], m[4]}};
            for (int row = 0; row < 3; ++row)
                a[row][col] = r[row];
            return (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])) /
                   det;
        };
        const auto at = static_cast<std::size_t>(i);
        s.value[at] = solve(0);
        s.slope[at] = solve(1);
        s.curvature[at] = 2 * solve(2);
    }
    return s;
}

double relativeNoise(const std::vector<double>& y)
{
    if (y.size() < 5)
        return 0;
    double top = 0;
    for (double v : y)
        top = std::max(top, std::fabs(v));
    if (top == 0)
        return 0;
    // The median absolute second difference: a smooth curve's are tiny next to noise,
    // whose second differences have √6 times its standard deviation.
    std::vector<double> d;
    for (std::size_t i = 1; i + 1 < y.size(); ++i)
        d.push_back(std::fabs(y[i - 1] - 2 * y[i] + y[i + 1]));
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
    return d[d.size() / 2] / 0.6745 / std::sqrt(6.0) / top;
}

int smoothingHalfWindow(int n, double noise)
{
    // From 2 points on a clean curve to about 4% of the curve at 1% noise and beyond.
    const double share = noise < 1e-6 ? 0.004 : std::min(0.04, 0.004 + 4 * noise);
    return std::max(2, static_cast<int>(share * n + 0.5));
}

std::vector<PeakGuess> findPeaks(const std::vector<double>& T, const std::vector<double>& y,
                                 double kEv, double floor)
{
    const int n = static_cast<int>(T.size());
    std::vector<PeakGuess> guesses;
    if (n < 5)
        return guesses;
    const double noise = relativeNoise(y);
    const int halfWindow = smoothingHalfWindow(n, noise);
    const SmoothedCurve s = smoothCurve(T, y, halfWindow);
    double top = 0, deepest = 0;
    for (int i = 0; i < n; ++i) {
        top = std::max(top, s.value[static_cast<std::size_t>(i)]);
        deepest = std::min(deepest, s.curvature[static_cast<std::size_t>(i)]);
    }
    if (!(top > 0) || !(deepest < 0))
        return guesses;
    const auto c = [&](int i) { return s.curvature[static_cast<std::size_t>(i)]; };
    for (int i = 1; i + 1 < n; ++i) {
        if (!(c(i) < 0 && c(i) <= c(i - 1) && c(i) < c(i + 1)))
            continue;
        const auto at = static_cast<std::size_t>(i);
        // Nothing within five times the noise, nor below the floor, is a peak.
        if (s.value[at] < std::max(floor, 5 * noise) * top || c(i) > 1e-3 * deepest)
            continue;
        // The inflections: where the curvature turns positive, or stops falling away from
        // this minimum (a neighbour's minimum begins there).
        int left = i, right = i;
        while (left > 0 && c(left - 1) < 0 && c(left - 1) >= c(left))
            --left;
        while (right + 1 < n && c(right + 1) < 0 && c(right + 1) >= c(right))
            ++right;
        const double Tl = left > 0 ? T[static_cast<std::size_t>(left - 1)] : T.front();
        const double Tr = right + 1 < n ? T[static_cast<std::size_t>(right + 1)] : T.back();
        PeakGuess g;
        g.Tm = T[at];
        g.Im = s.value[at];
        // A maximum of the smoothed curve nearby is the better Tm.
        int best = i;
        for (int k = std::max(0, i - 3); k <= std::min(n - 1, i + 3); ++k)
            if (s.value[static_cast<std::size_t>(k)] > s.value[static_cast<std::size_t>(best)])
                best = k;
        if (best > 0 && best + 1 < n && s.slope[static_cast<std::size_t>(best - 1)] > 0 &&
            s.slope[static_cast<std::size_t>(best + 1)] < 0) {
            const double a = s.slope[static_cast<std::size_t>(best - 1)];
            const double b = s.slope[static_cast<std::size_t>(best + 1)];
            const double Ta = T[static_cast<std::size_t>(best - 1)];
            const double Tb = T[static_cast<std::size_t>(best + 1)];
            g.Tm = Ta + (Tb - Ta) * a / (a - b);
            g.Im = s.value[static_cast<std::size_t>(best)];
        } else {
            g.shoulder = true;
        }
        g.width = kInflectionToHalfWidth * (Tr - Tl);
        g.Et = chenEnergy(g.Tm, g.width, kEv);
        // A feature narrower than the smoothing window is the noise's.
        const double window = T[static_cast<std::size_t>(std::min(n - 1, i + halfWindow))] -
                              T[static_cast<std::size_t>(std::max(0, i - halfWindow))];
        if (!(g.Et > 0) || (noise > 0 && g.width < window))
            continue;
        guesses.push_back(g);
    }
    std::sort(guesses.begin(), guesses.end(),
              [](const PeakGuess& a, const PeakGuess& b) { return a.Im > b.Im; });
    return guesses;
}

} // namespace tsc::fit
