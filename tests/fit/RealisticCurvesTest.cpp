// The fit on curves made to look measured: overlapping first-order peaks, a black-body
// rise at the hot end, a thermometer that jitters (readings out of order), counting noise
// (Poisson, in counts), each from a fixed seed. What a researcher would check: the count
// within one of the true one, every peak within the frequency window and within the
// readings, no energy or frequency on a bound, and a given count of n peaks never fitting
// worse than n − 1.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/Fit.h"
#include "fit/PeakModel.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;

struct Trap {
    double Tm, Et, counts; // K, eV, the peak's height in counts
    // The spread of depths, relative: nine levels from Et·(1 − 2 spread) to Et·(1 + 2 spread)
    // of one frequency factor, weighted as a normal distribution, 0 for one level.
    double spread = 0;
};

struct MeasuredCase {
    std::string name;
    std::vector<Trap> traps;
    double blackBody;   // counts at the last reading, 0 for none
    double dark;        // counts of every reading without light
    double jitter;      // K, the thermometer's standard deviation
    unsigned seed;
};

// 250 readings of 1.8 K from 300 K at 5 K/s, as a TL reader gives them.
FitInput measured(const MeasuredCase& c)
{
    std::mt19937_64 random(c.seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    FitInput in;
    const double T0 = 300, step = 1.8;
    const double Tend = T0 + step * 249;
    for (int i = 0; i < 250; ++i) {
        const double T = T0 + step * i;
        double mean = c.dark + c.blackBody * std::exp((T - Tend) / 25);
        for (const Trap& t : c.traps) {
            if (t.spread == 0) {
                mean += PeakCurve<double>(PeakModel::FirstOrder, t.Tm, t.counts, t.Et, 1, T0, kEvTool).value(T);
                continue;
            }
            // Tm rises with the depth at one frequency factor, nearly in proportion.
            double weights = 0, sum = 0;
            for (int k = -4; k <= 4; ++k) {
                const double x = k / 2.0, w = std::exp(-0.5 * x * x), d = 1 + t.spread * x;
                weights += w;
                sum += w * PeakCurve<double>(PeakModel::FirstOrder, t.Tm * d, t.counts, t.Et * d, 1, T0, kEvTool).value(T);
            }
            mean += sum / weights;
        }
        std::poisson_distribution<long> counts(std::max(mean, 1e-9));
        in.T.push_back(T + c.jitter * gauss(random));
        in.I.push_back(static_cast<double>(counts(random)));
    }
    in.betaKPerMin = 300;
    in.automaticBackground = true;
    in.nuRange = FrequencyWindow{};
    return in;
}

const MeasuredCase kCases[] = {
    {"one peak", {{420, 1.1, 5000}}, 0, 20, 0.3, 1},
    {"two apart", {{390, 0.95, 3000}, {520, 1.4, 8000}}, 0, 10, 0.3, 2},
    {"two overlapping", {{410, 1.0, 6000}, {445, 1.15, 4000}}, 0, 10, 0.5, 3},
    {"three and a black body", {{380, 0.9, 2000}, {450, 1.2, 9000}, {560, 1.6, 5000}}, 3000, 15, 0.3, 4},
    {"a shoulder", {{430, 1.05, 10000}, {470, 1.3, 2500}}, 500, 30, 0.4, 5},
    {"four of LiF's kind", {{400, 1.2, 1500}, {440, 1.3, 4000}, {480, 1.45, 9000}, {540, 1.8, 6000}}, 0, 20, 0.3, 6},
};

// Every peak in the frequency window and among the readings, none on a bound.
void expectPlausible(const FitInput& in, const FitResult& r)
{
    const double Tlo = *std::min_element(in.T.begin(), in.T.end());
    const double Thi = *std::max_element(in.T.begin(), in.T.end());
    for (const PeakResult& p : r.peaks) {
        ASSERT_TRUE(p.nu.has_value());
        EXPECT_GE(p.nu->value, 1e5);
        EXPECT_LE(p.nu->value, 1e23);
        EXPECT_GE(p.Tm.value, Tlo);
        EXPECT_LE(p.Tm.value, Thi);
    }
    for (const FitWarning& w : r.warnings)
        EXPECT_NE(w.kind, WarningKind::OnBound) << w.text;
}

TEST(RealisticCurves, CountWithinOneAndEveryPeakPlausible)
{
    for (const MeasuredCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const FitInput in = measured(c);
        const FitResult r = fitCurve(in);
        EXPECT_LE(std::abs(static_cast<int>(r.peaks.size()) - static_cast<int>(c.traps.size())), 1)
            << r.peaks.size() << " peaks";
        expectPlausible(in, r);
        // Counting noise alone, about 1/√counts of the signal: a few per cent at most.
        EXPECT_LT(r.fom, 5.0);
    }
}

// Nine overlapping peaks as LiF:Mg,Ti shows them (the main one near 512 K at 5 K/s, its
// neighbours a tenth of it and less, a black body at the hot end): the count within one of
// nine at the FOM of the noise, every peak plausible and the main one where it is. Climbing
// from one peak, every count below nine has a broad peak standing for several, pressed
// against the frequency window; only the chain down from every peak the curve shows at
// once finds the nine.
TEST(RealisticCurves, NinePeaksOfLiFsKindAreFound)
{
    const std::vector<Trap> lif = {{395, 1.10, 600},  {430, 1.25, 1800}, {462, 1.45, 3750},
                                   {490, 1.65, 6750}, {512, 2.05, 15000}, {538, 1.80, 1050},
                                   {563, 1.90, 750},  {593, 2.00, 600},  {623, 2.10, 450}};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        FitInput in = measured({"LiF", lif, 120, 20, 0.3, seed});
        std::vector<FitStage> stages;
        in.progress = [&](const FitProgressStep& s) { stages.push_back(s.stage); };
        const FitResult r = fitCurve(in);
        expectPlausible(in, r);
        // The chain's steps are told between the climb's and the final fit's.
        EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end()));
        EXPECT_GE(r.peaks.size(), 8u);
        EXPECT_LE(r.peaks.size(), 10u);
        EXPECT_LT(r.fom, 2.0);
        const auto main = std::max_element(r.peaks.begin(), r.peaks.end(), [](const PeakResult& a, const PeakResult& b) {
            return a.Im.value < b.Im.value;
        });
        ASSERT_NE(main, r.peaks.end());
        // Within what analyses of the same peak differ by (1.9 to 2.2 eV are published).
        EXPECT_NEAR(main->Tm.value, 512, 1.5);
        EXPECT_NEAR(main->Et.value, 2.05, 0.2);
    }
}

