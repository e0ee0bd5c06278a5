#pragma once
// The Tstop method of thermal cleaning (McKeever, phys. stat. sol. (a) 62, 331 (1980)):
// curves of one sample, each measured after preheating it to a rising Tstop, and per curve
// the temperature of its first remaining peak and the initial-rise energy of its low side.
// Plotted against Tstop, Tm climbs a staircase for discrete traps (a plateau per trap while
// the preheat empties it, a step to the next once it is gone) and rises steadily for a
// distribution; the initial-rise energy follows it.
//
//   three first-order traps (0.7, 0.9, 1.1 eV at 1e10 Hz), curves at 2 K/min after Tstop
//   200 … 440 K, each fitted:
//   tstopAnalysis({{200, &in1, &fit1}, {260, &in2, &fit2}, …}, kToolConstants)
//     -> rows in rising Tstop: Tm 283.0 K while the first trap holds charge, then 360.9,
//        then 438.2 K; initial-rise Et 0.70, 0.90, 1.10 eV on those plateaus (within 2 %,
//        4 % just past a step)
//
// The first remaining peak is read as a researcher reads the glow curve: the first maximum
// of the fitted peaks' sum (background left out), and the fitted peak that makes most of
// the sum there; its Tm and standard error are that peak's. A peak the preheat has nearly
// emptied, left as a shoulder on the next one, is no maximum and is passed over, as it is
// by eye. The initial rise (Methods.h) runs on the measured signal less the fitted
// background, over the readings up to that maximum from where the peaks below it (remnants
// passed over) have faded: ln I against 1/(kT) below `fraction` of it.

#include <cstddef>
#include <string>
#include <vector>

#include "fit/FitTypes.h"
#include "fit/Methods.h"

namespace tsc::fit {

// One curve of the series: its Tstop, its readings as fitted and its fit (components and
// background at those readings).
struct TstopCurve {
    double Tstop = kNotAvailable; // K
    const FitInput* input = nullptr;
    const FitResult* fit = nullptr;
};

struct TstopRow {
    std::size_t curve = 0;  // index of the curve in the input
    double Tstop = kNotAvailable;
    int peak = -1;          // 0-based, in that fit's peaks
    Estimate Tm;            // K, of that peak
    InitialRiseResult rise; // Et NaN where the low side does not allow one
    std::string riseNote;   // why not, e.g. "too few points on the rising side …"; "" when done
};

// Fraction of the first maximum below which the initial rise reads the low side: a tenth,
// where a first-order peak's initial rise is within about 1 % of its Et (Methods.h).
inline constexpr double kTstopRiseFraction = 0.1;

// Rows in rising Tstop (curves of equal Tstop in their given order). Throws FitError for
// a curve without a finite Tstop above 0, readings or fit, or a fit without peaks.
std::vector<TstopRow> tstopAnalysis(const std::vector<TstopCurve>& curves, const Constants& constants,
                                    double fraction = kTstopRiseFraction);

} // namespace tsc::fit
