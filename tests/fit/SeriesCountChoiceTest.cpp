// A series' count judged on all its curves: the joint criterion's formula, the shared
// peaks' plausibility (a dark curve's missing charge no reason to refuse), and the climb.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/FitPipeline.h"
#include "fit/SeriesCountChoice.h"
#include "fit/SeriesPeak.h"

namespace tsc::fit {
namespace {

constexpr double kToolEv = 1.38e-23 / 1.602e-19;
constexpr double kE = 0.8;
const double kLogNu = std::log(1e8);

// One first-order peak at 1 K/min read from 250 to 450 K, and at 16 K/min from 250 to
// 400 K, where its maximum (410.212 K) is not; the noise 0.01 at every reading.
CoarseSeries twoRates()
{
    CoarseSeries s;
    const double rates[] = {1, 16}, last[] = {450, 400};
    for (int k = 0; k < 2; ++k) {
        SeriesCurve c;
        c.layout.models = {PeakModel::FirstOrder};
        c.layout.T0 = 250;
        c.layout.kEv = kToolEv;
        c.logRate = std::log(rates[k] / 60);
        c.offset = kSharedParameters + k;
        for (double T = 250; T <= last[k]; T += 2) {
            c.data.T.push_back(T);
            c.data.y.push_back(0);
            c.data.w.push_back(1);
        }
        s.noise.emplace_back(c.data.size(), 0.01);
        s.curves.push_back(c);
    }
    return s;
}

// The peak with its window 1e5 … 1e23 Hz and each curve's Im.
ParameterBox boxOf(double E, double logNu, double Im1, double Im2)
{
    ParameterBox box;
    box.values = {E, logNu, 1, Im1, Im2};
    box.lower = {0.05, std::log(1e5), -kInf, 0, 0};
    box.upper = {6, std::log(1e23), kInf, kInf, kInf};
    box.fixed = {0, 0, 1, 0, 0};
    return box;
}

TEST(SeriesCountChoice, CriterionIsTheNoiseWeightedMeanOverEveryCurvesReadings)
{
    CoarseSeries s = twoRates();
    const ParameterBox box = boxOf(kE, kLogNu, 1, 0.5);
    const double n = static_cast<double>(s.curves[0].data.size() + s.curves[1].data.size());
    const double k = 4; // E, ln ν and the two charges
    // Every reading one noise off its curve: the mean is 1, the penalty alone is left.
    for (std::size_t c = 0; c < 2; ++c) {
        const std::vector<double> yhat = seriesValues(s.curves[c], box.values);
        for (std::size_t i = 0; i < yhat.size(); ++i)
            s.curves[c].data.y[i] = yhat[i] + (i % 2 ? 0.01 : -0.01);
    }
    EXPECT_NEAR(seriesCriterion(s, box, Criterion::Bic), k * std::log(n), 1e-9);
    EXPECT_NEAR(seriesCriterion(s, box, Criterion::Aic), 2 * k, 1e-9);
    // Two noises off on the second curve: its squares four times the first's.
    const double n1 = static_cast<double>(s.curves[0].data.size());
    const std::vector<double> yhat = seriesValues(s.curves[1], box.values);
    for (std::size_t i = 0; i < yhat.size(); ++i)
        s.curves[1].data.y[i] = yhat[i] + 0.02;
    EXPECT_NEAR(seriesCriterion(s, box, Criterion::Bic), n * std::log((n1 + 4 * (n - n1)) / n) + k * std::log(n),
                1e-9);
    // An exact series: the mean is the exact fit's floor.
    for (std::size_t c = 0; c < 2; ++c)
        s.curves[c].data.y = seriesValues(s.curves[c], box.values);
    EXPECT_NEAR(seriesCriterion(s, box, Criterion::Bic), n * std::log(1e-18) + k * std::log(n), 1e-6);
}

TEST(SeriesCountChoice, JudgesEachPeakWhereItHasCharge)
{
    const CoarseSeries s = twoRates();
    const double Tm16 = maximumTemperature(PeakModel::FirstOrder, kE, kLogNu - std::log(16.0 / 60), 1.0, 250, kToolEv);
    ASSERT_GT(Tm16, 400);
    struct Case {
        const char* name;
        ParameterBox box;
        int curve;
        std::string text;
    };
    const Case cases[] = {
        {"both curves charged", boxOf(kE, kLogNu, 1, 1), 1,
         "curve 2: peak 1's Tm, 410.212 K, is outside its readings, where it has charge"},
        {"the fast curve dark", boxOf(kE, kLogNu, 1, 0), -1, ""},
        {"the fast curve below three noises", boxOf(kE, kLogNu, 1, 0.029), -1, ""},
        {"no charge anywhere", boxOf(kE, kLogNu, 0.02, 0), -1, "peak 1 is lower than three times the noise on every curve"},
        {"ν on the window's top", boxOf(kE, std::log(1e23), 1, 0), -1, "peak 1's ν is on a bound of its window"},
        {"ν on the window's foot", boxOf(kE, std::log(1e5), 1, 0), -1, "peak 1's ν is on a bound of its window"},
        {"Et on its bound", boxOf(6, kLogNu, 1, 0), -1, "peak 1's Et is on a bound"},
    };
    for (const Case& c : cases) {
        const SeriesWarning flaw = seriesImplausibility(s, c.box, 1);
        EXPECT_EQ(flaw.text, c.text) << c.name;
        EXPECT_EQ(flaw.curve, c.curve) << c.name;
    }
}

TEST(SeriesCountChoice, TakesOneMorePeakOnlyWhenItMatters)
{
    struct Case {
        const char* name;
        std::vector<SeriesCountTrial> trials;
        int chosen;
    };
    const std::string refused = "peak 1's ν is on a bound of its window";
    const Case cases[] = {
        {"the criterion and the FOM fall", {{1, 9, -900, "", -1}, {2, 3, -1400, "", -1}}, 1},
        {"the FOM falls by less than a tenth", {{1, 9, -900, "", -1}, {2, 8.2, -1400, "", -1}}, 0},
        {"the FOM falls by a tenth exactly", {{1, 10, -900, "", -1}, {2, 9, -901, "", -1}}, 1},
        {"the criterion rises", {{1, 9, -900, "", -1}, {2, 3, -800, "", -1}}, 0},
        {"judged against the count chosen, not the last",
         {{1, 9, -900, "", -1}, {2, 8.5, -950, "", -1}, {3, 8.0, -1000, "", -1}}, 2},
        {"a refused count is passed over", {{1, 9, kInf, refused, -1}, {2, 8.9, -950, "", -1}, {3, 8.8, kInf, refused, -1}}, 1},
        {"every count refused", {{1, 9, kInf, refused, -1}, {2, 3, kInf, refused, 0}}, -1},
        {"nothing tried", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseSeriesCount(c.trials), c.chosen) << c.name;
}

} // namespace
} // namespace tsc::fit