// The same nine traps at a low dose (the main peak 2000 counts, the coolest 80): every
// count from three up has a small peak pressed against the window on the exponential
// background the search climbs on, and the search stopped at two peaks at FOM 12.6 %,
// where a refused count fits at a quarter of it. Searched once more with such fits
// admitted on a simpler background, the answer has the peaks the curve shows.
TEST(RealisticCurves, ALowDoseCurveIsNotLeftAtTwoPeaks)
{
    std::vector<Trap> low = {{395, 1.10, 600},  {430, 1.25, 1800}, {462, 1.45, 3750},
                             {490, 1.65, 6750}, {512, 2.05, 15000}, {538, 1.80, 1050},
                             {563, 1.90, 750},  {593, 2.00, 600},  {623, 2.10, 450}};
    const double dose = 0.133; // of the main peak's 15000 counts
    for (Trap& t : low)
        t.counts *= dose;
    const FitInput in = measured({"LiF, low dose", low, 120 * dose, 20, 0.3, 6});
    const FitResult r = fitCurve(in);
    expectPlausible(in, r);
    EXPECT_GE(r.peaks.size(), 6u);
    EXPECT_LT(r.fom, 5.0);
}

// Nine traps of LiF's kind whose depths spread (σ 0.5–1 % of Et: the model error of a
// single level, as real peaks show it), and the same at a low dose: the small peaks' widths
// are left open by the data, so that every count from six up ends with a small peak's
// frequency factor on the window's edge or its energy unpinned, and the search stopped at
// two to five peaks at FOM 4–13 %. With that peak's energy held where its frequency factor
// is the other peaks' mean, the answer has eight or nine peaks at the noise's FOM, each held
// energy told.
TEST(RealisticCurves, PeaksWhoseWidthsTheDataLeaveOpenAreHeld)
{
    const std::vector<Trap> lif = {{395, 1.10, 600},  {430, 1.25, 1800}, {462, 1.45, 3750},
                                   {490, 1.65, 6750}, {512, 2.05, 15000}, {538, 1.80, 1050},
                                   {563, 1.90, 750},  {593, 2.00, 600},  {623, 2.10, 450}};
    struct Case {
        double spread;
        double dose;
        unsigned seed;
        std::size_t fewest;
        double fom;
    };
    // 0.005, seed 9: every fit the climb and the chain made of the refused counts has a broad
    // peak for two hot ones, which no hold mends; searched as a given count, nine peaks
    // with one that a hold takes (two peaks at 12.4 % without that search).
    // The low doses, seeds 2, 2 and 6: every refused count has one broad peak for the small
    // hot ones, which held alone fits far worse than the data allow; held all the same,
    // with held peaks added where the residual says, seven to nine peaks (two peaks at
    // 13.2 % and 12.9 %, and one at 22.4 %, without them).
    // 0.01, seed 18, and 0.015, seed 13: the answer two or three general-order peaks at
    // 12.5-13.2 %, the refused first-order counts' needles mended by the same ladder.
    // 0.015, seed 9: the refused nine have a level and a broad peak beside it for the main
    // peak's spread, a pair by place that their shapes tell apart (two peaks at 12.5 %
    // where they are judged by place alone).
    const Case cases[] = {{0.005, 1, 1, 9, 2.0}, {0.005, 1, 6, 9, 2.0}, {0.005, 1, 9, 9, 2.0},
                          {0.01, 1, 1, 9, 2.0},  {0.01, 1, 2, 8, 2.0},  {0.01, 1, 6, 9, 2.0},
                          {0.015, 1, 9, 9, 2.0}, {0, 0.133, 3, 8, 4.0}, {0, 0.133, 7, 8, 4.0},
                          {0.01, 0.133, 2, 7, 4.0},  {0, 0.067, 2, 8, 5.0},  {0.005, 0.067, 6, 8, 5.0},
                          {0.01, 1, 18, 7, 2.0},     {0.015, 1, 13, 7, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "spread " << c.spread << ", dose " << c.dose << ", seed " << c.seed);
        std::vector<Trap> traps = lif;
        for (Trap& t : traps) {
            t.spread = c.spread;
            t.counts *= c.dose;
        }
        FitInput in = measured({"LiF", traps, 120 * c.dose, 20, 0.3, c.seed});
        std::vector<FitStage> stages;
        in.progress = [&](const FitProgressStep& s) { stages.push_back(s.stage); };
        const FitResult r = fitCurve(in);
        expectPlausible(in, r);
        // A search run once more (a far worse answer, a count searched as a given one) is
        // told as the chain's steps are.
        EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end()));
        EXPECT_GE(r.peaks.size(), c.fewest);
        EXPECT_LT(r.fom, c.fom);
        for (std::size_t k = 0; k < r.peaks.size(); ++k) {
            const PeakResult& p = r.peaks[k];
            if (!p.Et.held)
                continue;
            EXPECT_TRUE(p.Et.fixed);
            EXPECT_EQ(p.Et.error, 0);
            // Inside the window, not on its edge.
            EXPECT_GT(p.nu->value, 1e6);
            EXPECT_LT(p.nu->value, 1e22);
            const auto told = std::find_if(r.warnings.begin(), r.warnings.end(), [&](const FitWarning& w) {
                return w.kind == WarningKind::Held && w.peak == static_cast<int>(k);
            });
            EXPECT_NE(told, r.warnings.end()) << "peak " << k + 1;
        }
    }
}

