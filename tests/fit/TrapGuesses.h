#pragma once
// Traps as the tests of the fit's stages write them, the curve of their first-order peaks,
// and the guesses that start a configuration exactly at them.

#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"
#include "fit/PeakModel.h"

namespace tsc::fit {

struct Trap {
    double Tm, Et, height; // K, eV, in the curve's units
};

// `readings` readings of 1.2 K from 300 K at 1 K/s of the traps' first-order peaks on a
// level of `dark`, with a little alternating noise so that the noise the data show is not
// zero; within the default frequency window at the curve's rate.
inline FitInput trapCurve(const std::vector<Trap>& traps, int readings, double dark = 0)
{
    const double kEvTool = 1.38e-23 / 1.602e-19;
    FitInput in;
    for (int i = 0; i < readings; ++i) {
        const double T = 300 + 1.2 * i;
        double mean = dark + (i % 2 ? 3 : -3);
        for (const Trap& t : traps)
            mean += PeakCurve<double>(PeakModel::FirstOrder, t.Tm, t.height, t.Et, 1, 300, kEvTool).value(T);
        in.T.push_back(T);
        in.I.push_back(mean);
    }
    in.betaKPerMin = 60;
    in.nuRange = FrequencyWindow{};
    return in;
}

inline std::vector<PeakGuess> guessesFor(const std::vector<Trap>& traps, const Prepared& p)
{
    std::vector<PeakGuess> g;
    for (const Trap& t : traps) {
        PeakGuess q;
        q.Tm = t.Tm;
        q.Im = t.height / p.yScale;
        q.Et = t.Et;
        g.push_back(q);
    }
    return g;
}

} // namespace tsc::fit
