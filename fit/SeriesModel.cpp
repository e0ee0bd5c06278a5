/*
 * Models each curve of a series as peaks with shared shape parameters plus its own heights and
 * background, and fits all curves at once with Ceres. Parameters lie in one flat vector: the
 * peaks' shared blocks first, then one block per curve at its offset, heights before background.
 * peakOf and backgroundAt are templates, so plain values and derivatives come from the same
 * formulas. solveSeries moves the vector to the least weighted squares; seriesSquares,
 * profileWidening and seriesNormalMatrix then work from a solution to give its misfit and the data
 * for its errors.
 */
#include "SeriesModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <ceres/ceres.h>

#include "PeakReadings.h"
#include "SeriesPeak.h"

namespace tsc::fit {

namespace {

// S is double for values or a jet for derivatives. The shared logNu becomes this curve's own by
// taking off its logRate.
template <class S>
PeakCurve<S> peakOf(const SeriesCurve& curve, int peak, const S& E, const S& logNu,
                    const S& order, const S& Im)
{
    const PeakModel model = curve.layout.models[static_cast<std::size_t>(peak)];
    const S L = logNu - curve.logRate;
    // Tm is not a fitted parameter but follows from E, L and order; with jets, its derivatives by
    // them carry on into the peak's curve through the chain rule.
    const S Tm = maximumTemperature(model, E, L, order, curve.layout.T0, curve.layout.kEv);
    return PeakCurve<S>(model, Tm, Im, E, order, curve.layout.T0, curve.layout.kEv);
}

// p points at the first background parameter, past the curve's heights. A channel mean also needs
// the channel's start, the other modes only T[i].
template <class S>
S backgroundAt(const SeriesCurve& curve, const S* p, std::size_t i)
{
    const CurveLayout& l = curve.layout;
    return l.channel == ChannelMode::ChannelMean
               ? backgroundChannelMean(l.background, p, l.frame, curve.data.start[i], curve.data.T[i])
               : backgroundValue(l.background, p, l.frame, curve.data.T[i]);
}

// One curve's residuals wᵢ·(ŷᵢ − yᵢ): blocks are the peaks' shared ones, then the curve's.
class SeriesCost final : public ceres::CostFunction {
public:
    // The block sizes are declared in the order in which Evaluate reads its parameters, and
    // solveSeries must pass the pointers in that order too.
    SeriesCost(const SeriesCurve& curve, int peaks) : curve_(curve), peaks_(peaks)
    {
        set_num_residuals(static_cast<int>(curve.data.size()));
        for (int p = 0; p < peaks; ++p)
            mutable_parameter_block_sizes()->push_back(kSharedParameters);
        mutable_parameter_block_sizes()->push_back(curve.blockSize());
    }

