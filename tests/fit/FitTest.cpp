// The fit's behaviour around the round trips: bad input, the user's starts and fixed
// values, warnings, a noisy curve with a known answer, weights and the robust loss, many
// curves at once.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

// Runs whole fits on synthetic curves whose peaks are known, and checks results, messages,
// progress and cancelling. Most tests take the two-peak curve from twoPeaks, change one or two
// settings, and call fitCurve, directly or through errorOf when the message is what matters;
// fitMany is held against itself on one and two threads. The peaks come out by rising Tm, so index
// 0 is the 340 K peak and index 1 the 375 K peak. The constant below must agree with the fit's
// default constants, or the energies put in would not be the ones found.
const double kEvTool = 1.38e-23 / 1.602e-19;

// Two first-order peaks (Tm 340 and 375 K; 0.9 and 1.2 eV) on 300…450 K, 1 K apart, with
// Gaussian noise of `noise` times the maximum from a fixed seed.
FitInput twoPeaks(double noise = 0, unsigned seed = 7)
{
    // The readings run from 301 to 450 K, 150 of them, while T0 is 300, the temperature the two
    // curves were built from. Whole-number steps are exact in a double, so no rounding builds up
    // in T. Peak count, heating rate and set-ups stay at their defaults for the tests to change.
    FitInput in;
    const PeakCurve<double> a(PeakModel::FirstOrder, 340, 0.6, 0.9, 0, 300, kEvTool);
    const PeakCurve<double> b(PeakModel::FirstOrder, 375, 1.0, 1.2, 0, 300, kEvTool);
    std::mt19937_64 random(seed);
    // The standard fixes the generator's sequence but not how normal_distribution uses it, so the
    // noise can differ between standard libraries. Checks on noisy curves therefore need
    // tolerances, not exact values.
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (double T = 301; T <= 450; T += 1) {
        in.T.push_back(T);
        in.I.push_back(a.value(T) + b.value(T) + noise * gauss(random));
    }
    in.T0 = 300;
    return in;
}

std::string errorOf(const FitInput& in)
{
    // An empty string means the fit went through. Only FitError and what derives from it is
    // caught; another exception escapes and fails the test.
    try {
        fitCurve(in);
    } catch (const FitError& e) {
        return e.what();
    }
    return "";
}

TEST(Fit, RefusesBadInputWithItsReason)
{
    FitInput in = twoPeaks();
    FitInput shorter = in;
    shorter.I.pop_back();
    EXPECT_EQ(errorOf(shorter), "the temperatures and the signal differ in length (150 and 149 values)");
    FitInput falling = in;
    // T[10] is 311 K (301 + 10), so the repeated edge is index 11, which the message counts as
    // point 12. Equal edges would make a channel of no width.
    falling.T[11] = falling.T[10];
    falling.channel = ChannelMode::ChannelMean;
    EXPECT_EQ(errorOf(falling), "channel edges must rise strictly: point 12 (T = 311 K) follows 311 K");
    FitInput nan = in;
    nan.I[4] = NAN;
    EXPECT_EQ(errorOf(nan), "signal value 5 is not a finite number");
    FitInput zero = in;
    zero.I.assign(zero.I.size(), 0.0);
    EXPECT_EQ(errorOf(zero), "the signal is zero everywhere");
    FitInput count = in;
    count.peakCount = 16;
    EXPECT_EQ(errorOf(count), "the peak count must be 1 to 15, not 16");
    FitInput beta = in;
    beta.betaKPerMin = 0;
    EXPECT_EQ(errorOf(beta), "the heating rate must be positive");
    // This rate is above zero and so passes the check before it, but a frequency divided by it
    // exceeds the largest double, about 1.8e308. The frequency window needs that quotient for its
    // bounds.
    beta.betaKPerMin = 1e-320;
    EXPECT_EQ(errorOf(beta), "the heating rate is too small for the frequency window: ν/β′ is beyond the range of a double");
    beta.nuRange.reset(); // without the window the fit runs, and Q overflows: a warning
    EXPECT_EQ(errorOf(beta), "");
    FitInput fixedWithout = in;
    fixedWithout.peaks.resize(1);
    fixedWithout.peaks[0].Et.fixed = true;
    EXPECT_EQ(errorOf(fixedWithout), "peak 1: Et is fixed without a value");
    FitInput outside = in;
    outside.peaks.resize(1);
    outside.peaks[0].Et.start = 2;
    // The start of 2 eV is above this upper bound; it is refused, not moved onto the bound.
    outside.peaks[0].Et.upper = 1.5;
    EXPECT_EQ(errorOf(outside), "peak 1: Et: the start 2 lies outside its bounds");
    FitInput one = in;
    one.T.resize(1);
    one.I.resize(1);
    EXPECT_EQ(errorOf(one), "too few points: 1");
}

