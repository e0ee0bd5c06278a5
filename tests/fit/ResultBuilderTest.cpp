// What the result tells of the counts the choice refused: a warning where one of them fits
// far better than the count chosen, naming it, its FOM and why it was refused.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/ParameterBounds.h"
#include "fit/PeakModel.h"
#include "fit/PreparedCurve.h"
#include "fit/Refinement.h"
#include "fit/ResultBuilder.h"
#include "fit/Starts.h"

namespace tsc::fit {
namespace {

// Feeds buildResult hand-made count choices and a degenerate configuration, then reads the
// warnings and standard errors of the result. TwoPeaks makes and solves one curve in its
// constructor; both tests start from that trial and its Prepared, which belong together because
// the trial's heights are in that curve's scaled units. The first test varies just the choice's
// tables, the second swaps the configuration without solving again. The constant is Boltzmann's in
// eV/K, about 8.614e-5.
const double kEvTool = 1.38e-23 / 1.602e-19;

// Two first-order peaks, 1.2 K readings from 300 K at 1 K/s, fitted with two.
struct TwoPeaks {
    FitInput in;
    Prepared p;
    Trial trial;

    TwoPeaks()
    {
        for (int i = 0; i < 251; ++i) {
            const double T = 300 + 1.2 * i;
            in.T.push_back(T);
            // Two smooth peaks cannot follow an offset that flips between +5 and -5 at each
            // reading, so the fit keeps a repeatable residual.
            in.I.push_back(PeakCurve<double>(PeakModel::FirstOrder, 400, 3000, 1.1, 1, 300, kEvTool).value(T) +
                           PeakCurve<double>(PeakModel::FirstOrder, 460, 2000, 1.3, 1, 300, kEvTool).value(T) +
                           (i % 2 ? 5 : -5));
        }
        in.betaKPerMin = 60;
        in.nuRange = FrequencyWindow{};
        p = prepareCurve(in);
        // The guesses are the values the curve was made from, with heights divided by yScale, so
        // prepareCurve has to run first. The 460 K peak goes second, which the singular test
        // relies on.
        PeakGuess a, b;
        a.Tm = 400, a.Im = 3000 / p.yScale, a.Et = 1.1;
        b.Tm = 460, b.Im = 2000 / p.yScale, b.Et = 1.3;
        trial = solve(p, configure(p, {a, b}, BackgroundKind::None), p.coarse, 200);
    }
};

TEST(ResultBuilder, TellsOfARefusedCountThatFitsFarBetter)
{
    const std::string bound = "peak 3's frequency factor is on a bound of its window";
    struct Case {
        const char* name;
        bool chosen;
        std::vector<double> foms;             // counts 1, 2, 3 (, 4)
        std::vector<std::string> refusals;
        std::optional<std::string> text;
    };
    // The reference is 6, the FOM of the two peaks in the trial. The limit is a ratio of 1.5: 6 /
    // 3.9 is 1.54 and warns, 6 / 4 is exactly 1.5 and does not.
    const Case cases[] = {
        {"three refused, twice better", true, {10, 6, 3}, {"", "", bound},
         "3 peaks fit far better (FOM 3 % against 6 %) but were refused: " + bound +
             "; the curve may hold more than the peaks found, or peaks of another kinetic order"},
        {"more than half as good again is far", true, {10, 6, 3.9}, {"", "", bound},
         "3 peaks fit far better (FOM 3.9 % against 6 %) but were refused: " + bound +
             "; the curve may hold more than the peaks found, or peaks of another kinetic order"},
        {"half as good again is not", true, {10, 6, 4}, {"", "", bound}, std::nullopt},
        {"the best of the refused named", true, {10, 6, 3, 2.5}, {"", "", "a", "b"},
         "4 peaks fit far better (FOM 2.5 % against 6 %) but were refused: b; the curve may hold more than the peaks found, or peaks of another kinetic order"},
        {"a count given", false, {10, 6, 3}, {"", "", bound}, std::nullopt},
    };
    const TwoPeaks two;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountChoice choice;
        choice.trial = two.trial;
        choice.chosen = c.chosen;
        for (std::size_t k = 0; k < c.foms.size(); ++k) {
            choice.counts.push_back(static_cast<int>(k) + 1);
            // Accepted counts get finite values falling with k, 100 then 99, so count 2 is the
            // best of them; a refused count gets kInf.
            choice.values.push_back(c.refusals[k].empty() ? 100.0 - static_cast<double>(k) : kInf);
        }
        choice.foms = c.foms;
        choice.refusals = c.refusals;
        const FitResult r = buildResult(two.p, two.trial, choice);
        std::optional<std::string> told;
        for (const FitWarning& w : r.warnings)
            if (w.kind == WarningKind::BetterRefused)
                told = w.text;
        EXPECT_EQ(told, c.text);
    }
}

// Two peaks the same (the second split in halves) leave the covariance singular: no
// standard error anywhere, the derived ones included (they came out 0, as if exact).
TEST(ResultBuilder, NoErrorOfADerivedValueWhereTheCovarianceIsSingular)
{
    const TwoPeaks two;
    Trial t = two.trial;
    std::vector<PeakGuess> g = guessesOf(two.p, t.config);
    g.push_back(g.back());
    Configuration c = configure(two.p, g, BackgroundKind::Linear);
    for (std::size_t j = 0; j < 2 * kPeakParameters; ++j)
        c.box.values[j] = t.config.box.values[j];
    // Peaks 2 and 3 both take the fitted second peak's Tm and Et and half its Im. The curve they
    // add up to is unchanged, but their derivatives by Im are identical columns, which makes the
    // covariance singular. Plain j addresses Tm, so kTm has to be 0.
    for (std::size_t k = 1; k < 3; ++k) {
        const std::size_t j = kPeakParameters * k;
        c.box.values[j] = t.config.box.values[kPeakParameters + kTm];
        c.box.values[j + kIm] = t.config.box.values[kPeakParameters + kIm] / 2;
        c.box.values[j + kEt] = t.config.box.values[kPeakParameters + kEt];
    }
    // Replaced only now, since the loops above still read the fitted values from t.config.
    t.config = c;
    CountChoice choice;
    choice.trial = t;
    const FitResult r = buildResult(two.p, t, choice);
    bool told = false;
    for (const FitWarning& w : r.warnings)
        told = told || w.kind == WarningKind::NoCovariance;
    ASSERT_TRUE(told);
    ASSERT_EQ(r.peaks.size(), 3u);
    for (const PeakResult& peak : r.peaks) {
        EXPECT_TRUE(std::isnan(peak.Tm.error));
        EXPECT_TRUE(std::isnan(peak.area.error));
        EXPECT_TRUE(std::isnan(peak.nuOverBeta.error));
        // These three can be absent, so their presence is asserted before the checks below
        // dereference them.
        ASSERT_TRUE(peak.nu && peak.tau0 && peak.charge);
        EXPECT_TRUE(std::isnan(peak.nu->error));
        EXPECT_TRUE(std::isnan(peak.tau0->error));
        EXPECT_TRUE(std::isnan(peak.charge->error));
    }
    EXPECT_TRUE(std::isnan(r.background.A.error));
    EXPECT_TRUE(std::isnan(r.background.B.error));
}

} // namespace
} // namespace tsc::fit
