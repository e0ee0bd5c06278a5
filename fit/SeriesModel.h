#pragma once
// The series' least-squares problem: every curve's readings against peaks whose E, ln ν and
// order all curves share, each curve with its own charges and background.
//
// Parameters, in one flat vector: per peak its shared E (eV), ln ν (ν in Hz), order (the
// kSharedParameters), then per curve its block: each peak's Im at that curve's rate (in the
// curve's scaled signal), then its background's (BackgroundModel.h). Ceres sees one
// residual block per curve, one parameter block per shared peak and one per curve; the
// curves' blocks touch no common residual, so the solver eliminates them first (Schur).

#include <vector>

#include <Eigen/Dense>
#include <ceres/jet.h>

#include "fit/CurveModel.h"
#include "fit/CurveSolver.h"
#include "fit/PeakModel.h"

namespace tsc::fit {

inline constexpr int kSharedParameters = 3;
enum SharedParameterIndex { kSharedE = 0, kSharedLogNu = 1, kSharedOrder = 2 };

// One curve of the series as the solver reads it.
struct SeriesCurve {
    CurveLayout layout; // models shared by all curves; its own background, channel and T0
    CurveData data;     // every reading, divided by yScale
    double yScale = 1;
    double logRate = 0; // ln(β′ · 1 s/K), β′ the heating rate in K/s: L = ln ν − logRate
    int offset = 0;     // where its block begins in the flat vector
    int blockSize() const { return layout.peakCount() + backgroundParameterCount(layout.background); }
};

// A peak of a curve as a Jet over (E, ln ν, order, Im): the PeakCurve at that curve's rate.
using SeriesJet = ceres::Jet<double, 4>;
PeakCurve<SeriesJet> seriesPeak(const SeriesCurve& curve, int peak, const double* shared, double Im);
PeakCurve<double> seriesPeakValue(const SeriesCurve& curve, int peak, const double* shared, double Im);

// Each curve's fitted values (scaled) at `values`; the peaks' parts into `components` when
// not null (components[p][i], scaled).
std::vector<double> seriesValues(const SeriesCurve& curve, const std::vector<double>& values,
                                 std::vector<std::vector<double>>* components = nullptr,
                                 std::vector<double>* background = nullptr);

// Fits `box.values` in place: Ceres with every bound of the box, fixed entries held, the
// curves' residuals evaluated on `threads` threads (each curve's block on one).
SolverSummary solveSeries(const std::vector<SeriesCurve>& curves, int peakCount, ParameterBox& box,
                          int maxIterations, int threads);

// Σ (w·r)² over every curve.
double seriesSquares(const std::vector<SeriesCurve>& curves, const std::vector<double>& values);

// How much wider than the curvature's standard error σ the sum of squares lets free entry j
// of `box` (a solution, its sum of squares `squares`) stray: j held at its value ± 3σ, the
// others started where the covariance's column `column` (one entry per entry of the box,
// 0 where fixed) moves them and refitted for at most `iterations`; the rise of the flatter
// side against the 9·variance a straight parabola gives, as the factor 3·√(variance/rise),
// at least 1 and at most 3. A well-determined peak gives 1.0x; a peak between two others
// whose order trades against them, whose valley bends, 1.2–1.7.
double profileWidening(const std::vector<SeriesCurve>& curves, int peakCount, const ParameterBox& box,
                       std::size_t j, const std::vector<double>& column, double variance, double squares,
                       int iterations, int threads);

// JᵀJ over the free entries of `box` (in their order), from every curve's residuals.
Eigen::MatrixXd seriesNormalMatrix(const std::vector<SeriesCurve>& curves, int peakCount,
                                   const ParameterBox& box);

} // namespace tsc::fit