TEST(Fit, ASetCancelFlagStopsTheFitBeforeItStarts)
{
    FitInput in = twoPeaks(0.01);
    // The fit only reads the flag, through a pointer, so a const atomic will do, but it must
    // outlive every fit that was given it.
    const std::atomic<bool> cancel{true};
    in.cancel = &cancel;
    EXPECT_THROW(fitCurve(in), FitCancelled);
    // The cancellation arrives through the FitError handler of errorOf, so code that catches
    // FitError also catches a cancelled fit.
    EXPECT_EQ(errorOf(in), "cancelled");
    // Bad input is still told as such.
    in.betaKPerMin = -1;
    EXPECT_EQ(errorOf(in), "the heating rate must be positive");
    // The first input carries both the set flag and the bad rate, and the rate is what is told.
    // The second has no flag, so its fit runs to the end: cancelling belongs to one input, not to
    // the batch.
    const auto outcomes = fitMany({in, twoPeaks()}, 2);
    EXPECT_EQ(outcomes[0].error, "the heating rate must be positive");
    EXPECT_TRUE(outcomes[1].result.has_value());
}

// With the count chosen and with it given (where the chain down from every peak runs
// before the ladder).
TEST(Fit, ProgressTellsTheStagesInOrderAndEveryIteration)
{
    for (const std::optional<int> given : {std::optional<int>(), std::optional<int>(2)}) {
        // A trace of 0 means the count was left to the fit.
        SCOPED_TRACE(given.value_or(0));
        FitInput in = twoPeaks(0.01);
        in.peakCount = given;
        std::vector<FitProgressStep> steps;
        in.progress = [&](const FitProgressStep& s) { steps.push_back(s); };
        const FitResult r = fitCurve(in);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front().stage, FitStage::FindingPeaks);
        EXPECT_EQ(steps.front().iterations, 0);
        EXPECT_EQ(steps.back().stage, FitStage::FinalFit);
        EXPECT_EQ(steps.back().peakCount, 2);
        // Every solver iteration counted once: the last step has the result's count.
        EXPECT_EQ(steps.back().iterations, r.iterations);
        std::set<int> announced;
        for (std::size_t k = 1; k < steps.size(); ++k) {
            EXPECT_GE(steps[k].iterations, steps[k - 1].iterations);
            // Comparing the stages as numbers relies on the enum listing them in the order the fit
            // passes through them.
            EXPECT_GE(static_cast<int>(steps[k].stage), static_cast<int>(steps[k - 1].stage));
            // A step in these stages whose iteration total has not moved is an announcement of a
            // count, not a solver iteration. The loop starts at 1 because each step is compared
            // with the one before.
            if ((steps[k].stage == FitStage::TryingPeakCount || steps[k].stage == FitStage::PruningPeaks) &&
                steps[k].iterations == steps[k - 1].iterations)
                announced.insert(steps[k].peakCount);
        }
        // Every count the report lists was announced before it was fitted.
        for (int n : r.criterionCounts)
            EXPECT_TRUE(announced.count(n)) << n;
    }
}

TEST(Fit, CancelFromTheFittingThreadStopsAtThatIteration)
{
    // The three totals stop the fit at different depths. The fit must need at least 60 iterations,
    // or the last case would finish without throwing.
    for (const int at : {1, 5, 60}) {
        SCOPED_TRACE(at);
        FitInput in = twoPeaks(0.01);
        std::atomic<bool> cancel{false};
        in.cancel = &cancel;
        int after = 0;
        // The callback runs inside the fit and sets the flag itself. A call that comes once the
        // flag is set is counted in `after`, so zero means the fit looked at the flag before
        // reporting again.
        in.progress = [&](const FitProgressStep& s) {
            if (cancel)
                ++after;
            else if (s.iterations >= at)
                cancel = true;
        };
        EXPECT_THROW(fitCurve(in), FitCancelled);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(after, 0);
    }
}

