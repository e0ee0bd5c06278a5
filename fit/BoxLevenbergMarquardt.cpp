#include "BoxLevenbergMarquardt.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Dense>

namespace tsc::fit {

namespace {

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Ceres's defaults for its Levenberg–Marquardt trust region (solver.h): the first radius,
// its ceiling and floor, the gain below which a step is refused, and the clamp on the
// damping's diagonal.
constexpr double kFirstRadius = 1e4;
constexpr double kLargestRadius = 1e16;
constexpr double kSmallestRadius = 1e-32;
constexpr double kLeastGain = 1e-3;
constexpr double kLeastDiagonal = 1e-6;
constexpr double kLargestDiagonal = 1e32;
// Steps in a row whose damped system has no solution, or whose model predicts no
// decrease, before the solve gives up (Ceres's max_num_consecutive_invalid_steps).
constexpr int kInvalidStepsInARow = 5;
// Ceres's line search in a box: Armijo's sufficient decrease, its trials, its least step.
constexpr double kSufficientDecrease = 1e-4;
constexpr int kLineSearchTrials = 20;
constexpr double kLeastStep = 1e-9;

double clamped(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

BoxSummary solveInBox(const BoxResiduals& residuals, std::size_t n, std::vector<double>& x,
                      const std::vector<double>& lower, const std::vector<double>& upper,
                      const BoxOptions& options)
{
    const std::size_t m = x.size();
    BoxSummary out;
    for (std::size_t j = 0; j < m; ++j)
        x[j] = clamped(x[j], lower[j], upper[j]);
    RowMajor J(n, m), Jc(n, m);
    Eigen::VectorXd r(n), rc(n);
    if (!residuals(x.data(), r.data(), J.data()) || !r.allFinite() || !J.allFinite()) {
        out.stop = BoxStop::NoStart;
        return out;
    }
    out.cost = 0.5 * r.squaredNorm();
    out.iterations = 1;
    if (options.onIteration)
        options.onIteration();
    // Columns scaled by 1/(1 + ‖column‖) at the start, as Ceres's Jacobi scaling.
    Eigen::VectorXd scale(m);
    for (std::size_t j = 0; j < m; ++j)
        scale[j] = 1 / (1 + J.col(j).norm());
    double radius = kFirstRadius, decrease = 2;
    int invalid = 0;
    std::vector<double> candidate(m);
    std::vector<int> free;
    for (;;) {
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            out.stop = BoxStop::Cancelled;
            return out;
        }
        if (out.iterations > options.maxIterations) {
            out.stop = BoxStop::IterationLimit;
            return out;
        }
        const Eigen::VectorXd g = J.transpose() * r;
        // The projected gradient's largest entry, and the parameters left free: those on
        // a bound that the descent direction pushes past it are held there for the step.
        double projected = 0;
        free.clear();
        for (std::size_t j = 0; j < m; ++j) {
            projected = std::max(projected, std::fabs(x[j] - clamped(x[j] - g[j], lower[j], upper[j])));
            if (!((x[j] <= lower[j] && g[j] > 0) || (x[j] >= upper[j] && g[j] < 0)))
                free.push_back(static_cast<int>(j));
        }
        if (projected <= options.gradientTolerance) {
            out.stop = BoxStop::Converged;
            return out;
        }
        const auto f = static_cast<Eigen::Index>(free.size());
        RowMajor Js(n, f);
        Eigen::VectorXd gs(f);
        for (Eigen::Index c = 0; c < f; ++c) {
            const int j = free[static_cast<std::size_t>(c)];
            Js.col(c) = J.col(j) * scale[j];
            gs[c] = g[j] * scale[j];
        }
        // JᵀJ of the scaled columns (its lower half), damped by its own diagonal.
        Eigen::MatrixXd damped = Eigen::MatrixXd::Zero(f, f);
        damped.selfadjointView<Eigen::Lower>().rankUpdate(Js.transpose());
        for (Eigen::Index c = 0; c < f; ++c)
            damped(c, c) += clamped(damped(c, c), kLeastDiagonal, kLargestDiagonal) / radius;
        const Eigen::LLT<Eigen::MatrixXd, Eigen::Lower> llt(damped);
        bool valid = llt.info() == Eigen::Success;
        Eigen::VectorXd step; // in the scaled parameters
        if (valid) {
            step = -llt.solve(gs);
            valid = step.allFinite();
        }
        // The step projected into the box; the model's decrease is that of the step taken,
        // from the model's residuals as Ceres forms it (the normal equations' form loses its
        // sign to rounding once the residuals are near nothing). The slope, for the line
        // search below, is that of the step before the box cut it.
        double predicted = 0, stepNorm = 0, xNorm = 0, slope = 0;
        if (valid) {
            candidate = x;
            Eigen::VectorXd taken(f);
            for (Eigen::Index c = 0; c < f; ++c) {
                const auto j = static_cast<std::size_t>(free[static_cast<std::size_t>(c)]);
                const double sj = scale[static_cast<Eigen::Index>(j)];
                candidate[j] = clamped(x[j] + sj * step[c], lower[j], upper[j]);
                taken[c] = (candidate[j] - x[j]) / sj;
                stepNorm += (candidate[j] - x[j]) * (candidate[j] - x[j]);
            }
            for (double v : x)
                xNorm += v * v;
            stepNorm = std::sqrt(stepNorm);
            xNorm = std::sqrt(xNorm);
            const Eigen::VectorXd model = Js * taken;
            predicted = -model.dot(r + 0.5 * model);
            slope = gs.dot(step);
        }
        // A step too small to tell is the end, whatever rounding leaves of its model.
        if (valid && stepNorm <= options.parameterTolerance * (xNorm + options.parameterTolerance)) {
            out.stop = BoxStop::Converged;
            return out;
        }
        ++out.iterations;
        if (options.onIteration)
            options.onIteration();
        bool taken = false;
        if (valid && predicted > 0) {
            invalid = 0;
            const auto costAt = [&](const std::vector<double>& at) {
                const bool evaluated = residuals(at.data(), rc.data(), Jc.data()) && rc.allFinite() && Jc.allFinite();
                return evaluated ? 0.5 * rc.squaredNorm() : HUGE_VAL;
            };
            double candidateCost = costAt(candidate);
            // Where the step does not lower the cost enough (Armijo's condition on the
            // slope of the step before the box cut it), a shorter one along the same
            // projected path, as Ceres's line search in a box does: from the parabola
            // through the cost, its slope and the last trial, kept within 1e-3 to 0.6 of
            // that trial; a step that cannot be evaluated is halved.
            if (slope < 0 && !(candidateCost <= out.cost + kSufficientDecrease * slope)) {
                std::vector<double> trial(m);
                double alpha = 1, trialCost = candidateCost;
                bool shorter = false;
                for (int k = 0; k < kLineSearchTrials; ++k) {
                    double next = 0.5 * alpha;
                    if (std::isfinite(trialCost)) {
                        const double curvature = trialCost - out.cost - slope * alpha;
                        if (curvature > 0)
                            next = -slope * alpha * alpha / (2 * curvature);
                    }
                    alpha = clamped(next, 1e-3 * alpha, 0.6 * alpha);
                    if (alpha < kLeastStep)
                        break;
                    trial = x;
                    for (Eigen::Index c = 0; c < f; ++c) {
                        const auto j = static_cast<std::size_t>(free[static_cast<std::size_t>(c)]);
                        trial[j] = clamped(x[j] + alpha * scale[static_cast<Eigen::Index>(j)] * step[c], lower[j],
                                           upper[j]);
                    }
                    trialCost = costAt(trial);
                    if (trialCost <= out.cost + kSufficientDecrease * alpha * slope) {
                        candidate.swap(trial);
                        candidateCost = trialCost;
                        shorter = true;
                        break;
                    }
                }
                if (!shorter && alpha < 1) // no shorter step would do: the whole one again
                    candidateCost = costAt(candidate);
            }
            if (std::fabs(out.cost - candidateCost) <= options.functionTolerance * out.cost) {
                out.stop = BoxStop::Converged;
                return out;
            }
            const double gain = (out.cost - candidateCost) / predicted;
            if (gain > kLeastGain) {
                x.swap(candidate);
                r.swap(rc);
                J.swap(Jc);
                out.cost = candidateCost;
                radius = std::min(kLargestRadius, radius / std::max(1.0 / 3.0, 1 - std::pow(2 * gain - 1, 3)));
                decrease = 2;
                taken = true;
            }
        } else if (++invalid >= kInvalidStepsInARow) {
            out.stop = BoxStop::NoStep;
            return out;
        }
        if (!taken) {
            radius /= decrease;
            decrease *= 2;
            if (radius < kSmallestRadius) {
                out.stop = BoxStop::Converged;
                return out;
            }
        }
    }
}

} // namespace tsc::fit
