#pragma once
// Least squares in a box, ½‖r(x)‖² with l ≤ x ≤ u, by Levenberg–Marquardt: each step from
// the normal equations of the Jacobi-scaled Jacobian, damped in Marquardt's way and in the
// trust-region form Ceres uses (radius, gain ratio, Nielsen's update), with the parameters
// that sit on a bound and are pushed past it held there and the step projected into the
// box. Where the step does not lower the cost as its slope promised, a shorter one along
// the same projected path, as Ceres's line search in a box: the first few steps from a
// rough start, which the box cuts, then lower the cost as Ceres's do (flint tl01: the
// trials of five iterations that rank its starts ended up to ten times higher without,
// and its third peak was lost). Every evaluation is of residuals and Jacobian together:
// a step is taken far more often than shortened, and the values cost nearly what values
// and derivatives do.
//
// For the single curve's fit, where Ceres's general machinery (its checks of every
// evaluation, its copies of the Jacobian, the Jacobian again at every trial of its line
// search) cost more than the model on curves of a few hundred readings.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tsc::fit {

// Residuals r (n) at x (m), and where `jacobian` is not null ∂r/∂x row by row (n × m);
// false where the model cannot be evaluated there.
using BoxResiduals = std::function<bool(const double* x, double* residuals, double* jacobian)>;

struct BoxOptions {
    int maxIterations = 200;
    // Converged once a step changes the cost by less than this share of it, or moves x by
    // less than parameterTolerance·(‖x‖ + parameterTolerance), or the projected gradient's
    // largest entry is below gradientTolerance: Ceres's three tests, with its meaning of each.
    double functionTolerance = 1e-15;
    double parameterTolerance = 1e-14;
    double gradientTolerance = 1e-16;
    const std::atomic<bool>* cancel = nullptr; // ends the solve after the iteration it is set in
    std::function<void()> onIteration;          // after each iteration
};

enum class BoxStop { Converged, IterationLimit, Cancelled, NoStart, NoStep };

struct BoxSummary {
    double cost = 0;    // ½‖r‖² at the answer
    int iterations = 0; // as Ceres counts them: the start and every step tried
    BoxStop stop = BoxStop::IterationLimit;
};

// Solves from x (within [lower, upper], NaN-free; infinite bounds allowed) in place.
BoxSummary solveInBox(const BoxResiduals& residuals, std::size_t n, std::vector<double>& x,
                      const std::vector<double>& lower, const std::vector<double>& upper,
                      const BoxOptions& options);

} // namespace tsc::fit
