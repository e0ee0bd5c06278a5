#include "FirstOrderLimit.h"

#include <cmath>

#include "ParameterBounds.h"
#include "Refinement.h"

namespace tsc::fit {

namespace {

// Within this share of the order's range of a bound, the order is on it (as the report's
// warnings judge a value on a bound).
constexpr double kBoundShare = 1e-4;

// The order model's first-order end of its range: general order's and mixed order's lower
// bound, OTOR's lower bound below 1; NaN for a model without one.
double firstOrderEnd(PeakModel model, double value)
{
    double lower, upper, start;
    switch (model) {
    case PeakModel::GeneralOrder:
    case PeakModel::MixedOrder:
        orderBounds(model, 0, lower, upper, start);
        return lower;
    case PeakModel::Otor:
        orderBounds(model, value, lower, upper, start);
        return upper < 1 ? lower : std::nan("");
    default:
        return std::nan("");
    }
}

bool freeOrder(const Configuration& c, std::size_t peak)
{
    return hasFirstOrderEnd(c.models[peak]) && !c.box.fixed[kPeakParameters * peak + kOrder];
}

bool near(const ParameterBox& box, std::size_t j, double bound)
{
    return std::fabs(box.values[j] - bound) <= kBoundShare * (box.upper[j] - box.lower[j]);
}

} // namespace

bool atFirstOrderLimit(const Configuration& c, std::size_t peak)
{
    if (!freeOrder(c, peak))
        return false;
    const std::size_t j = kPeakParameters * peak + kOrder;
    const double end = firstOrderEnd(c.models[peak], c.box.values[j]);
    // Only the model's own end: a lower bound the user set is not the first-order limit.
    return c.box.lower[j] == end && near(c.box, j, end);
}

bool orderOnOtherBound(const Configuration& c, std::size_t peak)
{
    if (!freeOrder(c, peak) || atFirstOrderLimit(c, peak))
        return false;
    const std::size_t j = kPeakParameters * peak + kOrder;
    return near(c.box, j, c.box.lower[j]) || near(c.box, j, c.box.upper[j]);
}

bool hasFirstOrderEnd(PeakModel model)
{
    return model == PeakModel::GeneralOrder || model == PeakModel::MixedOrder || model == PeakModel::Otor;
}

double offFirstOrderEnd(double lower, double upper)
{
    constexpr double kStartShare = 0.05;
    return lower + kStartShare * (upper - lower);
}

Trial withOrdersFreed(const Prepared& p, Trial t, PeakModel model, const CurveData& data, int iterations)
{
    for (std::size_t k = 0; k < t.config.models.size(); ++k)
        if (t.config.models[k] == PeakModel::FirstOrder) {
            setModel(t.config, k, model);
            const std::size_t j = kPeakParameters * k + kOrder;
            ParameterBox& box = t.config.box;
            box.values[j] = offFirstOrderEnd(box.lower[j], box.upper[j]);
        }
    return solve(p, std::move(t.config), data, iterations);
}

Trial withFirstOrderLimits(const Prepared& p, Trial t, const CurveData& data, int iterations)
{
    bool changed = false;
    for (std::size_t k = 0; k < t.config.models.size(); ++k)
        if (atFirstOrderLimit(t.config, k)) {
            setModel(t.config, k, PeakModel::FirstOrder);
            changed = true;
        }
    return changed ? solve(p, std::move(t.config), data, iterations) : t;
}

} // namespace tsc::fit
