#pragma once
// The curve as the fit's stages read it: the readings in rising temperature divided by the
// largest, their weights, a coarse copy of at most 500 readings for the search, the
// noise each shows, and the window of the frequency factor in the solver's L.
//   T {300, 302, 301}, I {1, 4, 2} -> data.T {300, 301, 302}, data.y {0.25, 0.5, 1},
//       fileData.T {300, 302, 301} (empty where the file order is rising), yScale 4

#include "fit/FitPipeline.h"

namespace tsc::fit {

Prepared prepareCurve(const FitInput& in);

// The curve the starts are found on: means of neighbouring readings (of their temperatures
// and their values) down to about 250.
CurveData startCurve(const CurveData& data);

// The reference of the background's parameters for a background of this kind.
BackgroundFrame backgroundFrame(const Prepared& p, BackgroundKind kind);

// The noise of the coarse reading at T (the first at or above it; the last beyond them).
double noiseAt(const Prepared& p, double T);

} // namespace tsc::fit