// A curve of tests/fit/fixtures (bench/fit/tld-like.py: 1 K/s, 251 readings), as
// tsccurve fit reads it with --beta 60: the window and the background and the kinetic
// order chosen, as the defaults are.
FitInput fixtureCurve(const std::string& name)
{
    FitInput in;
    std::ifstream file(std::string(TSC_FIT_FIXTURES) + "/" + name);
    std::string line;
    while (std::getline(file, line)) {
        double T = 0, I = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &T, &I) == 2) {
            in.T.push_back(T);
            in.I.push_back(I);
        }
    }
    in.betaKPerMin = 60;
    in.automaticBackground = true;
    in.automaticModel = true;
    in.nuRange = FrequencyWindow{};
    return in;
}

// Two curves written by bench/fit/tld-like.py where the count stopped short: the held
// peaks' ladder (each peak more held at the others' mean frequency factor) finds the peaks
// the curve shows, first order, every one plausible.
TEST(RealisticCurves, TheHeldPeaksLadderFindsThePeaksTheCurvesShow)
{
    struct Case {
        const char* file;
        std::size_t fewest;
        double fom;
    };
    const Case cases[] = {
        // 1 % spread, seed 14: first order fits the widened main peak as two needles against
        // the window's top and a broad peak on its floor, so every count from five up was
        // refused, and the kinetic order's choice took two general-order peaks at FOM 5.1 %,
        // five times the refused nine's.
        {"lif-spread-14.csv", 8, 2.0},
        // Low dose (0.005, 2000), seed 12: the ladder's first place for one peak more, where
        // the residual is highest, is the last reading (part of the black body's rise the
        // exponential background leaves), where a peak is not one the data show; it stopped
        // there at six peaks (4.13 %) until the place a scan of single peaks fills best was
        // tried too.
        {"lif-low-12.csv", 8, 3.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FitInput in = fixtureCurve(c.file);
        ASSERT_EQ(in.T.size(), 251u);
        const FitResult r = fitCurve(in);
        expectPlausible(in, r);
        EXPECT_GE(r.peaks.size(), c.fewest);
        EXPECT_LT(r.fom, c.fom);
        for (const PeakResult& p : r.peaks)
            EXPECT_EQ(p.model, PeakModel::FirstOrder);
    }
}

double squares(const FitInput& in, const FitResult& r)
{
    double sum = 0;
    for (std::size_t i = 0; i < in.I.size(); ++i)
        sum += (in.I[i] - r.fitted[i]) * (in.I[i] - r.fitted[i]);
    return sum;
}

// Without the frequency window a given count's fit is never worse than with it: the
// windowed fit is a point of the wider box. Nine peaks given on a LiF-like curve without
// spread (bench/fit/tld-like.py 7 0): the search without the window ended at FOM 1.36 %,
// the window's at 1.14 %.
TEST(RealisticCurves, AGivenCountWithoutTheWindowFitsNoWorseThanWithIt)
{
    FitInput windowed = fixtureCurve("lif-7.csv");
    ASSERT_EQ(windowed.T.size(), 251u);
    windowed.peakCount = 9;
    FitInput free = windowed;
    free.nuRange.reset();
    const FitResult inside = fitCurve(windowed), outside = fitCurve(free);
    ASSERT_EQ(outside.peaks.size(), 9u);
    EXPECT_LE(squares(free, outside), squares(windowed, inside) * (1 + 1e-9));
    EXPECT_LE(outside.fom, inside.fom * (1 + 1e-9));
}

// The same first-order peaks fitted as general order: searched with their orders free
// from the start, the climb stopped at two or three broad peaks (FOM 9 %); the search from
// first order finds the nine, and a peak whose order goes to 1 is reported first order,
// not as an order on its bound.
TEST(RealisticCurves, NinePeaksOfLiFsKindAsGeneralOrder)
{
    const std::vector<Trap> lif = {{395, 1.10, 600},  {430, 1.25, 1800}, {462, 1.45, 3750},
                                   {490, 1.65, 6750}, {512, 2.05, 15000}, {538, 1.80, 1050},
                                   {563, 1.90, 750},  {593, 2.00, 600},  {623, 2.10, 450}};
    FitInput in = measured({"LiF", lif, 120, 20, 0.3, 1});
    in.model = PeakModel::GeneralOrder;
    const FitResult r = fitCurve(in);
    expectPlausible(in, r);
    EXPECT_GE(r.peaks.size(), 8u);
    EXPECT_LE(r.peaks.size(), 10u);
    EXPECT_LT(r.fom, 2.0);
    int firstOrder = 0;
    for (const PeakResult& p : r.peaks)
        firstOrder += p.model == PeakModel::FirstOrder;
    EXPECT_GT(firstOrder, 0);
}

// The kinetic order chosen (the default of tsccurve fit and the window): first-order
// curves keep first order; two peaks of order 1.5 are fitted as general order, at the FOM
// of their noise, where first order leaves a FOM twice that and energies a fifth low.
TEST(RealisticCurves, TheKineticOrderIsChosen)
{
    for (const MeasuredCase& c : {kCases[2], kCases[3]}) {
        SCOPED_TRACE(c.name);
        FitInput in = measured(c);
        in.automaticModel = true;
        const FitResult r = fitCurve(in);
        EXPECT_TRUE(r.automaticModel);
        for (const PeakResult& p : r.peaks)
            EXPECT_EQ(p.model, PeakModel::FirstOrder);
    }
    FitInput in = measured({"none", {}, 0, 10, 0.3, 8});
    const double T0 = 300;
    for (std::size_t i = 0; i < in.T.size(); ++i) {
        const double T = T0 + 1.8 * static_cast<double>(i);
        const double mean = 10 + PeakCurve<double>(PeakModel::GeneralOrder, 410, 6000, 1.0, 1.5, T0, kEvTool).value(T) +
                            PeakCurve<double>(PeakModel::GeneralOrder, 500, 4000, 1.3, 1.5, T0, kEvTool).value(T);
        std::mt19937_64 random(i);
        in.I[i] = static_cast<double>(std::poisson_distribution<long>(mean)(random));
    }
    FitInput firstOrder = in;
    firstOrder.automaticModel = false;
    in.automaticModel = true;
    const FitResult chosen = fitCurve(in), first = fitCurve(firstOrder);
    expectPlausible(in, chosen);
    ASSERT_EQ(chosen.peaks.size(), 2u);
    for (const PeakResult& p : chosen.peaks) {
        EXPECT_EQ(p.model, PeakModel::GeneralOrder);
        EXPECT_NEAR(p.order.value, 1.5, 3 * p.order.error + 0.05);
    }
    EXPECT_NEAR(chosen.peaks[0].Et.value, 1.0, 3 * chosen.peaks[0].Et.error + 0.02);
    EXPECT_NEAR(chosen.peaks[1].Et.value, 1.3, 3 * chosen.peaks[1].Et.error + 0.02);
    EXPECT_LT(chosen.fom, 0.6 * first.fom);
    // Counts given: two freed peaks fit better than three first-order ones, so three are
    // those two with one more, and so on: one peak more never fits worse.
    double before = INFINITY;
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        in.peakCount = n;
        const double now = squares(in, fitCurve(in));
        EXPECT_LE(now, before * (1 + 1e-9));
        before = std::min(before, now);
    }
}

