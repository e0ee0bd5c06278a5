// The hand-formed derivatives of first, second and general order against ceres::Jet on
// PeakCurve, the code they replace, over a table of peaks, at readings and over channels,
// by E and by L; their values against the double path bit for bit (the solver evaluates
// the curve both ways and compares the costs). A whole curve's readings, whose tails past
// the spent point are skipped, against each reading evaluated alone.

#include <cmath>
#include <string>
#include <vector>

#include <ceres/jet.h>
#include <gtest/gtest.h>

#include "fit/CurveModel.h"
#include "fit/FrequencyParameter.h"
#include "fit/PeakDerivatives.h"
#include "fit/PeakModel.h"
#include "fit/PeakReadings.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;
using PeakJet = ceres::Jet<double, kPeakParameters>;

struct DerivativeCase {
    PeakModel model;
    double Tm, Im, E, order, T0;
};

const DerivativeCase kCases[] = {
    {PeakModel::FirstOrder, 400, 2.5, 1.2, 0, 300},
    {PeakModel::FirstOrder, 150, 0.7, 0.3, 0, 100},
    {PeakModel::FirstOrder, 650, 1e4, 2.0, 0, 600},  // T0 close below Tm
    {PeakModel::FirstOrder, 50, 1.0, 3.2, 0, 40},    // Et/kTm 742: the tail runs past its end
    {PeakModel::FirstOrder, 400, 0.0, 1.2, 0, 300},  // no height
    {PeakModel::FirstOrder, 600, 1.0, 2.0, 0, 10},   // T0 far below: 0 on the rise too
    {PeakModel::SecondOrder, 380, 1.0, 1.0, 0, 250},
    {PeakModel::GeneralOrder, 350, 1.0, 1.0, 1.05, 250},
    {PeakModel::GeneralOrder, 380, 3.0, 1.2, 1.7, 300},
    {PeakModel::GeneralOrder, 300, 0.2, 0.7, 2.5, 150},
    {PeakModel::GeneralOrder, 50, 1.0, 3.2, 1.4, 40},
    {PeakModel::GeneralOrder, 600, 1.0, 2.0, 1.3, 10},
};

std::string describe(const DerivativeCase& c, bool channels, bool byFrequency)
{
    return modelName(c.model) + " Tm " + std::to_string(c.Tm) + " E " + std::to_string(c.E) +
           " order " + std::to_string(c.order) + (channels ? ", channels" : ", points") +
           (byFrequency ? ", by L" : ", by E");
}

// Readings from below T0 to far past the peak; as channels, each from the reading before,
// but for one gap, and the first straddling T0.
CurveData readingsFor(const DerivativeCase& c, bool channels)
{
    CurveData data;
    const double step = c.Tm / 200;
    for (double T = c.T0 - 3 * step; T < 2.5 * c.Tm; T += step) {
        if (channels)
            data.start.push_back(data.T.empty() ? T - 1.5 * step
                                 : data.T.size() == 120 ? T - 0.5 * step
                                                        : data.T.back());
        data.T.push_back(T);
    }
    data.y.assign(data.T.size(), 0.0);
    data.w.assign(data.T.size(), 1.0);
    return data;
}

CurveLayout layoutFor(const DerivativeCase& c, bool channels, bool byFrequency)
{
    CurveLayout layout;
    layout.models = {c.model};
    layout.channel = channels ? ChannelMode::ChannelMean : ChannelMode::Point;
    layout.T0 = c.T0;
    layout.kEv = kEvTool;
    if (byFrequency)
        layout.logFrequency = {1};
    return layout;
}

TEST(PeakDerivatives, MatchJetsOnTheSameModel)
{
    for (const DerivativeCase& c : kCases)
        for (bool channels : {false, true})
            for (bool byFrequency : {false, true}) {
                ASSERT_TRUE(derivedByHand(c.model));
                const CurveLayout layout = layoutFor(c, channels, byFrequency);
                const CurveData data = readingsFor(c, channels);
                const double third = byFrequency ? logFrequencyOf(c.Tm, c.E, kEvTool) : c.E;
                const double theta[kPeakParameters] = {c.Tm, c.Im, third, c.order};
                const std::size_t n = data.size();
                std::vector<double> values(n), jacobian(kPeakParameters * n), plain(n);
                peakWithDerivatives(layout, data, 0, theta, values.data(), jacobian.data());
                peakContribution(layout, data, 0, theta, plain.data(), nullptr);

                const PeakJet Tm(c.Tm, kTm), L(third, kEt);
                const PeakJet E = byFrequency ? energyOfLogFrequency(Tm, L, kEvTool) : L;
                const PeakCurve<PeakJet> curve(c.model, Tm, PeakJet(c.Im, kIm), E,
                                               PeakJet(c.order, kOrder), c.T0, kEvTool);
                std::vector<PeakJet> jets(n);
                peakReadings(curve, data, layout.channel,
                             [&](std::size_t i, const PeakJet& v) { jets[i] = v; });
                // Each derivative within 1e-12 of its column's largest: the two differ in
                // the order of roundings, which cancellation near a column's zero magnifies.
                double scale[kPeakParameters] = {0, 0, 0, 0}, top = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    top = std::fmax(top, jets[i].a);
                    for (int k = 0; k < kPeakParameters; ++k)
                        scale[k] = std::fmax(scale[k], std::fabs(jets[i].v[k]));
                }
                int nonzero = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    ASSERT_EQ(values[i], plain[i]) << describe(c, channels, byFrequency) << " at " << i;
                    // Jet divides through the reciprocal: its values differ in the last bits,
                    // which the exponent magnifies in the tails.
                    ASSERT_NEAR(values[i], jets[i].a, 1e-13 * top)
                        << describe(c, channels, byFrequency) << " at " << i;
                    nonzero += values[i] != 0;
                    for (int k = 0; k < kPeakParameters; ++k)
                        ASSERT_NEAR(jacobian[kPeakParameters * i + static_cast<std::size_t>(k)],
                                    jets[i].v[k], 1e-12 * scale[k])
                            << describe(c, channels, byFrequency) << " at " << i << ", θ" << k;
                }
                // The table reaches the peak's rise, top and tail, not only its zeros.
                if (c.Im > 0) {
                    EXPECT_GT(nonzero, 30) << describe(c, channels, byFrequency);
                }
            }
}

