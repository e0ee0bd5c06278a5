#pragma once
// The least-squares fit of a CurveModel to its data: every parameter bounded, any of them
// fixed, residuals wᵢ·(ŷᵢ − yᵢ); plain squares through solveInBox (BoxLevenbergMarquardt.h),
// a soft L1 loss through Ceres.

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fit/CurveModel.h"
#include "fit/FitTypes.h"

namespace ceres {
class Problem;
}

namespace tsc::fit {

struct ParameterBox {
    std::vector<double> values;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<char> fixed;

    std::size_t size() const { return values.size(); }
    int freeCount() const;
};

struct SolverOptions {
    Loss loss = Loss::LeastSquares;
    double robustScale = 0; // Robust: residuals well beyond this count by their size
    int maxIterations = 200;
    // The solve has converged once an iteration lowers the cost by less than this share of
    // it. The default is tight enough that exact curves come back to far below 1e-6 of
    // every parameter.
    double functionTolerance = 1e-15;
    // Per peak, the window of L = ln(ν/β′ · 1 K) (FrequencyParameter.h): the solver then
    // moves L within it in place of E. Empty, or a NaN bound: E itself, in its own bounds.
    std::vector<std::pair<double, double>> logFrequencyBounds;
    // Through Ceres, each step through the normal equations (Cholesky of JᵀJ) in place of
    // QR on J: less work per step on a few hundred readings, at the square of J's condition
    // number. For the short solves that only rank starts and counts: on an exact curve
    // fitted with a peak more than it has (one of no height, whose columns vanish), Ceres's
    // solve to the end found the exact fit through QR only. (solveInBox always takes the
    // normal equations, of the Jacobi-scaled J and damped.)
    bool normalEquations = false;
    // The plain squares through Ceres's trust region too, as the robust loss always is: for
    // the tests that hold solveInBox to Ceres's answers.
    bool throughCeres = false;
    const std::atomic<bool>* cancel = nullptr; // ends the solve after the iteration it is set in
    std::function<void()> onIteration;          // after each iteration
};

struct SolverSummary {
    double cost = 0;       // ½·Σ ρ(rᵢ²)
    int iterations = 0;
    bool converged = false;
    std::string message;   // why it stopped, in the fit's own words (no solver internals)
    bool cancelled = false; // stopped through SolverOptions::cancel
    bool failed = false;    // the model could not be evaluated where the solve began
};

// The box's bounds and fixed values on one parameter block of a problem: `block` points
// at box.values[offset], `width` parameters long. A block fixed whole is held constant.
void boundBlock(ceres::Problem& problem, double* block, const ParameterBox& box, int offset,
                int width);

// Fits `box.values` in place (E in its place whatever the solver moved). The solver's own
// log (glog) is silenced for the process on the first call: its lines name source files
// and addresses, and a failure is told through the summary instead.
SolverSummary solveCurve(const CurveLayout& layout, const CurveData& data, ParameterBox& box,
                         const SolverOptions& options);

// Σ (wᵢ·(ŷᵢ − yᵢ))² at `values`, and ŷ.
double weightedSquares(const CurveLayout& layout, const CurveData& data,
                       const std::vector<double>& values, std::vector<double>* fitted = nullptr);

// JᵀJ over the free parameters (in the order of `box`, fixed ones left out) of the weighted
// residuals, accumulated reading by reading so that its size does not grow with the data.
std::vector<double> normalMatrix(const CurveLayout& layout, const CurveData& data,
                                 const ParameterBox& box);

} // namespace tsc::fit