// Four broad peaks of order 1.5 as NaCl shows them, each a spread of depths, on 1000
// readings: first order fits them with five peaks (FOM 2.1 %), whose freed fit is not
// plausible (two freed peaks for one); freed from the count below, the four come back with
// their order (1.6 %).
TEST(RealisticCurves, FourPeaksOfAHigherOrderKeepTheirCount)
{
    FitInput in;
    const double T0 = 300, step = 0.35;
    std::mt19937_64 random(3);
    std::normal_distribution<double> gauss(0.0, 0.3);
    const Trap traps[] = {{375, 0.95, 3000}, {425, 1.10, 5000}, {490, 1.25, 2500}, {555, 1.45, 4000}};
    for (int i = 0; i < 1000; ++i) {
        const double T = T0 + step * i;
        double mean = 20 + 600 * std::exp((T - (T0 + step * 999)) / 25);
        // Each trap a narrow spread of depths (σ 2 % of Et), its slices' maxima moving with
        // their depths.
        for (const Trap& t : traps)
            for (int z = -2; z <= 2; ++z) {
                const double share = 1 + 0.02 * z, weight = std::exp(-0.5 * z * z) / 2.4837;
                mean += weight * PeakCurve<double>(PeakModel::GeneralOrder, t.Tm * share, t.counts, t.Et * share,
                                                   1.5, T0, kEvTool).value(T);
            }
        in.T.push_back(T + gauss(random));
        in.I.push_back(static_cast<double>(std::poisson_distribution<long>(mean)(random)));
    }
    in.betaKPerMin = 120;
    in.automaticBackground = true;
    in.automaticModel = true;
    in.nuRange = FrequencyWindow{};
    const FitResult r = fitCurve(in);
    expectPlausible(in, r);
    ASSERT_EQ(r.peaks.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(r.peaks[k].model, PeakModel::GeneralOrder);
        // (The spread of depths fits as a broader level, a sixth shallower.)
        EXPECT_NEAR(r.peaks[k].Tm.value, traps[k].Tm, 3);
    }
    EXPECT_LT(r.fom, 1.8);
}

