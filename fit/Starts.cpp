#include "Starts.h"

#include <algorithm>
#include <cmath>

#include "FrequencyParameter.h"
#include "ParameterBounds.h"
#include "PeakDictionary.h"
#include "PreparedCurve.h"

namespace tsc::fit {

namespace {

// The guesses (best first: in falling height, or gain) without those within half a width
// of a better one:
// on a noisy curve one peak's top can show several curvature minima, and two starts on
// one peak lead the fit into a minimum it does not leave.
std::vector<PeakGuess> distinctGuesses(const std::vector<PeakGuess>& guesses)
{
    std::vector<PeakGuess> kept;
    for (const PeakGuess& g : guesses) {
        bool near = false;
        for (const PeakGuess& k : kept)
            near = near || std::fabs(g.Tm - k.Tm) < 0.5 * std::min(g.width, k.width);
        if (!near)
            kept.push_back(g);
    }
    return kept;
}

// A guess's energy within the frequency window at its Tm, and the width that energy gives:
// a curvature minimum of the noise is narrower than any trap in the window can make.
PeakGuess withinWindow(const Prepared& p, PeakGuess g)
{
    if (std::isnan(p.logFrequencyLower) || !(g.Tm > 0))
        return g;
    const double lo = energyOfLogFrequency(g.Tm, p.logFrequencyLower, p.kEv);
    const double hi = energyOfLogFrequency(g.Tm, p.logFrequencyUpper, p.kEv);
    if (!(g.Et >= lo && g.Et <= hi)) {
        // Outside the window the guess's width says nothing: a trap of the window's middle.
        g.Et = energyOfLogFrequency(g.Tm, 0.5 * (p.logFrequencyLower + p.logFrequencyUpper), p.kEv);
        g.width = chenWidth(g.Tm, g.Et, p.kEv);
    }
    return g;
}

} // namespace

std::vector<PeakGuess> startingGuesses(const Prepared& p)
{
    const CurveData starts = startCurve(p.coarse);
    std::vector<PeakGuess> found = findPeaks(starts.T, starts.y, p.kEv);
    for (PeakGuess& g : found)
        g = withinWindow(p, g);
    std::vector<PeakGuess> guesses = distinctGuesses(found);
    if (guesses.empty()) {
        PeakGuess g;
        const auto top = std::max_element(p.coarse.y.begin(), p.coarse.y.end());
        g.Tm = p.coarse.T[static_cast<std::size_t>(top - p.coarse.y.begin())];
        g.Im = *top;
        g.Et = 1;
        guesses.push_back(g);
    }
    return guesses;
}

std::vector<PeakGuess> guessesOf(const Prepared& p, const Configuration& c)
{
    std::vector<PeakGuess> g;
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        const std::size_t j = kPeakParameters * k;
        PeakGuess q;
        q.Tm = c.box.values[j + kTm];
        q.Im = c.box.values[j + kIm];
        q.Et = c.box.values[j + kEt];
        q.width = chenWidth(q.Tm, q.Et, p.kEv);
        g.push_back(q);
    }
    return g;
}

bool residualGuess(const Prepared& p, const Trial& t, PeakGuess& out)
{
    const CurveData& data = p.coarse;
    const CurveLayout layout = layoutOf(p, t.config);
    const std::vector<double> yhat = curveValues(layout, data, t.config.box.values);
    std::vector<double> r(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        r[i] = data.y[i] - yhat[i];
    const int n = static_cast<int>(data.size());
    const SmoothedCurve s = smoothCurve(data.T, r, smoothingHalfWindow(n, relativeNoise(data.y)));
    std::size_t best = 0;
    for (std::size_t i = 0; i < data.size(); ++i)
        if (s.value[i] > s.value[best])
            best = i;
    if (!(s.value[best] > 0))
        return false;
    const double half = 0.5 * s.value[best];
    std::size_t lo = best, hi = best;
    while (lo > 0 && s.value[lo - 1] > half)
        --lo;
    while (hi + 1 < data.size() && s.value[hi + 1] > half)
        ++hi;
    out.Tm = data.T[best];
    out.Im = s.value[best];
    out.width = std::max(data.T[hi] - data.T[lo], 2 * (data.T.back() - data.T.front()) / n);
    out.Et = chenEnergy(out.Tm, out.width, p.kEv);
    if (!(out.Et > kEtLower))
        out.Et = 1;
    return true;
}

std::vector<PeakGuess> scannedGuesses(const Prepared& p, const Trial& t, std::size_t count,
                                      int without)
{
    const CurveData& data = p.coarse;
    const std::size_t n = data.size();
    const CurveLayout layout = layoutOf(p, t.config);
    std::vector<double> values = t.config.box.values;
    if (without >= 0)
        values[kPeakParameters * static_cast<std::size_t>(without) + kIm] = 0;
    const std::vector<double> yhat = curveValues(layout, data, values);
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = data.w[i] * (data.y[i] - yhat[i]);
    // Frequencies across the window (or a trap's usual 1e8–1e20 Hz without one), at the
    // readings' temperatures in steps of a sixtieth of their range.
    struct Candidate {
        PeakGuess g;
        double gain;
    };
    std::vector<Candidate> all;
    forEachDictionaryPeak(p, 60, 4, [&](double Tm, double, double Et, const std::vector<double>& shape) {
        double rs = 0, ss = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double s = data.w[i] * shape[i];
            rs += r[i] * s;
            ss += s * s;
        }
        if (rs > 0 && ss > 0 && std::isfinite(rs)) {
            PeakGuess g;
            g.Tm = Tm;
            g.Im = rs / ss;
            g.Et = Et;
            g.width = chenWidth(Tm, Et, p.kEv);
            all.push_back({g, rs * rs / ss});
        }
    });
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate& x, const Candidate& y) { return x.gain > y.gain; });
    std::vector<PeakGuess> best;
    for (const Candidate& c : all)
        best.push_back(c.g);
    best = distinctGuesses(best);
    if (best.size() > count)
        best.resize(count);
    return best;
}

std::vector<PeakGuess> splitWidest(const Prepared& p, const Configuration& c)
{
    std::vector<PeakGuess> g = guessesOf(p, c);
    if (g.empty())
        return g;
    // The widest for its temperature: a plateau of several traps fitted as one.
    std::size_t widest = 0;
    for (std::size_t k = 1; k < g.size(); ++k)
        if (g[k].width / g[k].Tm > g[widest].width / g[widest].Tm)
            widest = k;
    PeakGuess a = g[widest], b = g[widest];
    // Two peaks of half the width, a quarter of the width either side of the one.
    a.Tm -= 0.25 * g[widest].width;
    b.Tm += 0.25 * g[widest].width;
    a.width = b.width = 0.5 * g[widest].width;
    a.Et = chenEnergy(a.Tm, a.width, p.kEv);
    b.Et = chenEnergy(b.Tm, b.width, p.kEv);
    a.Im = b.Im = 0.6 * g[widest].Im;
    g[widest] = a;
    g.push_back(b);
    return g;
}

} // namespace tsc::fit
