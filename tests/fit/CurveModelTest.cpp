// The curve's values with derivatives against those without, bit for bit: the solver takes
// the cost of a step from the evaluation with derivatives at the same point (CurveSolver),
// so the two must be one curve. The peaks derived by hand are compared in
// PeakDerivativesTest; here the backgrounds, at readings and over channels.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/CurveModel.h"

namespace tsc::fit {
namespace {

struct BackgroundCase {
    BackgroundKind kind;
    std::vector<double> p;
    bool channels;
};

// An exponential background's channel mean divides a Jet by the channel's width, which a
// Jet does through the reciprocal: its values differ in the last bit, and the solver does
// not take one for the other there.
const BackgroundCase kCases[] = {
    {BackgroundKind::Constant, {1.5}, false},
    {BackgroundKind::Constant, {1.5}, true},
    {BackgroundKind::Linear, {0.3, 0.7}, false},
    {BackgroundKind::Linear, {0.3, -0.7}, true},
    {BackgroundKind::Exponential, {0.1, 0.02, 35}, false},
    {BackgroundKind::Exponential, {-0.1, 3.0, -80}, false},
};

TEST(CurveModel, BackgroundValuesAreTheSameWithDerivatives)
{
    for (const BackgroundCase& c : kCases) {
        CurveLayout layout;
        layout.background = c.kind;
        layout.frame = {450, 300};
        layout.channel = c.channels ? ChannelMode::ChannelMean : ChannelMode::Point;
        CurveData data;
        for (double T = 300; T < 600; T += 1.3) {
            if (c.channels)
                data.start.push_back(data.T.empty() ? T - 1.3 : data.T.back());
            data.T.push_back(T);
        }
        const std::size_t n = data.size();
        std::vector<double> plain(n), values(n), jacobian(n * c.p.size());
        backgroundContribution(layout, data, c.p.data(), plain.data(), nullptr);
        backgroundContribution(layout, data, c.p.data(), values.data(), jacobian.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(values[i], plain[i]) << static_cast<int>(c.kind) << (c.channels ? " channels" : " points")
                                           << " at " << i;
    }
}

} // namespace
} // namespace tsc::fit