// The strongest peak of each curve comes back within three of its standard errors.
TEST(RealisticCurves, StrongestPeakWithinItsErrors)
{
    for (const MeasuredCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const FitResult r = fitCurve(measured(c));
        const Trap& strongest = *std::max_element(c.traps.begin(), c.traps.end(), [](const Trap& a, const Trap& b) {
            return a.counts < b.counts;
        });
        const auto near = std::min_element(r.peaks.begin(), r.peaks.end(), [&](const PeakResult& a, const PeakResult& b) {
            return std::fabs(a.Tm.value - strongest.Tm) < std::fabs(b.Tm.value - strongest.Tm);
        });
        ASSERT_NE(near, r.peaks.end());
        EXPECT_NEAR(near->Tm.value, strongest.Tm, std::max(3 * near->Tm.error, 1.0));
        EXPECT_NEAR(near->Et.value, strongest.Et, 3 * near->Et.error + 0.02 * strongest.Et);
    }
}

// One peak more never fits worse, χ² nor FOM: the answer for n peaks is no worse than the
// one for n − 1, with the order given and with it chosen, the background given and chosen
// (the flint records' fits with both chosen: four peaks 2.35 %, five 2.80 %).
TEST(RealisticCurves, OneMorePeakNeverFitsWorse)
{
    for (const MeasuredCase& c : kCases) {
        for (bool automaticModel : {false, true}) {
            for (bool automaticBackground : {false, true}) {
                SCOPED_TRACE(c.name + (automaticModel ? ", order chosen" : "") +
                             (automaticBackground ? ", background chosen" : ""));
                FitInput in = measured(c);
                in.automaticModel = automaticModel;
                in.automaticBackground = automaticBackground;
                in.background.kind = c.blackBody > 0 ? BackgroundKind::Exponential : BackgroundKind::Constant;
                double before = INFINITY, fomBefore = INFINITY;
                for (int n = 1; n <= static_cast<int>(c.traps.size()) + 2; ++n) {
                    SCOPED_TRACE(n);
                    in.peakCount = n;
                    const FitResult r = fitCurve(in);
                    ASSERT_EQ(r.peaks.size(), static_cast<std::size_t>(n));
                    const double now = squares(in, r);
                    EXPECT_LE(now, before * (1 + 1e-9));
                    EXPECT_LE(r.fom, fomBefore * (1 + 1e-9));
                    before = now;
                    fomBefore = r.fom;
                }
            }
        }
    }
}