TEST(Fit, AutomaticStartsAreTheFitsOwn)
{
    FitInput in = twoPeaks(0.01);
    // Scaling the whole signal, noise included, shows that the starts follow the size of the data:
    // the heights are expected near 0.6e-9 and 1.0e-9.
    for (double& v : in.I)
        v *= 1e-9; // in A
    in.model = PeakModel::GeneralOrder;
    const std::vector<PeakSetup> starts = automaticStarts(in);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_LT(*starts[0].Tm.start, *starts[1].Tm.start);
    const double trueTm[] = {340, 375}, trueIm[] = {0.6e-9, 1.0e-9};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(starts[k].model, PeakModel::GeneralOrder);
        EXPECT_NEAR(*starts[k].Tm.start, trueTm[k], 5);
        EXPECT_NEAR(*starts[k].Im.start, trueIm[k], 0.2e-9);
        EXPECT_TRUE(starts[k].Et.start.has_value());
        // General order needs a starting order, and 1.5 lies between first order (1) and second
        // order (2).
        EXPECT_EQ(starts[k].order.start, 1.5);
        EXPECT_FALSE(starts[k].Tm.fixed);
    }
    // Fitting from them is fitting from nothing: the same minimum, to a hundredth of the
    // values' own errors (the order parameter ends on its bound, in a valley that is flat
    // along it, and the search from nothing takes another way there).
    in.peakCount = 2;
    // Both runs use the same count and the same data, so only the origin of the starts differs
    // between them.
    const FitResult own = fitCurve(in);
    in.peaks = starts;
    const FitResult given = fitCurve(in);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_NEAR(given.peaks[k].Tm.value, own.peaks[k].Tm.value, 0.01 * own.peaks[k].Tm.error);
        EXPECT_NEAR(given.peaks[k].Et.value, own.peaks[k].Et.value, 0.01 * own.peaks[k].Et.error);
    }
    // At most the given count, the highest kept; bad input as the fit tells it.
    in.peaks.clear();
    // With room for one peak the higher is kept: 1.0 at 375 K, not 0.6 at 340 K.
    in.peakCount = 1;
    const std::vector<PeakSetup> one = automaticStarts(in);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(*one[0].Tm.start, 375, 5);
    in.betaKPerMin = 0;
    EXPECT_THROW(automaticStarts(in), FitError);
}

TEST(Fit, NoisyCurveGivesItsAnswerWithinItsErrors)
{
    FitInput in = twoPeaks(0.01);
    in.betaKPerMin = 2;
    in.areaCm2 = 1;
    const FitResult r = fitCurve(in);
    ASSERT_EQ(r.peaks.size(), 2u);
    EXPECT_TRUE(r.peakCountChosen);
    const double Tm[] = {340, 375}, Et[] = {0.9, 1.2}, Im[] = {0.6, 1.0};
    for (int p = 0; p < 2; ++p) {
        const PeakResult& k = r.peaks[static_cast<std::size_t>(p)];
        EXPECT_LT(std::fabs(k.Tm.value - Tm[p]), 3 * k.Tm.error) << p;
        EXPECT_LT(std::fabs(k.Et.value - Et[p]), 3 * k.Et.error) << p;
        EXPECT_LT(std::fabs(k.Im.value - Im[p]), 3 * k.Im.error) << p;
        // The three checks above would pass with huge errors, so the energy's error is also held
        // under 2%, 0.018 eV for the first peak.
        EXPECT_LT(k.Et.error, 0.02 * Et[p]) << p;
        ASSERT_TRUE(k.nu && k.tau0 && k.charge && k.Nt);
        EXPECT_DOUBLE_EQ(k.tau0->value, 1 / k.nu->value);
        // The area is signal times kelvin. Dividing by the rate in K/s, 2/60 here, turns it into
        // signal times seconds, a charge; with an area of 1 cm² the charge over 1.602e-19 is Nt
        // directly.
        EXPECT_DOUBLE_EQ(k.charge->value, k.area.value / (2.0 / 60));
        EXPECT_DOUBLE_EQ(k.Nt->value, k.charge->value / 1.602e-19);
    }
    // Noise of 1% of the maximum: the FOM a few percent, the reduced χ² its square.
    EXPECT_GT(r.fom, 0.5);
    EXPECT_LT(r.fom, 5);
    // Noise of 0.01 has a variance of 1e-4, which an unweighted fit should find again to within
    // 30%.
    EXPECT_NEAR(r.reducedChiSquare, 1e-4, 0.3e-4);
    EXPECT_GT(r.rSquared, 0.99);
    ASSERT_EQ(r.fitted.size(), in.T.size());
    ASSERT_EQ(r.components.size(), 2u);
    for (std::size_t i = 0; i < in.T.size(); i += 37)
        EXPECT_DOUBLE_EQ(r.fitted[i], r.components[0][i] + r.components[1][i]);
}