    // The residuals first gather the unweighted model and become w·(ŷ − y) only at the end, while
    // the derivatives are weighted as they are written. Ceres passes no jacobians when it wants
    // residuals alone, and a null entry for a block held constant, so each one is tested before
    // use.
    bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override
    {
        const CurveData& data = curve_.data;
        const std::size_t n = data.size();
        const int width = curve_.blockSize();
        const double* own = parameters[peaks_];
        double* ownJac = jacobians ? jacobians[peaks_] : nullptr;
        // Ceres does not clear its arrays, and the peaks and the background are added into this
        // one.
        std::fill(residuals, residuals + n, 0.0);
        if (ownJac)
            std::fill(ownJac, ownJac + n * static_cast<std::size_t>(width), 0.0);
        for (int p = 0; p < peaks_; ++p) {
            const double* s = parameters[p];
            double* jac = jacobians ? jacobians[p] : nullptr;
            // With neither this peak's nor the curve's derivatives wanted, plain doubles give the
            // same values for less work.
            if (!jac && !ownJac) {
                const PeakCurve<double> c = peakOf<double>(curve_, p, s[kSharedE], s[kSharedLogNu],
                                                           s[kSharedOrder], own[p]);
                peakReadings(c, data, curve_.layout.channel,
                             [&](std::size_t i, double v) { residuals[i] += v; });
                continue;
            }
            // Slots 0 to 2 follow the shared parameters and slot 3 the height, which belongs to
            // the curve's block; one evaluation therefore fills columns in two jacobians.
            const PeakCurve<SeriesJet> c = peakOf<SeriesJet>(
                curve_, p, SeriesJet(s[kSharedE], 0), SeriesJet(s[kSharedLogNu], 1),
                SeriesJet(s[kSharedOrder], 2), SeriesJet(own[p], 3));
            peakReadings(c, data, curve_.layout.channel, [&](std::size_t i, const SeriesJet& v) {
                residuals[i] += v.a;
                if (jac)
                    for (int k = 0; k < kSharedParameters; ++k)
                        jac[kSharedParameters * i + static_cast<std::size_t>(k)] = data.w[i] * v.v[k];
                // Jacobians are row-major, one row per reading: with a width of 5, reading 2 and
                // peak 1 land at 5·2 + 1 = 11.
                if (ownJac)
                    ownJac[static_cast<std::size_t>(width) * i + static_cast<std::size_t>(p)] = data.w[i] * v.v[3];
            });
        }
        // The jets and their array have room for three background parameters, so m must not exceed
        // 3.
        const int m = backgroundParameterCount(curve_.layout.background);
        if (m > 0) {
            const double* b = own + peaks_;
            ceres::Jet<double, 3> bj[3];
            for (int k = 0; k < m; ++k)
                bj[k] = ceres::Jet<double, 3>(b[k], k);
            for (std::size_t i = 0; i < n; ++i) {
                if (!ownJac) {
                    residuals[i] += backgroundAt(curve_, b, i);
                    continue;
                }
                const ceres::Jet<double, 3> v = backgroundAt(curve_, bj, i);
                residuals[i] += v.a;
                for (int k = 0; k < m; ++k)
                    ownJac[static_cast<std::size_t>(width) * i + static_cast<std::size_t>(peaks_ + k)] =
                        data.w[i] * v.v[k];
            }
        }
        // y is constant, so subtracting it this late leaves the derivatives above correct.
        // Returning false on a value that is not finite tells Ceres the point can't be evaluated:
        // it turns down a trial step there, and a start there ends the solve.
        for (std::size_t i = 0; i < n; ++i) {
            residuals[i] = data.w[i] * (residuals[i] - data.y[i]);
            if (!std::isfinite(residuals[i]))
                return false;
        }
        return true;
    }

private:
    // Held by reference, so the curve must outlive the cost and stay where it is.
    const SeriesCurve& curve_;
    int peaks_;
};

// Each block's offset in the flat vector and its width: the shared peaks, then the curves.
std::vector<std::pair<int, int>> blocksOf(const std::vector<SeriesCurve>& curves, int peakCount)
{
    // Since the peaks come first, a block's index below peakCount marks it as shared; solveSeries
    // relies on this.
    std::vector<std::pair<int, int>> blocks;
    for (int p = 0; p < peakCount; ++p)
        blocks.emplace_back(kSharedParameters * p, kSharedParameters);
    for (const SeriesCurve& c : curves)
        blocks.emplace_back(c.offset, c.blockSize());
    return blocks;
}

} // namespace

// `shared` points at this peak's own block, not at the start of the vector. In the result,
// derivative slots 0 to 2 belong to Et, ν and the order, slot 3 to Im.
PeakCurve<SeriesJet> seriesPeak(const SeriesCurve& curve, int peak, const double* shared, double Im)
{
    return peakOf<SeriesJet>(curve, peak, SeriesJet(shared[kSharedE], 0),
                             SeriesJet(shared[kSharedLogNu], 1), SeriesJet(shared[kSharedOrder], 2),
                             SeriesJet(Im, 3));
}

PeakCurve<double> seriesPeakValue(const SeriesCurve& curve, int peak, const double* shared, double Im)
{
    return peakOf<double>(curve, peak, shared[kSharedE], shared[kSharedLogNu], shared[kSharedOrder], Im);
}

// Returns the unweighted model at each reading. The two optional outputs are resized and
// overwritten, and their sum is the returned curve; without a background that output is all zeros.
std::vector<double> seriesValues(const SeriesCurve& curve, const std::vector<double>& values,
                                 std::vector<std::vector<double>>* components,
                                 std::vector<double>* background)
{
    const std::size_t n = curve.data.size();
    const int peaks = curve.layout.peakCount();
    std::vector<double> sum(n, 0.0);
    if (components)
        components->assign(static_cast<std::size_t>(peaks), std::vector<double>(n, 0.0));
    const double* own = &values[static_cast<std::size_t>(curve.offset)];
    for (int p = 0; p < peaks; ++p) {
        const PeakCurve<double> c =
            seriesPeakValue(curve, p, &values[static_cast<std::size_t>(kSharedParameters * p)], own[p]);
        peakReadings(c, curve.data, curve.layout.channel, [&](std::size_t i, double v) {
            sum[i] += v;
            if (components)
                (*components)[static_cast<std::size_t>(p)][i] = v;
        });
    }
    if (background)
        background->assign(n, 0.0);
    if (curve.layout.background != BackgroundKind::None) {
        for (std::size_t i = 0; i < n; ++i) {
            const double b = backgroundAt(curve, own + peaks, i);
            sum[i] += b;
            if (background)
                (*background)[i] = b;
        }
    }
    return sum;
}

// Ceres works directly on box.values, so the solution replaces the start in place and the vector
// must not be resized during the solve. The result tells only how the solve went.
SolverSummary solveSeries(const std::vector<SeriesCurve>& curves, int peakCount, ParameterBox& box,
                          int maxIterations, int threads)
{
    ceres::Problem problem;
    const auto blocks = blocksOf(curves, peakCount);
    std::vector<double*> pointers;
    for (const auto& [offset, width] : blocks)
        pointers.push_back(&box.values[static_cast<std::size_t>(offset)]);
    for (std::size_t c = 0; c < curves.size(); ++c) {
        std::vector<double*> used(pointers.begin(), pointers.begin() + peakCount);
        used.push_back(pointers[static_cast<std::size_t>(peakCount) + c]);
        // The problem takes ownership of the cost and deletes it. No loss function is given, so
        // the squares count in full.
        problem.AddResidualBlock(new SeriesCost(curves[c], peakCount), nullptr, used);
    }
    auto* ordering = new ceres::ParameterBlockOrdering;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto [offset, width] = blocks[b];
        // Ceres takes bounds only for blocks it already knows, so this has to follow the residual
        // blocks.
        boundBlock(problem, pointers[b], box, offset, width);
        // The curves' own blocks are eliminated first.
        ordering->AddElementToGroup(pointers[b], static_cast<int>(b) < peakCount ? 1 : 0);
    }
    ceres::Solver::Options options;
    // No residual involves two curves' own blocks, so these can be eliminated independently, which
    // leaves a dense system in the shared parameters alone. The work thus grows gently with the
    // number of curves.
    options.linear_solver_type = ceres::DENSE_SCHUR;
    options.linear_solver_ordering.reset(ordering);
    options.max_num_iterations = maxIterations;
    // As tight as the single fit's (CurveSolver.cpp): exact series come back to far below 1e-6.
    options.function_tolerance = 1e-15;
    options.gradient_tolerance = 1e-16;
    options.parameter_tolerance = 1e-14;
    options.logging_type = ceres::SILENT;
    options.num_threads = std::max(1, threads);
    ceres::Solver::Summary summary;
    ceres::Solve(options, &problem, &summary);
    SolverSummary out;
    // Ceres's cost is half the sum of squares, while seriesSquares returns the whole sum.
    out.cost = summary.final_cost;
    // The count includes Ceres's entry for the starting point.
    out.iterations = static_cast<int>(summary.iterations.size());
    out.converged = summary.termination_type == ceres::CONVERGENCE;
    // Only a failure before the first recorded iteration counts as failed. One that comes later
    // leaves both flags false, with usable values in the box.
    out.failed = summary.termination_type == ceres::FAILURE && summary.iterations.empty();
    out.message = out.converged ? "converged"
                  : summary.termination_type == ceres::NO_CONVERGENCE
                      ? "stopped after " + std::to_string(out.iterations) +
                            " iterations without meeting its tolerances"
                      : out.failed ? "the model could not be evaluated at the start"
                                   : "the solver could not go on";
    return out;
}