// A given count is the answer's count with an order model too: freed from first order, a
// peak with a flaw (the one more than the curve holds) stays, at its place in the fit.
// Quartz's 110 °C peak and its 325 and 375 °C ones, levels with a spread of depths, on a
// black body: four given were fitted as three.
TEST(RealisticCurves, AGivenCountKeepsItsPeaksWithAnOrderModel)
{
    const MeasuredCase quartz{
        "quartz", {{383, 0.97, 20000, 0.005}, {598, 1.6, 6000, 0.02}, {648, 1.75, 9000, 0.02}}, 4000, 30, 0.3, 8};
    FitInput in = measured(quartz);
    in.model = PeakModel::GeneralOrder;
    in.automaticModel = false;
    in.peakCount = 4;
    EXPECT_EQ(fitCurve(in).peaks.size(), 4u);
}

// A curve with no peak, the dark counts and a black body's rise, is background alone.
TEST(RealisticCurves, BackgroundAloneHasNoPeak)
{
    const MeasuredCase dark{"dark", {}, 2000, 12, 0.3, 7};
    const FitResult r = fitCurve(measured(dark));
    EXPECT_TRUE(r.peaks.empty()) << r.peaks.size() << " peaks, the first at " << r.peaks[0].Tm.value;
    EXPECT_NE(r.background.kind, BackgroundKind::None);
    EXPECT_TRUE(r.peakCountChosen);
}

