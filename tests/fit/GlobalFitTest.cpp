// A series of curves fitted with one set of trap parameters: exact series back to their
// traps, a series that one set cannot describe warned of, and the maximum each rate puts
// a peak at.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/GlobalFit.h"
#include "fit/PeakModel.h"
#include "fit/SeriesPeak.h"
#include "ExactCurves.h"

namespace tsc::fit {
namespace {

using testing::exactCurve;
using testing::TrapTexts;

constexpr double kToolEv = 1.38e-23 / 1.602e-19;

struct MaximumCase {
    PeakModel model;
    double Tm, E, order;
};

// From a Tm, the L its maximum condition gives; from that L, the Tm again.
TEST(SeriesPeak, MaximumTemperatureInvertsEachModelsMaximumCondition)
{
    const MaximumCase cases[] = {
        {PeakModel::FirstOrder, 387, 1.2, 1},    {PeakModel::FirstOrder, 120, 0.2, 1},
        {PeakModel::FirstOrder, 650, 2.4, 1},    {PeakModel::SecondOrder, 387, 1.2, 2},
        {PeakModel::GeneralOrder, 300, 0.8, 1.3}, {PeakModel::GeneralOrder, 450, 1.4, 3.5},
        {PeakModel::MixedOrder, 350, 1.0, 0.3},  {PeakModel::MixedOrder, 350, 1.0, 0.95},
        {PeakModel::Otor, 400, 1.1, 0.2},        {PeakModel::Otor, 400, 1.1, 5},
    };
    const double T0 = 100;
    for (const MaximumCase& c : cases) {
        const PeakCurve<double> peak(c.model, c.Tm, 1, c.E, c.order, T0, kToolEv);
        const double L = std::log(peak.nuOverBeta());
        const double Tm = maximumTemperature(c.model, c.E, L, c.order, T0, kToolEv);
        EXPECT_NEAR(Tm, c.Tm, 1e-11 * c.Tm) << modelName(c.model) << " Tm " << c.Tm << " order " << c.order;
    }
}

TEST(SeriesPeak, MaximumTemperatureCarriesTheRootsDerivatives)
{
    // dTm/dL by the implicit function theorem against a central difference.
    using J = ceres::Jet<double, 1>;
    const double E = 1.0, order = 1.6, T0 = 150, L = 30;
    const J Tm = maximumTemperature(PeakModel::GeneralOrder, J(E), J(L, 0), J(order), T0, kToolEv);
    const double h = 1e-5;
    const double up = maximumTemperature(PeakModel::GeneralOrder, E, L + h, order, T0, kToolEv);
    const double down = maximumTemperature(PeakModel::GeneralOrder, E, L - h, order, T0, kToolEv);
    EXPECT_NEAR(Tm.v[0], (up - down) / (2 * h), 1e-6 * std::fabs(Tm.v[0]));
}

FitInput inputOf(const std::vector<double>& T, const std::vector<double>& I, double beta)
{
    FitInput in;
    in.T = T;
    in.I = I;
    in.betaKPerMin = beta;
    in.areaCm2 = 1;
    return in;
}

struct SeriesCase {
    const char* name;
    std::vector<TrapTexts> traps;
    const char* Ts;
    const char* Te;
};

TEST(GlobalFit, ExactFirstOrderSeriesComesBackToItsTraps)
{
    const SeriesCase cases[] = {
        {"one peak", {{"0.8", "1e8", "10e12"}}, "200", "420"},
        {"two overlapping", {{"0.8", "1e8", "10e12"}, {"0.9", "1e8", "6e12"}}, "200", "450"},
    };
    const char* const rates[] = {"0.25", "0.5", "1", "2"};
    for (const SeriesCase& c : cases) {
        SeriesInput in;
        for (const char* beta : rates) {
            const auto curve = exactCurve(c.traps, c.Ts, c.Te, beta);
            in.curves.push_back(inputOf(curve.T, curve.I, std::stod(beta)));
        }
        const SeriesResult r = fitSeries(in);
        ASSERT_EQ(r.peaks.size(), c.traps.size()) << c.name;
        for (std::size_t p = 0; p < c.traps.size(); ++p) {
            const double Et = std::stod(c.traps[p].Et), nu = std::stod(c.traps[p].Nu),
                         Nt = std::stod(c.traps[p].Nt);
            EXPECT_NEAR(r.peaks[p].Et.value, Et, 1e-6 * Et) << c.name << " peak " << p + 1;
            EXPECT_NEAR(r.peaks[p].nu.value, nu, 1e-6 * nu) << c.name << " peak " << p + 1;
            EXPECT_GT(r.peaks[p].Et.error, 0) << c.name;
            EXPECT_EQ(r.peaks[p].widening, 1.0) << c.name;
            for (std::size_t k = 0; k < r.curves.size(); ++k) {
                ASSERT_TRUE(r.curves[k].peaks[p].Nt) << c.name;
                EXPECT_NEAR(r.curves[k].peaks[p].Nt->value, Nt, 1e-6 * Nt)
                    << c.name << " curve " << k + 1 << " peak " << p + 1;
            }
        }
        // First order's maximum condition is the heating-rate line's: exact too.
        ASSERT_EQ(r.heatingRates.size(), c.traps.size()) << c.name;
        for (std::size_t p = 0; p < c.traps.size(); ++p) {
            const double Et = std::stod(c.traps[p].Et), nu = std::stod(c.traps[p].Nu);
            EXPECT_NEAR(r.heatingRates[p].Et.value, Et, 1e-6 * Et) << c.name << " peak " << p + 1;
            EXPECT_NEAR(r.heatingRates[p].nu.value, nu, 1e-5 * nu) << c.name << " peak " << p + 1;
        }
        EXPECT_LT(r.fom, 1e-4) << c.name;
        EXPECT_TRUE(r.converged) << c.name;
        EXPECT_TRUE(r.warnings.empty()) << c.name << ": " << r.warnings.front().text;
    }
}

// Curves made with PeakCurve itself at each rate's maximum: the models whose maximum
// needs the iteration.
TEST(GlobalFit, ExactGeneralAndMixedOrderSeriesComeBack)
{
    struct Case {
        PeakModel model;
        double E, logNu, order;
    };
    const Case cases[] = {
        {PeakModel::GeneralOrder, 0.9, std::log(1e10), 1.6},
        {PeakModel::MixedOrder, 0.9, std::log(1e10), 0.4},
    };
    const double rates[] = {1, 2, 4, 8};
    for (const Case& c : cases) {
        SeriesInput in;
        for (double beta : rates) {
            const double T0 = 200;
            const double Tm = maximumTemperature(c.model, c.E, c.logNu - std::log(beta / 60), c.order, T0, kToolEv);
            const PeakCurve<double> peak(c.model, Tm, 2.5 * beta, c.E, c.order, T0, kToolEv);
            std::vector<double> T, I;
            for (double t = T0; t <= 420; t += 1) {
                T.push_back(t);
                I.push_back(peak.value(t));
            }
            FitInput f = inputOf(T, I, beta);
            f.model = c.model;
            f.peakCount = 1;
            f.automaticBackground = false;
            in.curves.push_back(f);
        }
        const SeriesResult r = fitSeries(in);
        ASSERT_EQ(r.peaks.size(), 1u) << modelName(c.model);
        EXPECT_NEAR(r.peaks[0].Et.value, c.E, 1e-6 * c.E) << modelName(c.model);
        EXPECT_NEAR(r.peaks[0].logNu.value, c.logNu, 1e-6) << modelName(c.model);
        EXPECT_NEAR(r.peaks[0].order.value, c.order, 1e-6 * c.order) << modelName(c.model);
        for (std::size_t k = 0; k < r.curves.size(); ++k)
            EXPECT_NEAR(r.curves[k].peaks[0].Im.value, 2.5 * rates[k], 1e-6 * 2.5 * rates[k])
                << modelName(c.model) << " curve " << k + 1;
    }
}

// Four rates of overlapping peaks with 1 % noise from a fixed seed: the traps at
// 369, 413 and 442 K at 1 K/min, the first two or all three, at the given count. Each
// curve's charge of each trap is the trap's own, or charges[curve][trap] where given.
SeriesInput noisySeries(int peaks, PeakModel model, double order, unsigned seed,
                        const std::vector<std::vector<double>>& charges = {})
{
    struct Trap {
        double E, logNu, charge;
    };
    const Trap traps[] = {{0.80, std::log(1e8), 1.0}, {0.90, std::log(1e8), 0.7}, {1.05, std::log(1e9), 0.8}};
    std::mt19937_64 random(seed);
    SeriesInput in;
    const double T0 = 250;
    const double rates[] = {1.0, 2.52, 6.35, 16.0};
    for (std::size_t k = 0; k < 4; ++k) {
        const double beta = rates[k];
        std::vector<double> T, I(251, 0.0);
        for (int i = 0; i <= 250; ++i)
            T.push_back(T0 + 1.2 * i);
        for (int p = 0; p < peaks; ++p) {
            const Trap& t = traps[p];
            const double charge = charges.empty() ? t.charge : charges[k][static_cast<std::size_t>(p)];
            const double Tm = maximumTemperature(model, t.E, t.logNu - std::log(beta / 60), order, T0, kToolEv);
            const double Im = charge * beta / 60 / PeakCurve<double>(model, Tm, 1, t.E, order, T0, kToolEv).area();
            const PeakCurve<double> peak(model, Tm, Im, t.E, order, T0, kToolEv);
            for (std::size_t i = 0; i < T.size(); ++i)
                I[i] += peak.value(T[i]);
        }
        std::normal_distribution<double> gauss(0.0, 0.01 * *std::max_element(I.begin(), I.end()));
        for (double& v : I)
            v += gauss(random);
        FitInput f = inputOf(T, I, beta);
        f.T0 = T0;
        f.model = model;
        f.automaticBackground = false;
        in.curves.push_back(f);
    }
    in.peakCount = peaks;
    return in;
}

TEST(GlobalFit, WidensTheErrorsOfAnEnergyWhoseValleyBends)
{
    // Peaks of fixed order keep the curvature's errors, as does the outer peak the others
    // do not reach; one whose order trades against its neighbours' has a valley that
    // flattens away from the minimum, and its errors widen to cover the traps all the same.
    struct Case {
        const char* name;
        int peaks;
        PeakModel model;
        double order;
        unsigned seed;
        std::vector<double> least, most; // each peak's widening
    };
    const Case cases[] = {
        {"two first-order", 2, PeakModel::FirstOrder, 1, 3, {1, 1}, {1, 1}},
        {"three general-order", 3, PeakModel::GeneralOrder, 1.5, 8, {1, 1.3, 2}, {1.1, 2, 3}},
        {"three general-order, another seed", 3, PeakModel::GeneralOrder, 1.5, 22, {1, 1.8, 2}, {1.1, 3, 3}},
    };
    const double E[] = {0.80, 0.90, 1.05}, logNu[] = {std::log(1e8), std::log(1e8), std::log(1e9)};
    for (const Case& c : cases) {
        const SeriesResult r = fitSeries(noisySeries(c.peaks, c.model, c.order, c.seed));
        ASSERT_EQ(r.peaks.size(), static_cast<std::size_t>(c.peaks)) << c.name;
        for (std::size_t p = 0; p < r.peaks.size(); ++p) {
            const SeriesPeak& k = r.peaks[p];
            EXPECT_GE(k.widening, c.least[p]) << c.name << " peak " << p + 1;
            EXPECT_LE(k.widening, c.most[p]) << c.name << " peak " << p + 1;
            EXPECT_LE(std::fabs(k.Et.value - E[p]), 3 * k.Et.error) << c.name << " peak " << p + 1;
            EXPECT_LE(std::fabs(k.logNu.value - logNu[p]), 3 * k.logNu.error) << c.name << " peak " << p + 1;
            EXPECT_NEAR(k.nu.error, k.nu.value * k.logNu.error, 1e-9 * k.nu.error) << c.name;
        }
    }
}

TEST(GlobalFit, ChoosesTheCountOnAllCurvesTogether)
{
    // Two first-order peaks at four rates with 1 % noise: every curve shows both, and the
    // series tries one more and keeps two.
    SeriesInput both = noisySeries(2, PeakModel::FirstOrder, 1, 3);
    both.peakCount.reset();
    const SeriesResult r = fitSeries(both);
    ASSERT_EQ(r.peaks.size(), 2u);
    EXPECT_TRUE(r.peakCountChosen);
    EXPECT_EQ(r.commonCount, 2);
    ASSERT_EQ(r.countsTried.size(), 2u);
    EXPECT_EQ(r.countsTried[0].count, 2);
    EXPECT_EQ(r.countsTried[1].count, 3);
    EXPECT_EQ(r.countsTried[0].refusal, "");
    EXPECT_TRUE(std::isfinite(r.countsTried[0].criterion));
    EXPECT_EQ(r.countsTried[0].fom, r.fom);
    EXPECT_NEAR(r.peaks[0].Et.value, 0.80, 3 * r.peaks[0].Et.error);
    EXPECT_NEAR(r.peaks[1].Et.value, 0.90, 3 * r.peaks[1].Et.error);

    // The second trap filled only before the fastest run: the three slow curves show one
    // peak in their noise, the vote would take one, and the series all together two.
    SeriesInput late = noisySeries(2, PeakModel::FirstOrder, 1, 3, {{1, 0.01}, {1, 0.01}, {1, 0.01}, {1, 1.5}});
    late.peakCount.reset();
    const SeriesResult v = fitSeries(late);
    EXPECT_EQ(v.commonCount, 1);
    ASSERT_EQ(v.peaks.size(), 2u);
    ASSERT_GE(v.countsTried.size(), 2u);
    EXPECT_EQ(v.countsTried[0].count, 1);
    EXPECT_EQ(v.countsTried[1].count, 2);
    EXPECT_LT(v.countsTried[1].criterion, v.countsTried[0].criterion);
    EXPECT_LE(v.countsTried[1].fom, 0.9 * v.countsTried[0].fom);
    EXPECT_NEAR(v.peaks[1].Et.value, 0.90, 3 * v.peaks[1].Et.error);
}

// Three rates of one trap, and a fourth curve of another trap at a peak temperature between
// theirs: each fits alone, no set of shared parameters fits all four.
SeriesInput threeRatesAndAnOddCurve()
{
    SeriesInput in;
    const char* const rates[] = {"1", "2", "4"};
    for (const char* beta : rates) {
        const auto curve = exactCurve({{"0.8", "1e8", "10e12"}}, "200", "420", beta);
        in.curves.push_back(inputOf(curve.T, curve.I, std::stod(beta)));
    }
    const auto odd = exactCurve({{"1.2", "1e14", "10e12"}}, "200", "420", "8");
    in.curves.push_back(inputOf(odd.T, odd.I, 8));
    return in;
}

// No curve's own fit has two peaks, so the series' two come from the curves' distinct
// traps, not from the brightest curve fitted alone with a peak of no height whose place
// rounding decided (a change of 1e-12 in the readings took the series to one peak on four
// of five such changes).
TEST(GlobalFit, CurvesOfTwoTrapsGetTwoPeaksWhateverTheRounding)
{
    for (int change = 0; change < 5; ++change) {
        SCOPED_TRACE(change);
        SeriesInput in = threeRatesAndAnOddCurve();
        for (FitInput& c : in.curves)
            for (std::size_t i = 0; i < c.I.size(); ++i)
                c.I[i] *= 1 + 1e-12 * change * (static_cast<double>(i * 7919 % 13) - 6);
        const SeriesResult r = fitSeries(in);
        ASSERT_EQ(r.peaks.size(), 2u);
        // In rising Tm: the 1.2 eV trap's ν puts it first.
        EXPECT_NEAR(r.peaks[0].Et.value, 1.2, 1e-6);
        EXPECT_NEAR(r.peaks[1].Et.value, 0.8, 1e-6);
    }
}

TEST(GlobalFit, WarnsOfACurveTheSharedParametersDoNotDescribe)
{
    const SeriesInput in = threeRatesAndAnOddCurve();
    // Held to one peak, the fourth curve's FOM tells.
    SeriesInput one = in;
    one.peakCount = 1;
    const SeriesResult r = fitSeries(one);
    bool warned = false;
    for (const SeriesWarning& w : r.warnings)
        warned = warned || (w.curve == 3 && w.text.find("curve 4: FOM ") == 0 &&
                            w.text.find("one set of parameters does not describe it") != std::string::npos);
    EXPECT_TRUE(warned);
    // Left to choose, the series gives the odd curve a peak of its own, which no other
    // curve has charge of.
    const SeriesResult chosen = fitSeries(in);
    ASSERT_EQ(chosen.peaks.size(), 2u);
    std::vector<std::string> texts;
    for (const SeriesWarning& w : chosen.warnings)
        if (w.curve == 3)
            texts.push_back(w.text);
    EXPECT_EQ(texts, std::vector<std::string>{"curve 4: the only curve with peak 1's charge: the others do not "
                                              "show it, and one set of parameters may not describe the series"});
}

TEST(GlobalFit, DoseSeriesGivesEachCurvesChargeAndADarkCurveNone)
{
    // One rate, two doses and a curve read before any dose: a flat dark current alone.
    SeriesInput in;
    const char* const doses[] = {"10e12", "5e12"};
    for (const char* Nt : doses) {
        const auto curve = exactCurve({{"0.8", "1e8", Nt}}, "200", "420", "1");
        in.curves.push_back(inputOf(curve.T, curve.I, 1));
    }
    // Its own fit finds the constant, as tsccurve fit's automatic background does.
    FitInput dark = in.curves.front();
    dark.I.assign(dark.T.size(), 1e-13);
    dark.automaticBackground = true;
    in.curves.push_back(dark);
    const SeriesResult r = fitSeries(in);
    ASSERT_EQ(r.peaks.size(), 1u);
    EXPECT_NEAR(r.peaks[0].Et.value, 0.8, 0.8e-6);
    EXPECT_TRUE(r.peakCountChosen);
    // The dark curve's missing charge refuses no count: one peak, exact, ends the search.
    ASSERT_EQ(r.countsTried.size(), 1u);
    EXPECT_EQ(r.countsTried[0].count, 1);
    EXPECT_EQ(r.countsTried[0].refusal, "");
    EXPECT_TRUE(r.heatingRates.empty());
    ASSERT_EQ(r.matches.size(), 3u);
    EXPECT_EQ(r.matches[2][0], -1);
    const double Nt[] = {10e12, 5e12, 0};
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(r.curves[k].peaks[0].Nt);
        EXPECT_NEAR(r.curves[k].peaks[0].Nt->value, Nt[k], 1e-6 * 10e12) << "curve " << k + 1;
    }
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front().text;
}

TEST(GlobalFit, RefusesASeriesOfBackgroundAlone)
{
    // A dark current, a linear rise and a black body's exponential: no curve shows a
    // peak, so there is no count to share.
    SeriesInput in;
    const auto curve = exactCurve({{"0.8", "1e8", "10e12"}}, "200", "420", "2");
    for (int k = 0; k < 3; ++k) {
        FitInput f = inputOf(curve.T, curve.I, 2);
        f.automaticBackground = true;
        for (std::size_t i = 0; i < f.T.size(); ++i)
            f.I[i] = k == 0 ? 1e-13 : k == 1 ? 1e-13 * (1 + (f.T[i] - 200) / 100) : 1e-13 * std::exp((f.T[i] - 420) / 40);
        in.curves.push_back(f);
    }
    try {
        const SeriesResult r = fitSeries(in);
        ADD_FAILURE() << "a series of background fitted with " << r.peaks.size() << " peaks";
    } catch (const FitError& e) {
        EXPECT_STREQ(e.what(), "no curve of the series shows a peak");
    }
}

TEST(GlobalFit, RefusesASeriesItCannotFit)
{
    const auto curve = exactCurve({{"0.8", "1e8", "10e12"}}, "200", "420", "2");
    SeriesInput one;
    one.curves.push_back(inputOf(curve.T, curve.I, 2));
    try {
        fitSeries(one);
        ADD_FAILURE() << "one curve fitted as a series";
    } catch (const FitError& e) {
        EXPECT_STREQ(e.what(), "a series needs at least two curves");
    }
    SeriesInput noRate = one;
    noRate.curves.push_back(noRate.curves.front());
    noRate.curves[1].betaKPerMin.reset();
    try {
        fitSeries(noRate);
        ADD_FAILURE() << "a curve without its rate fitted";
    } catch (const FitError& e) {
        EXPECT_STREQ(e.what(), "curve 2: a series needs every curve's heating rate");
    }
}

} // namespace
} // namespace tsc::fit
