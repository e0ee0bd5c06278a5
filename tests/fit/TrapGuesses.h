#pragma once
// Traps as the tests of the fit's stages write them, and the guesses that start a
// configuration exactly at them.

#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

struct Trap {
    double Tm, Et, height; // K, eV, in the curve's units
};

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
