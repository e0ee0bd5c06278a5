/*
 * Extends a fit by one peak and falls back to the old curve when that does not help. The new
 * peak's guess joins those of the existing peaks, configuredLike() restores the fitted state of
 * each peak it recognises, and the result is solved and compared with the old fit on the same
 * points.
 */
#include "OnePeakMore.h"

#include <cmath>

#include "FirstOrderLimit.h"
#include "ParameterBounds.h"
#include "PeakPruning.h"
#include "Refinement.h"
#include "Starts.h"

namespace tsc::fit {

Configuration configuredLike(const Prepared& p, const std::vector<PeakGuess>& g, const Trial& t,
                             std::vector<int>& from)
{
    Configuration c = configuredFrom(p, g, t);
    from.assign(c.models.size(), -1);
    std::vector<char> used(t.config.models.size(), 0);
    for (std::size_t k = 0; k < c.models.size(); ++k)
        for (std::size_t q = 0; q < t.config.models.size(); ++q)
            if (!used[q] &&
                c.box.values[kPeakParameters * k + kTm] == t.config.box.values[kPeakParameters * q + kTm]) {
                // Each of t's peaks can be claimed once, so a second peak at an identical Tm keeps
                // −1 and counts as new.
                used[q] = 1;
                from[k] = static_cast<int>(q);
                setModel(c, k, t.config.models[q]);
                for (int r = 0; r < kPeakParameters; ++r)
                    c.box.values[kPeakParameters * k + static_cast<std::size_t>(r)] =
                        t.config.box.values[kPeakParameters * q + static_cast<std::size_t>(r)];
                c.box.fixed[kPeakParameters * k + kEt] = t.config.box.fixed[kPeakParameters * q + kEt];
                break;
            }
    return c;
}

Configuration configuredLike(const Prepared& p, const std::vector<PeakGuess>& g, const Trial& t)
{
    std::vector<int> from;
    return configuredLike(p, g, t, from);
}

Trial onePeakMore(const Prepared& p, const Trial& t, const CurveData& points)
{
    std::vector<PeakGuess> g = guessesOf(p, t.config);
    PeakGuess extra;
    const bool shown = residualGuess(p, t, extra);
    // The place is arbitrary: this peak is never solved and ends at zero height below.
    if (!shown) {
        extra.Tm = 0.5 * (p.Tlo + p.Thi);
        extra.Et = 1;
    }
    g.push_back(extra);
    std::vector<int> from;
    Configuration c = configuredLike(p, g, t, from);
    if (shown) {
        const int iterations = p.input->maxIterations;
        Trial more = withFirstOrderLimits(p, solve(p, c, points, iterations), points, iterations);
        // t's squares are summed afresh here so that both sides cover the same points. Both
        // measures must be no worse, and a NaN in either fails the test.
        if (more.squares <= weightedSquares(layoutOf(p, t.config), points, t.config.box.values) &&
            fomOn(p, more, points) <= fomOn(p, t, points))
            return more;
    }
    // Peaks without a counterpart in t are the added ones; at zero height they leave t's curve as
    // it was.
    for (std::size_t k = 0; k < c.models.size(); ++k)
        if (from[k] < 0)
            c.box.values[kPeakParameters * k + kIm] = 0;
    Trial none;
    none.config = std::move(c);
    none.summary = t.summary;
    none.squares = weightedSquares(layoutOf(p, none.config), points, none.config.box.values);
    return none;
}

double fomOn(const Prepared& p, const Trial& t, const CurveData& points)
{
    const std::vector<double> yhat = curveValues(layoutOf(p, t.config), points, t.config.box.values);
    double diff = 0, sum = 0;
    for (std::size_t i = 0; i < yhat.size(); ++i) {
        diff += std::fabs(points.y[i] - yhat[i]);
        sum += yhat[i];
    }
    // Differences summing to 5 over a fitted sum of 200 give 2.5 %. A sum that is not positive
    // allows no percentage and ranks behind any finite one.
    return sum > 0 ? 100 * diff / sum : kInf;
}

} // namespace tsc::fit
