/*
 * Judges trial solutions of a series on all its curves together and picks the number of peaks.
 * seriesImplausibility gives the reason to refuse a solution, seriesCriterion and seriesFom
 * measure its misfit, and chooseSeriesCount compares trials that carry those three results. The
 * functions that take a solution read one flat vector: a block of kSharedParameters for each peak,
 * then each curve's heights from its own offset. Nothing is kept between calls.
 */
#include "SeriesCountChoice.h"

#include <algorithm>
#include <cmath>

#include "CountChoice.h"
#include "FitPipeline.h"
#include "Refinement.h"
#include "SeriesPeak.h"

namespace tsc::fit {

namespace {

// A value within this share of its bounds' span of one of them is on it, as one curve's
// plausibility reads its bounds.
constexpr double kBoundShare = 1e-4;

// A fixed parameter, or one without two finite bounds, is never on a bound. With bounds 1 and 3
// the tolerance is 2e-4, so 1.0001 counts as on the lower one; a value beyond a bound counts too,
// its difference being negative.
bool onBound(const ParameterBox& box, std::size_t j)
{
    const double lo = box.lower[j], hi = box.upper[j], v = box.values[j];
    if (box.fixed[j] || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    const double tol = kBoundShare * (hi - lo);
    return v - lo <= tol || hi - v <= tol;
}

std::string curveNumber(std::size_t k)
{
    return "curve " + std::to_string(k + 1);
}

} // namespace

double seriesCriterion(const CoarseSeries& coarse, const ParameterBox& box, Criterion criterion)
{
    double sum = 0, n = 0;
    for (std::size_t k = 0; k < coarse.curves.size(); ++k) {
        const SeriesCurve& c = coarse.curves[k];
        const std::vector<double> yhat = seriesValues(c, box.values);
        for (std::size_t i = 0; i < yhat.size(); ++i) {
            // In units of the noise, residuals from curves of different scale can go into one sum;
            // the noise must be above zero.
            const double r = (c.data.y[i] - yhat[i]) / coarse.noise[k][i];
            sum += r * r;
        }
        n += static_cast<double>(yhat.size());
    }
    return informationCriterion(sum, n, box.freeCount(), criterion);
}

double seriesFom(const std::vector<SeriesCurve>& curves, const std::vector<double>& values)
{
    double diff = 0, sum = 0;
    for (const SeriesCurve& c : curves) {
        const std::vector<double> yhat = seriesValues(c, values);
        for (std::size_t i = 0; i < yhat.size(); ++i) {
            // yScale brings both sums back to the curve's own units, so a curve with a larger
            // signal weighs more.
            diff += std::fabs(c.data.y[i] - yhat[i]) * c.yScale;
            sum += yhat[i] * c.yScale;
        }
    }
    // A model that sums to zero, less or NaN gets an infinite FOM, so it can't pass for a good
    // fit.
    return sum > 0 ? 100 * diff / sum : kInf;
}

namespace {

double maximumAt(const SeriesCurve& c, const ParameterBox& box, int peak)
{
    const double* v = &box.values[static_cast<std::size_t>(kSharedParameters * peak)];
    // Taking off the curve's logRate is what lets one shared peak have a different maximum on each
    // curve.
    return maximumTemperature(c.layout.models[static_cast<std::size_t>(peak)], v[kSharedE], v[kSharedLogNu] - c.logRate,
                              v[kSharedOrder], c.layout.T0, c.layout.kEv);
}

} // namespace

std::vector<char> chargedCurves(const CoarseSeries& coarse, const ParameterBox& box, int peak)
{
    std::vector<char> charged(coarse.curves.size(), 0);
    for (std::size_t k = 0; k < coarse.curves.size(); ++k) {
        const SeriesCurve& c = coarse.curves[k];
        const std::vector<double>& T = c.data.T;
        // The reading nearest above Tm; the last one for a Tm beyond the readings.
        const auto at = std::lower_bound(T.begin(), T.end(), maximumAt(c, box, peak)) - T.begin();
        // A Tm above the last reading gives at = T.size(), which is brought back to the last
        // index. T must be rising and not empty.
        const auto i = static_cast<std::size_t>(std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(T.size()) - 1));
        charged[k] = box.values[static_cast<std::size_t>(c.offset + peak)] >= kNoiseHeights * coarse.noise[k][i];
    }
    return charged;
}

SeriesWarning seriesImplausibility(const CoarseSeries& coarse, const ParameterBox& box, int peakCount)
{
    for (int p = 0; p < peakCount; ++p) {
        const std::size_t j = static_cast<std::size_t>(kSharedParameters * p);
        const std::string label = peakLabel(p);
        if (onBound(box, j + kSharedE))
            return {-1, label + "'s Et is on a bound"};
        if (onBound(box, j + kSharedLogNu))
            return {-1, label + "'s ν is on a bound of its window"};
        const std::vector<char> charged = chargedCurves(coarse, box, p);
        if (std::find(charged.begin(), charged.end(), 1) == charged.end())
            return {-1, label + " is lower than three times the noise on every curve"};
        for (std::size_t k = 0; k < coarse.curves.size(); ++k) {
            const double Tm = maximumAt(coarse.curves[k], box, p);
            const std::vector<double>& T = coarse.curves[k].data.T;
            // The negated test also refuses a NaN Tm.
            if (charged[k] && !(Tm >= T.front() && Tm <= T.back()))
                return {static_cast<int>(k), curveNumber(k) + ": " + label + "'s Tm, " + number(Tm) +
                                                 " K, is outside its readings, where it has charge"};
        }
    }
    return {};
}

// Each trial is compared with the best so far, not with its neighbour: with falling criteria and
// FOMs 9, 8.5 and 7.9, the second misses 8.1 and is passed over, the third meets it, and the
// result is index 2.
int chooseSeriesCount(const std::vector<SeriesCountTrial>& trials)
{
    int best = -1;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const SeriesCountTrial& t = trials[i];
        if (!t.refusal.empty() || !std::isfinite(t.criterion))
            continue;
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const SeriesCountTrial& b = trials[static_cast<std::size_t>(best)];
        if (t.criterion < b.criterion && materiallyBetter(t.fom, b.fom))
            best = static_cast<int>(i);
    }
    return best;
}

} // namespace tsc::fit
