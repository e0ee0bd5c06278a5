#pragma once
// First-order peaks of height 1 laid along the readings, for the searches that ask which
// peaks would fill a curve: `temperatures` + 1 places from the first reading to the last,
// at each `frequencies` values of L = ln(ν/β′) spread across the frequency window (without
// one, across the L of 0.7 to 1.8 eV at the first reading), each peak's values at the
// coarse readings. Places where the energy is below the fit's least or Tm not above T0
// are left out. The peaks of one size are laid once per curve (prepareCurve() makes the
// cache): the ladder asks for them at every count.
//   forEachDictionaryPeak(p, 60, 4, f) -> f(Tm, L, Et, values) for up to 61 × 4 peaks

#include <functional>
#include <vector>

#include "fit/FitPipeline.h"

namespace tsc::fit {

using DictionaryVisit =
    std::function<void(double Tm, double L, double Et, const std::vector<double>& values)>;

void forEachDictionaryPeak(const Prepared& p, int temperatures, int frequencies, const DictionaryVisit& visit);

std::shared_ptr<CurveCache<DictionaryEntry>> emptyDictionaryCache();

} // namespace tsc::fit