TEST(Fit, WithoutHeatingRateNoFrequencyOrCharge)
{
    const FitResult r = fitCurve(twoPeaks());
    ASSERT_EQ(r.peaks.size(), 2u);
    EXPECT_FALSE(r.peaks[0].nu || r.peaks[0].tau0 || r.peaks[0].charge || r.peaks[0].Nt);
    // This ratio comes from the curve's shape alone and so exists without a rate; the four values
    // above need the rate itself.
    EXPECT_GT(r.peaks[0].nuOverBeta.value, 0);
    EXPECT_EQ(r.constants.kind, ConstantsKind::Tool);
}

TEST(Fit, CriterionReportsTheCountsItTried)
{
    const FitResult r = fitCurve(twoPeaks(0.01));
    ASSERT_TRUE(r.peakCountChosen);
    ASSERT_EQ(r.criterionCounts.size(), r.criterionValues.size());
    // With fewer than two counts the comparison below would have nothing to compare.
    ASSERT_GE(r.criterionCounts.size(), 2u);
    const auto chosen = static_cast<std::size_t>(
        std::find(r.criterionCounts.begin(), r.criterionCounts.end(), 2) - r.criterionCounts.begin());
    // Had 2 not been tried, find would return the end and the index would equal the size; stopping
    // here keeps the loop from reading past the values.
    ASSERT_LT(chosen, r.criterionCounts.size());
    for (std::size_t k = 0; k < r.criterionCounts.size(); ++k) {
        if (k != chosen) {
            EXPECT_GT(r.criterionValues[k], r.criterionValues[chosen]) << r.criterionCounts[k];
        }
    }
    FitInput given = twoPeaks(0.01);
    given.peakCount = 2;
    EXPECT_FALSE(fitCurve(given).peakCountChosen);
}

TEST(Fit, UserStartsAndFixedValuesAreKept)
{
    FitInput in = twoPeaks(0.01);
    in.peakCount = 2;
    // One set-up for two peaks: the other peak is started automatically.
    in.peaks.resize(1);
    in.peaks[0].Tm.start = 376; // takes the automatic peak nearest 376 K
    in.peaks[0].Et.start = 1.25;
    in.peaks[0].Et.fixed = true;
    const FitResult r = fitCurve(in);
    ASSERT_EQ(r.peaks.size(), 2u);
    // The set-up was number 0, but its peak comes second by Tm. A fixed value must come back
    // unchanged, hence the exact comparison, and with an error of 0.
    EXPECT_EQ(r.peaks[1].Et.value, 1.25);
    EXPECT_EQ(r.peaks[1].Et.error, 0);
    EXPECT_TRUE(r.peaks[1].Et.fixed);
    EXPECT_FALSE(r.peaks[1].Tm.fixed);
    EXPECT_FALSE(r.peaks[0].Et.fixed);
    EXPECT_FALSE(r.peaks[0].order.fixed); // first order's is the model's, not the user's
    // The tolerance is wide because the neighbour is held at 1.25 eV, not its true 1.2, which can
    // pull this peak a little.
    EXPECT_NEAR(r.peaks[0].Et.value, 0.9, 0.05);
}

TEST(Fit, AFitThatIsNoneIsAnError)
{
    FitInput fixedEnergy = twoPeaks();
    fixedEnergy.peaks.resize(1);
    fixedEnergy.peaks[0].Et.start = -1;
    fixedEnergy.peaks[0].Et.fixed = true;
    FitInput twoReadings;
    twoReadings.T = {300, 301};
    twoReadings.I = {1e-9, 2e-9};
    FitInput flat = twoPeaks();
    flat.I.assign(flat.T.size(), 1e-9);
    FitInput below = twoPeaks();
    for (double& v : below.I)
        v = -1 - v;
    below.peakCount = 1;
    // The rows hold copies, so the count set on twoReadings further down does not reach them.
    const std::pair<FitInput, std::string> rows[] = {
        {fixedEnergy, "no fit: the solver could not evaluate the model at the starts given (Et = -1 eV fixed)"},
        {twoReadings, "no peak count the data show: every count tried (1 to 3) was refused; at 1 peak, "
                      "peak 1's Tm is on a bound"},
        {flat, "no peak count the data show: every count tried (1 to 9) was refused; at 1 peak, "
               "peak 1's frequency factor is on a bound of its window"},
        {below, "no fit: a figure of the fit is not a finite number (FOM inf %)"},
    };
    for (const auto& [in, message] : rows)
        EXPECT_EQ(errorOf(in), message);
    // The same readings with the count given: a fit, whose troubles are warnings.
    twoReadings.peakCount = 1;
    // A given count is not put to the test of whether the data show it, so the reason that refused
    // one peak above no longer stops the fit.
    EXPECT_EQ(errorOf(twoReadings), "");
}