// readingsFor's, but as a jittering thermometer gives them: every fifth reading 2.5 steps
// below the one before it, every seventh the one before it again.
CurveData jitteredReadingsFor(const DerivativeCase& c)
{
    CurveData data = readingsFor(c, false);
    const double step = c.Tm / 200;
    for (std::size_t i = 1; i < data.size(); ++i) {
        if (i % 5 == 0)
            data.T[i] = data.T[i - 1] - 2.5 * step;
        else if (i % 7 == 0)
            data.T[i] = data.T[i - 1];
    }
    return data;
}

// Reading i of `data` alone, start and all.
CurveData readingOf(const CurveData& data, std::size_t i)
{
    CurveData one;
    one.T = {data.T[i]};
    if (!data.start.empty())
        one.start = {data.start[i]};
    one.y = {0};
    one.w = {1};
    return one;
}

TEST(PeakDerivatives, CurvesPastTheSpentTailGiveEachReadingsOwnValue)
{
    for (const DerivativeCase& c : kCases)
        for (bool channels : {false, true}) {
            const CurveLayout layout = layoutFor(c, channels, false);
            const CurveData data = channels ? readingsFor(c, true) : jitteredReadingsFor(c);
            const double theta[kPeakParameters] = {c.Tm, c.Im, c.E, c.order};
            const std::size_t n = data.size();
            std::vector<double> values(n), jacobian(kPeakParameters * n), plain(n);
            peakWithDerivatives(layout, data, 0, theta, values.data(), jacobian.data());
            peakContribution(layout, data, 0, theta, plain.data(), nullptr);
            for (std::size_t i = 0; i < n; ++i) {
                const CurveData one = readingOf(data, i);
                double value, row[kPeakParameters], alone;
                peakWithDerivatives(layout, one, 0, theta, &value, row);
                peakContribution(layout, one, 0, theta, &alone, nullptr);
                const std::string where = describe(c, channels, false) + " at " + std::to_string(i);
                ASSERT_EQ(plain[i], alone) << where;
                ASSERT_EQ(values[i], value) << where;
                for (int k = 0; k < kPeakParameters; ++k)
                    ASSERT_EQ(jacobian[kPeakParameters * i + static_cast<std::size_t>(k)], row[k])
                        << where << ", θ" << k;
            }
        }
}

// The skip starts where the tail is spent and holds for every temperature above it only.
TEST(PeakDerivatives, SpentTailStartsWhereTheCurrentHasFallenToNothing)
{
    const PeakCurve<double> peak(PeakModel::FirstOrder, 400, 1, 1.0, 0, 300, kEvTool);
    double spentFrom = kNeverSpent;
    EXPECT_GT(peak.value(500, spentFrom), 0);
    EXPECT_EQ(spentFrom, kNeverSpent);
    EXPECT_EQ(peak.value(520, spentFrom), 0);
    EXPECT_EQ(spentFrom, 520);
    EXPECT_EQ(peak.value(500, spentFrom), peak.value(500));
    EXPECT_EQ(spentFrom, 520);
    // Below Tm a current of 0 says nothing of the temperatures above it.
    double below = kNeverSpent;
    const PeakCurve<double> late(PeakModel::FirstOrder, 600, 1, 2.0, 0, 10, kEvTool);
    EXPECT_EQ(late.value(20, below), 0);
    EXPECT_EQ(below, kNeverSpent);
}

TEST(PeakDerivatives, ServeTheModelsWithClosedForms)
{
    EXPECT_TRUE(derivedByHand(PeakModel::FirstOrder));
    EXPECT_TRUE(derivedByHand(PeakModel::SecondOrder));
    EXPECT_TRUE(derivedByHand(PeakModel::GeneralOrder));
    EXPECT_FALSE(derivedByHand(PeakModel::MixedOrder));
    EXPECT_FALSE(derivedByHand(PeakModel::Otor));
}

} // namespace
} // namespace tsc::fit