double seriesSquares(const std::vector<SeriesCurve>& curves, const std::vector<double>& values)
{
    double sum = 0;
    for (const SeriesCurve& c : curves) {
        const std::vector<double> yhat = seriesValues(c, values);
        for (std::size_t i = 0; i < c.data.size(); ++i) {
            const double r = c.data.w[i] * (yhat[i] - c.data.y[i]);
            sum += r * r;
        }
    }
    return sum;
}

// Tests whether the standard error from the covariance holds further out. Parameter j is held
// three σ to either side, the rest are fitted again, and the rise of the squares is compared with
// the 9·variance a parabola would give. `column` is column j of the covariance over the whole flat
// vector, and column[j] must be above zero.
double profileWidening(const std::vector<SeriesCurve>& curves, int peakCount, const ParameterBox& box,
                       std::size_t j, const std::vector<double>& column, double variance, double squares,
                       int iterations, int threads)
{
    const double sigma = std::sqrt(column[j]);
    // Three σ is where the coverage of a reported error is judged; a rise below one
    // variance (a valley flat to the noise) caps the widening at 3.
    constexpr double kSigmas = 3, kMostWidening = 3;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double least = kInf;
    for (const double side : {-1.0, 1.0}) {
        ParameterBox held = box;
        for (std::size_t i = 0; i < box.size(); ++i)
            if (!box.fixed[i])
                held.values[i] = std::min(std::max(box.values[i] + side * kSigmas * column[i] / sigma,
                                                   box.lower[i]), box.upper[i]);
        held.fixed[j] = 1;
        const SolverSummary s = solveSeries(curves, peakCount, held, iterations, threads);
        // A failed solve or a NaN counts as an infinite rise, so that side can't widen the error.
        const double rise = s.failed ? kInf : seriesSquares(curves, held.values) - squares;
        least = std::min(least, std::isnan(rise) ? kInf : rise);
    }
    if (!(least < kInf))
        return 1;
    // The flatter side decides. A rise of 9·variance gives 3·√(1/9) = 1, and 2.25·variance gives
    // 3·√(1/2.25) = 2; a steeper rise never narrows the error.
    return std::min(kMostWidening, std::max(1.0, kSigmas * std::sqrt(variance / std::max(least, variance))));
}