// A window that leaves out the true frequency factor holds the peak on its edge, and says so.
TEST(RealisticCurves, FrequencyWindowIsABound)
{
    FitInput in = measured(kCases[0]); // ν of 1.1 eV at 420 K and 5 K/s: about 1e12 Hz
    in.nuRange = FrequencyWindow{1e5, 1e9};
    in.peakCount = 1;
    const FitResult r = fitCurve(in);
    ASSERT_EQ(r.peaks.size(), 1u);
    ASSERT_TRUE(r.peaks[0].nu.has_value());
    EXPECT_NEAR(r.peaks[0].nu->value, 1e9, 1e9 * 1e-6);
    bool told = false;
    for (const FitWarning& w : r.warnings)
        told = told || w.text == "peak 1: ν is on its upper bound 1e+09 Hz";
    EXPECT_TRUE(told);
    // Without a window the same curve gives its own ν, above the window.
    in.nuRange.reset();
    const FitResult free = fitCurve(in);
    EXPECT_GT(free.peaks[0].nu->value, 1e10);
}

// Restarts and a count's starts run at once on more threads: the answer is the same, bit
// for bit, and so is the work.
TEST(RealisticCurves, SameAnswerOnOneThreadOrThree)
{
    for (const MeasuredCase& c : {kCases[3], kCases[4]}) {
        SCOPED_TRACE(c.name);
        const FitInput in = measured(c);
        const FitResult one = fitCurve(in, 1), three = fitCurve(in, 3);
        ASSERT_EQ(one.peaks.size(), three.peaks.size());
        for (std::size_t k = 0; k < one.peaks.size(); ++k) {
            EXPECT_EQ(one.peaks[k].Tm.value, three.peaks[k].Tm.value);
            EXPECT_EQ(one.peaks[k].Im.value, three.peaks[k].Im.value);
            EXPECT_EQ(one.peaks[k].Et.value, three.peaks[k].Et.value);
            EXPECT_EQ(one.peaks[k].Et.error, three.peaks[k].Et.error);
        }
        EXPECT_EQ(one.fom, three.fom);
        EXPECT_EQ(one.iterations, three.iterations);
    }
}



} // namespace
} // namespace tsc::fit
