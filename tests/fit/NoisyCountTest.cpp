// The peak count chosen on noisy curves: synthetic curves of 1 to 5 overlapping peaks,
// first and general order, with and without a background, with noise proportional to the
// signal or of a fixed size, each from a fixed seed. The criterion must choose the count
// the curve was made with, and no energy may end on a bound.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;

struct NoisyCase {
    int peaks;
    PeakModel model;
    bool background;
    double noise;   // a share of the signal (relative) or of the maximum (absolute)
    bool relative;
    Weighting weighting;
    unsigned seed;
};

std::string nameOf(const NoisyCase& c)
{
    return std::to_string(c.peaks) + " " + modelName(c.model) + (c.background ? " on a background" : "") +
           ", noise " + std::to_string(c.noise * 100).substr(0, 3) + "% " +
           (c.relative ? "of the signal" : "of the maximum") + ", seed " + std::to_string(c.seed);
}

// Peaks spread over 320…560 K of a 280…580 K curve (1.2 K steps), as the fit's benchmark
// makes them, plus the noise.
FitInput noisyCurve(const NoisyCase& c)
{
    FitInput in;
    const double T0 = 280;
    for (int i = 0; i <= 250; ++i)
        in.T.push_back(T0 + 1.2 * i);
    in.I.assign(in.T.size(), 0.0);
    for (int k = 0; k < c.peaks; ++k) {
        const double Tm = 320 + (k + 0.5) * 240.0 / c.peaks;
        const double Im = 0.3 + 0.7 * std::fabs(std::sin(1.0 + 2.0 * k));
        const double Et = 0.9 + 0.12 * k;
        const PeakCurve<double> peak(c.model, Tm, Im, Et, 1.5, T0, kEvTool);
        for (std::size_t i = 0; i < in.T.size(); ++i)
            in.I[i] += peak.value(in.T[i]);
    }
    if (c.background) {
        for (std::size_t i = 0; i < in.T.size(); ++i)
            in.I[i] += 0.02 + 5e-5 * (in.T[i] - T0);
        in.background.kind = BackgroundKind::Linear;
    }
    double top = 0;
    for (double v : in.I)
        top = std::max(top, v);
    std::mt19937_64 random(c.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (double& v : in.I)
        v += c.noise * (c.relative ? v : top) * gauss(random);
    in.T0 = T0;
    in.model = c.model;
    in.weighting = c.weighting;
    return in;
}

const PeakModel kFirst = PeakModel::FirstOrder, kGeneral = PeakModel::GeneralOrder;
const Weighting kNone = Weighting::Unweighted, kRelative = Weighting::Relative;

const NoisyCase kCases[] = {
    {1, kFirst, false, 0.01, true, kNone, 3},
    {1, kFirst, false, 0.02, true, kNone, 4},
    {1, kFirst, false, 0.01, false, kNone, 5},
    {1, kFirst, true, 0.01, true, kNone, 6},
    {1, kGeneral, false, 0.01, true, kNone, 7},
    {1, kFirst, false, 0.01, true, kRelative, 8},
    {2, kFirst, false, 0.005, true, kNone, 9},
    {2, kFirst, false, 0.02, false, kNone, 10},
    {2, kGeneral, true, 0.01, false, kNone, 11},
    {3, kFirst, false, 0.01, true, kNone, 12},
    {3, kFirst, true, 0.005, false, kNone, 13},
    {3, kGeneral, false, 0.01, false, kNone, 14},
    {5, kFirst, false, 0.02, true, kNone, 15},
    {5, kFirst, false, 0.005, false, kNone, 16},
    {5, kFirst, true, 0.01, true, kNone, 17},
    {5, kGeneral, false, 0.005, false, kNone, 18},
};

TEST(NoisyCount, TheTrueCountAndNoEnergyOnABound)
{
    for (const NoisyCase& c : kCases) {
        const FitResult r = fitCurve(noisyCurve(c));
        EXPECT_TRUE(r.peakCountChosen) << nameOf(c);
        EXPECT_EQ(r.peaks.size(), static_cast<std::size_t>(c.peaks)) << nameOf(c);
        for (const FitWarning& w : r.warnings)
            EXPECT_FALSE(w.kind == WarningKind::OnBound && w.parameter == "Et") << nameOf(c) << ": " << w.text;
    }
}

} // namespace
} // namespace tsc::fit
