// The result's covariance by name, and the options it keeps: what a report reads from the
// result alone.

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;

// A general-order peak (Tm 340 K, 0.9 eV, b 1.5) and a first-order one (375 K, 1.2 eV)
// on a linear background, 1 % Gaussian noise from a fixed seed; the second peak's energy
// fixed at its true value.
FitInput generalAndFirstOnALine()
{
    FitInput in;
    const PeakCurve<double> a(PeakModel::GeneralOrder, 340, 0.6, 0.9, 1.5, 300, kEvTool);
    const PeakCurve<double> b(PeakModel::FirstOrder, 375, 1.0, 1.2, 0, 300, kEvTool);
    std::mt19937_64 random(11);
    std::normal_distribution<double> gauss(0.0, 0.01);
    for (double T = 301; T <= 450; T += 1) {
        in.T.push_back(T);
        in.I.push_back(a.value(T) + b.value(T) + 0.05 + 2e-4 * (T - 300) + gauss(random));
    }
    in.T0 = 300;
    in.peakCount = 2;
    in.peaks.resize(2);
    in.peaks[0].model = PeakModel::GeneralOrder;
    in.peaks[0].Tm.start = 340;
    in.peaks[1].Tm.start = 375;
    in.peaks[1].Et.start = 1.2;
    in.peaks[1].Et.fixed = true;
    in.background.kind = BackgroundKind::Linear;
    in.weighting = Weighting::Poisson;
    in.areaCm2 = 0.5;
    return in;
}

TEST(NamedCovariance, NamesEveryReportedParameterWithItsVariance)
{
    const FitInput in = generalAndFirstOnALine();
    const FitResult r = fitCurve(in);
    ASSERT_EQ(r.peaks.size(), 2u);
    ASSERT_EQ(r.peaks[0].model, PeakModel::GeneralOrder);
    const NamedCovariance& cov = r.covariance;
    EXPECT_EQ(cov.names, (std::vector<std::string>{"peak 1 Tm", "peak 1 Im", "peak 1 Et", "peak 1 order",
                                                   "peak 2 Tm", "peak 2 Im", "peak 2 Et", "background A",
                                                   "background B"}));
    ASSERT_EQ(cov.values.size(), cov.names.size() * cov.names.size());
    const std::pair<const char*, Estimate> reported[] = {
        {"peak 1 Tm", r.peaks[0].Tm}, {"peak 1 Im", r.peaks[0].Im},     {"peak 1 Et", r.peaks[0].Et},
        {"peak 1 order", r.peaks[0].order}, {"peak 2 Tm", r.peaks[1].Tm}, {"peak 2 Im", r.peaks[1].Im},
        {"background A", r.background.A},   {"background B", r.background.B},
    };
    for (const auto& [name, e] : reported) {
        ASSERT_GT(e.error, 0) << name;
        EXPECT_NEAR(std::sqrt(cov.variance(name)), e.error, 1e-12 * e.error) << name;
        EXPECT_NEAR(cov.correlation(name, name), 1, 1e-12) << name;
    }
    // The fixed energy: no variance, no correlation.
    EXPECT_EQ(cov.variance("peak 2 Et"), 0);
    EXPECT_TRUE(std::isnan(cov.correlation("peak 2 Et", "peak 2 Tm")));
    for (const std::string& a : cov.names)
        for (const std::string& b : cov.names) {
            EXPECT_EQ(cov.covariance(a, b), cov.covariance(b, a)) << a << " / " << b;
            if (a != "peak 2 Et" && b != "peak 2 Et") {
                EXPECT_LE(std::fabs(cov.correlation(a, b)), 1 + 1e-12) << a << " / " << b;
            }
        }
    // Tm and Im of one peak move together, by the shape of the peak.
    EXPECT_NE(cov.correlation("peak 1 Tm", "peak 1 Et"), 0);
}

TEST(NamedCovariance, AParameterNotThereIsNaN)
{
    NamedCovariance cov;
    cov.names = {"peak 1 Tm", "peak 1 Et"};
    cov.values = {4, -3, -3, 9};
    EXPECT_EQ(cov.indexOf("peak 1 Et"), 1u);
    EXPECT_EQ(cov.indexOf("peak 1 et"), std::nullopt);
    EXPECT_EQ(cov.covariance("peak 1 Tm", "peak 1 Et"), -3);
    EXPECT_EQ(cov.variance("peak 1 Et"), 9);
    EXPECT_EQ(cov.correlation("peak 1 Tm", "peak 1 Et"), -0.5);
    EXPECT_TRUE(std::isnan(cov.covariance("peak 1 Tm", "peak 2 Tm")));
    EXPECT_TRUE(std::isnan(cov.correlation("peak 9 Tm", "peak 1 Tm")));
}

TEST(FitResultOptions, TheResultKeepsTheOptionsItWasFittedWith)
{
    const FitInput in = generalAndFirstOnALine();
    const FitResult r = fitCurve(in);
    ASSERT_EQ(r.setups.size(), 2u);
    EXPECT_EQ(r.setups[0].model, PeakModel::GeneralOrder);
    EXPECT_EQ(r.setups[1].Et.start, 1.2);
    EXPECT_TRUE(r.setups[1].Et.fixed);
    EXPECT_EQ(r.weighting, Weighting::Poisson);
    EXPECT_EQ(r.loss, Loss::LeastSquares);
    EXPECT_EQ(r.areaCm2, 0.5);
    // Each peak names the set-up it followed, so that a reader finds its fixed values.
    for (const PeakResult& p : r.peaks) {
        ASSERT_GE(p.setup, 0);
        EXPECT_EQ(r.setups[static_cast<std::size_t>(p.setup)].Et.fixed, p.Et.fixed);
    }
}

} // namespace
} // namespace tsc::fit
