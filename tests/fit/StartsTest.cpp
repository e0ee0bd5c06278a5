// Where the search's peaks start, on prepared curves: the finder's guesses kept inside the
// frequency window, and the scanned peak that fills what a fit leaves.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "fit/CountChoice.h"
#include "fit/FrequencyParameter.h"
#include "fit/ParameterBounds.h"
#include "fit/PreparedCurve.h"
#include "fit/SparseStarts.h"
#include "fit/Starts.h"
#include "TrapGuesses.h"

namespace tsc::fit {
namespace {

const double kEvTool = 1.38e-23 / 1.602e-19;


// Readings of 1.2 K from 300 K at 1 K/s; with `jitter` the thermometer wanders and the
// counts are Poisson's.
FitInput curveOf(const std::vector<Trap>& traps, double jitter = 0, unsigned seed = 1)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    FitInput in;
    for (int i = 0; i < 251; ++i) {
        const double T = 300 + 1.2 * i;
        double mean = 0;
        for (const Trap& t : traps)
            mean += PeakCurve<double>(PeakModel::FirstOrder, t.Tm, t.height, t.Et, 1, 300, kEvTool).value(T);
        if (jitter > 0) {
            std::poisson_distribution<long> counts(std::max(mean + 20, 1e-9));
            in.T.push_back(T + jitter * gauss(random));
            in.I.push_back(static_cast<double>(counts(random)));
        } else {
            in.T.push_back(T);
            in.I.push_back(mean);
        }
    }
    in.betaKPerMin = 60;
    in.nuRange = FrequencyWindow{};
    return in;
}

const std::vector<Trap> kThree = {{400, 1.1, 3000}, {445, 1.3, 5000}, {500, 1.5, 2000}};

// A fit that holds all but one of the curve's peaks: the best scanned peak stands where
// the missing one does (within the scan's step of a sixtieth of the readings).
TEST(Starts, ScannedPeakStandsWhereTheFitFallsShort)
{
    const FitInput in = curveOf(kThree);
    const Prepared p = prepareCurve(in);
    const double step = (p.Thi - p.Tlo) / 60;
    for (std::size_t missing = 0; missing < kThree.size(); ++missing) {
        SCOPED_TRACE(missing);
        std::vector<Trap> others = kThree;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(missing));
        Trial t;
        t.config = configure(p, guessesFor(others, p), BackgroundKind::None);
        const std::vector<PeakGuess> scanned = scannedGuesses(p, t, 2);
        ASSERT_FALSE(scanned.empty());
        EXPECT_NEAR(scanned[0].Tm, kThree[missing].Tm, step);
        EXPECT_GT(scanned[0].Im, 0);
        // Left out of a fit that holds it, it is found again the same way.
        Trial all;
        all.config = configure(p, guessesFor(kThree, p), BackgroundKind::None);
        std::size_t k = 0;
        while (all.config.box.values[kPeakParameters * k + kTm] != kThree[missing].Tm)
            ++k;
        const std::vector<PeakGuess> instead = scannedGuesses(p, all, 1, static_cast<int>(k));
        ASSERT_EQ(instead.size(), 1u);
        EXPECT_NEAR(instead[0].Tm, kThree[missing].Tm, step);
    }
}

// On a jittered, counted curve the finder's curvature minima include the noise's, narrow
// beyond any trap: each guess keeps an energy the window allows at its Tm, and no two
// stand within half a width of each other.
TEST(Starts, FinderGuessesStayInsideTheWindow)
{
    const std::vector<Trap> lif = {{375, 1.10, 2000}, {410, 1.25, 6000}, {440, 1.45, 12500},
                                   {468, 1.65, 22500}, {490, 2.05, 50000}, {515, 1.80, 3500}};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const FitInput in = curveOf(lif, 0.3, seed);
        const Prepared p = prepareCurve(in);
        const std::vector<PeakGuess> guesses = startingGuesses(p);
        ASSERT_FALSE(guesses.empty());
        for (std::size_t a = 0; a < guesses.size(); ++a) {
            const PeakGuess& g = guesses[a];
            EXPECT_GE(g.Et, energyOfLogFrequency(g.Tm, p.logFrequencyLower, p.kEv) * (1 - 1e-12)) << g.Tm;
            EXPECT_LE(g.Et, energyOfLogFrequency(g.Tm, p.logFrequencyUpper, p.kEv) * (1 + 1e-12)) << g.Tm;
            for (std::size_t b = 0; b < a; ++b)
                EXPECT_GE(std::fabs(g.Tm - guesses[b].Tm), 0.5 * std::min(g.width, guesses[b].width));
        }
    }
}

// Nine overlapping peaks of LiF's kind, jittered and counted: the sparse sum has a guess
// within a third of a width of each (8 K), at about its height. (The jitter on a steep
// flank shows as a small peak besides now and then: the fit takes those out.)
TEST(Starts, SparseSumFindsEveryOverlappingPeak)
{
    const std::vector<Trap> lif = {{375, 1.10, 2000}, {410, 1.25, 6000},  {440, 1.45, 12500},
                                   {468, 1.65, 22500}, {490, 2.05, 50000}, {515, 1.80, 3500},
                                   {540, 1.90, 2500}, {570, 2.00, 2000},  {600, 2.10, 1500}};
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const FitInput in = curveOf(lif, 0.3, seed);
        const Prepared p = prepareCurve(in);
        const std::vector<PeakGuess> guesses = sparseGuesses(p, kMaxPeakCount);
        for (const Trap& t : lif) {
            SCOPED_TRACE(t.Tm);
            const auto near = std::min_element(guesses.begin(), guesses.end(), [&](const PeakGuess& a, const PeakGuess& b) {
                return std::fabs(a.Tm - t.Tm) < std::fabs(b.Tm - t.Tm);
            });
            ASSERT_NE(near, guesses.end());
            EXPECT_NEAR(near->Tm, t.Tm, 8.0);
            EXPECT_NEAR(near->Im * p.yScale, t.height, 0.5 * t.height);
        }
    }
}

// The peak a refusal blames is the one the reason names: the search takes it out.
TEST(CountChoiceFlaw, NamesThePeakItBlames)
{
    const FitInput in = curveOf(kThree);
    const Prepared p = prepareCurve(in);
    for (std::size_t k = 0; k < kThree.size(); ++k) {
        SCOPED_TRACE(k);
        Trial t;
        t.config = configure(p, guessesFor(kThree, p), BackgroundKind::None);
        const std::size_t j = kPeakParameters * k;
        t.config.box.values[j + kEt] =
            energyOfLogFrequency(t.config.box.values[j + kTm], p.logFrequencyUpper, p.kEv);
        const PeakFlaw flaw = flawOf(p, t);
        EXPECT_EQ(flaw.peak, static_cast<int>(k));
        EXPECT_EQ(flaw.kind, FlawKind::OnBound);
        EXPECT_EQ(flaw.reason, "peak " + std::to_string(k + 1) + "'s frequency factor is on a bound of its window");
    }
    Trial fine;
    fine.config = configure(p, guessesFor(kThree, p), BackgroundKind::None);
    fine.squares = 0;
    EXPECT_EQ(flawOf(p, fine).reason, "");
    EXPECT_EQ(flawOf(p, fine).peak, -1);
}

} // namespace
} // namespace tsc::fit
