/*
 * Computes the curve as separate contributions, one per peak and one for the background, which
 * curveValues adds up. Each contribution has a path for values alone in plain doubles and one that
 * also fills a row-by-row Jacobian, by hand-written derivatives or by Jets. Both values and
 * derivatives are unweighted; the callers in the solver apply the data's weights. A contribution
 * overwrites its output, so one buffer can serve block after block.
 */
#include "CurveModel.h"

#include <algorithm>

#include <ceres/jet.h>

#include "FrequencyParameter.h"
#include "PeakDerivatives.h"
#include "PeakModel.h"
#include "PeakReadings.h"

namespace tsc::fit {

namespace {

using PeakJet = ceres::Jet<double, kPeakParameters>;
using BackgroundJet = ceres::Jet<double, 3>;

// One template for doubles and Jets, so that values and derivatives come from the same formula.
// Only channel means read data.start, which may otherwise be empty.
template <class S>
S backgroundReading(const CurveLayout& layout, const CurveData& data, const S* p,
                    std::size_t i)
{
    return layout.channel == ChannelMode::ChannelMean
               ? backgroundChannelMean(layout.background, p, layout.frame, data.start[i],
                                       data.T[i])
               : backgroundValue(layout.background, p, layout.frame, data.T[i]);
}

} // namespace

void peakContribution(const CurveLayout& layout, const CurveData& data, int peak,
                      const double* theta, double* values, double* jacobian)
{
    const PeakModel model = layout.models[static_cast<std::size_t>(peak)];
    const bool byFrequency = !layout.logFrequency.empty() &&
                             layout.logFrequency[static_cast<std::size_t>(peak)];
    // Models without hand-written derivatives may differ here in the last bits from the Jet path
    // below, so code that swaps one result for the other must check for that first.
    if (!jacobian) {
        const double E = byFrequency ? energyOfLogFrequency(theta[kTm], theta[kEt], layout.kEv)
                                     : theta[kEt];
        const PeakCurve<double> curve(model, theta[kTm], theta[kIm], E, theta[kOrder],
                                      layout.T0, layout.kEv);
        peakReadings(curve, data, layout.channel, [&](std::size_t i, double v) { values[i] = v; });
        return;
    }
    if (derivedByHand(model)) {
        peakWithDerivatives(layout, data, peak, theta, values, jacobian);
        return;
    }
    // Each Jet is seeded in the slot of its own parameter index, which makes slot k the derivative
    // by theta[k] and fixes the Jacobian's column order.
    const PeakJet Tm(theta[kTm], kTm), third(theta[kEt], kEt);
    // With L in the third place, E depends on both Tm and L. The Jet carries this through: slot
    // kTm then includes the change of E with Tm at fixed L, and slot kEt is the derivative by L.
    const PeakJet E = byFrequency ? energyOfLogFrequency(Tm, third, layout.kEv) : third;
    const PeakCurve<PeakJet> curve(model, Tm, PeakJet(theta[kIm], kIm), E,
                                   PeakJet(theta[kOrder], kOrder), layout.T0, layout.kEv);
    peakReadings(curve, data, layout.channel, [&](std::size_t i, const PeakJet& v) {
        values[i] = v.a;
        // Reading 2's derivative by the order, for example, lands at 4·2 + 3 = 11.
        for (int k = 0; k < kPeakParameters; ++k)
            jacobian[kPeakParameters * i + static_cast<std::size_t>(k)] = v.v[k];
    });
}

void backgroundContribution(const CurveLayout& layout, const CurveData& data,
                            const double* theta, double* values, double* jacobian)
{
    const int m = backgroundParameterCount(layout.background);
    const std::size_t n = data.size();
    if (!jacobian) {
        for (std::size_t i = 0; i < n; ++i)
            values[i] = backgroundReading(layout, data, theta, i);
        return;
    }
    // The Jets have three slots whatever the background kind; only the first m are seeded and
    // copied out.
    BackgroundJet p[3];
    for (int k = 0; k < m; ++k)
        p[k] = BackgroundJet(theta[k], k);
    for (std::size_t i = 0; i < n; ++i) {
        const BackgroundJet v = backgroundReading(layout, data, p, i);
        values[i] = v.a;
        // Rows are m wide, not three: with m = 2, reading 5's second derivative goes to 2·5 + 1 =
        // 11.
        for (int k = 0; k < m; ++k)
            jacobian[static_cast<std::size_t>(m) * i + static_cast<std::size_t>(k)] = v.v[k];
    }
}

// The parameters must be in the layout's own form, with L in E's place for a peak marked in
// logFrequency.
std::vector<double> curveValues(const CurveLayout& layout, const CurveData& data,
                                const std::vector<double>& parameters)
{
    const std::size_t n = data.size();
    std::vector<double> sum(n, 0.0), part(n);
    for (int p = 0; p < layout.peakCount(); ++p) {
        peakContribution(layout, data, p, &parameters[static_cast<std::size_t>(kPeakParameters * p)],
                         part.data(), nullptr);
        for (std::size_t i = 0; i < n; ++i)
            sum[i] += part[i];
    }
    // Without a background its offset equals the parameter count, so indexing there would run past
    // the end of the vector.
    if (layout.background != BackgroundKind::None) {
        backgroundContribution(layout, data,
                               &parameters[static_cast<std::size_t>(layout.backgroundOffset())],
                               part.data(), nullptr);
        for (std::size_t i = 0; i < n; ++i)
            sum[i] += part[i];
    }
    return sum;
}

} // namespace tsc::fit