// Sums JᵀJ of the weighted residuals at `box`, with rows and columns for the free parameters
// alone, in their flat order.
Eigen::MatrixXd seriesNormalMatrix(const std::vector<SeriesCurve>& curves, int peakCount,
                                   const ParameterBox& box)
{
    // Maps a flat position to its matrix column, −1 for a fixed one: with the second of four
    // fixed, the entries are 0, −1, 1, 2.
    std::vector<int> index(box.size(), -1);
    int m = 0;
    for (std::size_t j = 0; j < box.size(); ++j)
        if (!box.fixed[j])
            index[j] = m++;
    Eigen::MatrixXd jtj = Eigen::MatrixXd::Zero(m, m);
    for (const SeriesCurve& c : curves) {
        const SeriesCost cost(c, peakCount);
        const auto n = static_cast<Eigen::Index>(c.data.size());
        std::vector<const double*> params;
        // Row-major to match how Evaluate writes; Eigen's default column order would scramble the
        // derivatives.
        std::vector<Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> jac;
        std::vector<int> offsets;
        for (int p = 0; p < peakCount; ++p) {
            params.push_back(&box.values[static_cast<std::size_t>(kSharedParameters * p)]);
            jac.emplace_back(n, kSharedParameters);
            offsets.push_back(kSharedParameters * p);
        }
        params.push_back(&box.values[static_cast<std::size_t>(c.offset)]);
        jac.emplace_back(n, c.blockSize());
        offsets.push_back(c.offset);
        std::vector<double*> jacPointers;
        for (auto& j : jac)
            jacPointers.push_back(j.data());
        std::vector<double> residuals(c.data.size());
        cost.Evaluate(params.data(), residuals.data(), jacPointers.data());
        // This curve's columns in the free parameters' order.
        Eigen::MatrixXd rows = Eigen::MatrixXd::Zero(n, m);
        for (std::size_t b = 0; b < jac.size(); ++b)
            for (Eigen::Index k = 0; k < jac[b].cols(); ++k) {
                const int col = index[static_cast<std::size_t>(offsets[b]) + static_cast<std::size_t>(k)];
                if (col >= 0)
                    rows.col(col) = jac[b].col(k);
            }
        // Curves share no residuals, so their products simply add up, and only one curve's
        // jacobian is held at a time.
        jtj.noalias() += rows.transpose() * rows;
    }
    return jtj;
}

} // namespace tsc::fit
