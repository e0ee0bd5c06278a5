#include "SparseStarts.h"

#include <algorithm>
#include <cmath>

#include "FrequencyParameter.h"
#include "NonNegativeLeastSquares.h"
#include "PeakDictionary.h"
#include "ParameterBounds.h"
#include "Plausibility.h"
#include "PreparedCurve.h"

namespace tsc::fit {

namespace {

// The dictionary: a place every ninetieth of the readings' range (about a sixth of a
// LiF-like peak's width at 1 K/s), six frequencies across the window (each about three
// decades of a 1e5–1e23 Hz window apart, between which a peak's width changes by a
// third): finer costs columns, coarser leaves peaks between its places.
constexpr int kTemperatures = 90, kFrequencies = 6;

// The background's forms beside the peaks: a constant, a ramp, and rises towards the hot
// end with these decay lengths as shares of the readings' range.
constexpr double kRiseLengths[] = {0.03, 0.1, 0.3};

struct Atom {
    double Tm, L, height;
};

} // namespace

std::vector<PeakGuess> sparseGuesses(const Prepared& p, std::size_t most)
{
    const CurveData& data = p.coarse;
    const std::size_t n = data.size();
    if (n < 4)
        return {};
    std::vector<double> A;
    std::vector<Atom> atoms;
    forEachDictionaryPeak(p, kTemperatures, kFrequencies,
                          [&](double Tm, double L, double, const std::vector<double>& values) {
                              for (double v : values)
                                  if (!std::isfinite(v))
                                      return;
                              for (std::size_t i = 0; i < n; ++i)
                                  A.push_back(data.w[i] * values[i]);
                              atoms.push_back({Tm, L, 0});
                          });
    const std::size_t peakColumns = atoms.size();
    // The background's forms, so that no peak need stand for them.
    const double span = p.Thi - p.Tlo;
    for (std::size_t i = 0; i < n; ++i)
        A.push_back(data.w[i]);
    for (std::size_t i = 0; i < n; ++i)
        A.push_back(data.w[i] * (data.T[i] - p.Tlo) / span);
    for (double decay : kRiseLengths)
        for (std::size_t i = 0; i < n; ++i)
            A.push_back(data.w[i] * std::exp(((data.T[i] - p.Tlo) / span - 1) / decay));
    const std::size_t cols = A.size() / n;
    std::vector<double> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = data.w[i] * data.y[i];
    const std::vector<double> x = nonNegativeLeastSquares(A, n, cols, b);
    std::vector<Atom> used;
    for (std::size_t j = 0; j < peakColumns; ++j)
        if (x[j] > 0)
            used.push_back({atoms[j].Tm, atoms[j].L, x[j]});
    // Neighbours one width holds are one peak.
    std::vector<PeakGuess> guesses;
    std::vector<double> Ls;
    for (const Atom& a : used) {
        const double E = energyOfLogFrequency(a.Tm, a.L, p.kEv);
        const double w = chenWidth(a.Tm, E, p.kEv);
        if (!guesses.empty() && a.Tm - guesses.back().Tm < 0.5 * std::min(w, guesses.back().width)) {
            PeakGuess& g = guesses.back();
            const double total = g.Im + a.height;
            g.Tm = (g.Tm * g.Im + a.Tm * a.height) / total;
            Ls.back() = (Ls.back() * g.Im + a.L * a.height) / total;
            g.Im = total;
            g.Et = energyOfLogFrequency(g.Tm, Ls.back(), p.kEv);
            g.width = chenWidth(g.Tm, g.Et, p.kEv);
            continue;
        }
        PeakGuess g;
        g.Tm = a.Tm;
        g.Im = a.height;
        g.Et = E;
        g.width = w;
        guesses.push_back(g);
        Ls.push_back(a.L);
    }
    // A sum lower than the noise where it stands is the noise's.
    guesses.erase(std::remove_if(guesses.begin(), guesses.end(), [&](const PeakGuess& g) {
                      return !(g.Im >= kNoiseHeights * noiseAt(p, g.Tm));
                  }),
                  guesses.end());
    std::stable_sort(guesses.begin(), guesses.end(),
                     [](const PeakGuess& a, const PeakGuess& c) { return a.Im > c.Im; });
    if (guesses.size() > most)
        guesses.resize(most);
    return guesses;
}

} // namespace tsc::fit