TEST(Fit, WarnsOfAParameterOnItsBound)
{
    FitInput in = twoPeaks(0.01);
    in.peakCount = 2;
    in.peaks.resize(1);
    in.peaks[0].Tm.start = 375;
    in.peaks[0].Et.upper = 1.1; // the true 1.2 eV lies beyond
    const FitResult r = fitCurve(in);
    bool found = false;
    for (const FitWarning& w : r.warnings)
        if (w.kind == WarningKind::OnBound && w.parameter == "Et") {
            // Without this flag the test would pass when no such warning came at all.
            found = true;
            EXPECT_EQ(w.peak, 1);
            EXPECT_EQ(w.text, "peak 2: Et is on its upper bound 1.1 eV");
        }
    EXPECT_TRUE(found);
}

TEST(Fit, WeightsAndTheRobustLossFindTheSamePeaks)
{
    for (Weighting weighting : {Weighting::Poisson, Weighting::Relative}) {
        for (Loss loss : {Loss::LeastSquares, Loss::Robust}) {
            // Noise as each weighting expects it: growing with √y, or with y.
            FitInput in = twoPeaks();
            // The generator starts afresh for each combination, so both losses are tried on the
            // same noisy curve.
            std::mt19937_64 random(3);
            std::normal_distribution<double> gauss(0.0, 1.0);
            for (double& y : in.I) {
                // The floor keeps the noise from vanishing in the tails. At y = 0 the Poisson case
                // still has 0.003 × √0.01 = 0.0003 and the relative case 0.005 × 0.01 = 0.00005.
                const double level = std::max(y, 0.01);
                y += gauss(random) * (weighting == Weighting::Poisson ? 0.003 * std::sqrt(level)
                                                                      : 0.005 * level);
            }
            in.peakCount = 2;
            in.weighting = weighting;
            in.loss = loss;
            const FitResult r = fitCurve(in);
            ASSERT_EQ(r.peaks.size(), 2u);
            EXPECT_NEAR(r.peaks[0].Et.value, 0.9, 0.02);
            EXPECT_NEAR(r.peaks[1].Et.value, 1.2, 0.02);
            EXPECT_LT(r.fom, 2);
        }
    }
}

TEST(Fit, ManyCurvesGiveTheSameAnswersOnAnyThreadCount)
{
    std::vector<FitInput> inputs;
    for (unsigned seed = 1; seed <= 4; ++seed)
        inputs.push_back(twoPeaks(0.01, seed));
    inputs.push_back(FitInput{}); // an empty curve: its error, the others unharmed
    // Two readings without signal are enough to be refused, with the message checked at the end.
    inputs.back().T = {1, 2};
    inputs.back().I = {0, 0};
    std::size_t calls = 0;
    const auto one = fitMany(inputs, 1);
    const auto two = fitMany(inputs, 2, [&](std::size_t done, std::size_t total) {
        // One call is expected per curve, the refused one included. The plain counter relies on
        // two callbacks not running at once.
        ++calls;
        EXPECT_LE(done, total);
    });
    EXPECT_EQ(calls, inputs.size());
    ASSERT_EQ(one.size(), inputs.size());
    // The last input is left out, as it has an error and no result.
    for (std::size_t k = 0; k + 1 < inputs.size(); ++k) {
        ASSERT_TRUE(one[k].result && two[k].result) << k;
        ASSERT_EQ(one[k].result->peaks.size(), two[k].result->peaks.size());
        // The energies must be equal to the last bit: the number of threads may change when a
        // curve is fitted, but not its arithmetic.
        for (std::size_t p = 0; p < one[k].result->peaks.size(); ++p)
            EXPECT_EQ(one[k].result->peaks[p].Et.value, two[k].result->peaks[p].Et.value);
    }
    EXPECT_FALSE(one.back().result);
    EXPECT_EQ(one.back().error, "the signal is zero everywhere");
}

} // namespace
} // namespace tsc::fit
