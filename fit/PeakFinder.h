#pragma once
// Where the peaks of a curve are, for the fit's automatic starts: the curve smoothed by a
// local quadratic (Savitzky–Golay on the temperatures themselves), and a peak wherever its
// second derivative has a negative minimum — the maxima and the shoulders alike.
//   a first-order peak at 387 K, 1.2 eV -> one guess, Tm ≈ 387, Et ≈ 1.2 (Chen's ω)
//   two peaks 20 K apart                -> two guesses (a maximum and a shoulder)

#include <vector>

namespace tsc::fit {

struct PeakGuess {
    double Tm = 0;    // K
    double Im = 0;    // the smoothed signal there
    double Et = 0;    // eV, Chen's ω formula on the width between the inflections
    double width = 0; // K, the full width at half height this guess implies
    bool shoulder = false;
};

// The smoothed curve and its first two derivatives by T.
struct SmoothedCurve {
    std::vector<double> value;
    std::vector<double> slope;
    std::vector<double> curvature;
};

// `halfWindow` points on each side (at least 2).
SmoothedCurve smoothCurve(const std::vector<double>& T, const std::vector<double>& y,
                          int halfWindow);

// The smoothing window for n points of the given noise level (its share of the maximum).
int smoothingHalfWindow(int n, double relativeNoise);

// The noise of y as a share of its maximum, from the second differences.
double relativeNoise(const std::vector<double>& y);

// Guesses in falling height, none below `floor` (a share of the maximum). kEv = k/q.
std::vector<PeakGuess> findPeaks(const std::vector<double>& T, const std::vector<double>& y,
                                 double kEv, double floor = 0.01);

} // namespace tsc::fit
