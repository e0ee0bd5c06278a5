#include "CurveSolver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include <ceres/ceres.h>
#include <glog/logging.h>

#include "BoxLevenbergMarquardt.h"
#include "FrequencyParameter.h"
#include "PeakDerivatives.h"

namespace tsc::fit {

namespace {

constexpr std::size_t kNormalEquationsFrom = 20000;
// Up to this many readings the cost function keeps its last Jacobian (a copy of the one the
// solver holds, at most a few megabytes); beyond it the copy would double a long curve's
// memory.
constexpr std::size_t kRepeatsServedUpTo = kNormalEquationsFrom;

// One block of the curve's parameters (a peak's, or the background's) as the solver sees
// it: `offset` and `width` in the flat vector; `free` the indices within it that the solver
// moves, in order. A block fixed in part is handed to the solver as its free values alone,
// in `values`, so that the solver needs no manifold to hold the rest: it would otherwise
// multiply every Jacobian by the manifold's (an identity with a column left out) at every
// step.
struct SolverBlock {
    int offset = 0;
    int width = 0;
    std::vector<int> free;
    std::vector<double> values; // the free values, where the block is fixed in part

    bool whole() const { return static_cast<int>(free.size()) == width; }
};

// Whether the curve's values with derivatives are those without, bit for bit: the peaks
// derived by hand give PeakCurve's (PeakDerivatives.h); a Jet divides through the
// reciprocal, which rounds differently, in the other peaks and in an exponential
// background's channel mean.
bool valuesAgree(const CurveLayout& layout)
{
    for (PeakModel model : layout.models)
        if (!derivedByHand(model))
            return false;
    return !(layout.channel == ChannelMode::ChannelMean && layout.background == BackgroundKind::Exponential);
}

// Where one block's weighted derivatives by its free parameters go: row i at
// base + stride·i.
struct JacobianTarget {
    double* base = nullptr;
    std::size_t stride = 0;
};

// The parameters in the flat layout, each peak's contribution and its derivatives by all
// its parameters; kept from call to call, which are one at a time.
struct CurveWork {
    std::vector<double> theta;
    std::vector<double> part;
    std::vector<double> full;
};

// The weighted residuals at the blocks' free values `parameters[b]` (the fixed ones from
// work.theta), and where `targets` is not null each block's derivatives into its target (a
// null base: none for that block); false where a residual is not finite.
bool evaluateCurve(const CurveLayout& layout, const CurveData& data, const std::vector<SolverBlock>& blocks,
                   double const* const* parameters, double* residuals, const JacobianTarget* targets,
                   CurveWork& work)
{
    const std::size_t n = data.size();
    std::fill(residuals, residuals + n, 0.0);
    work.part.resize(n);
    const int peaks = layout.peakCount();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const SolverBlock& block = blocks[b];
        const auto width = static_cast<std::size_t>(block.width);
        double* theta = &work.theta[static_cast<std::size_t>(block.offset)];
        if (block.whole() || block.free.empty())
            std::copy(parameters[b], parameters[b] + width, theta);
        else
            for (std::size_t c = 0; c < block.free.size(); ++c)
                theta[block.free[c]] = parameters[b][c];
        double* jac = targets ? targets[b].base : nullptr;
        const std::size_t stride = targets ? targets[b].stride : 0;
        // A block free whole whose rows are its own takes its derivatives straight in.
        const bool direct = jac && block.whole() && stride == width;
        if (jac && !direct)
            work.full.resize(n * width);
        double* full = direct ? jac : jac ? work.full.data() : nullptr;
        if (static_cast<int>(b) < peaks)
            peakContribution(layout, data, static_cast<int>(b), theta, work.part.data(), full);
        else
            backgroundContribution(layout, data, theta, work.part.data(), full);
        for (std::size_t i = 0; i < n; ++i)
            residuals[i] += work.part[i];
        if (!jac)
            continue;
        // The weighted derivatives by the block's free parameters, row by row.
        const std::size_t m = block.free.size();
        if (direct) {
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < m; ++c)
                    jac[m * i + c] *= data.w[i];
            continue;
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < m; ++c)
                jac[stride * i + c] = full[width * i + static_cast<std::size_t>(block.free[c])] * data.w[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        residuals[i] = data.w[i] * (residuals[i] - data.y[i]);
        if (!std::isfinite(residuals[i]))
            return false;
    }
    return true;
}

// One residual block for the whole curve, one parameter block per peak and one for the
// background: each peak's derivatives come from its own 4-wide Jets or by hand.
class CurveCost final : public ceres::CostFunction {
public:
    // `fixedValues` gives the parameters the blocks leave out.
    CurveCost(const CurveLayout& layout, const CurveData& data, const std::vector<SolverBlock>& blocks,
              const std::vector<double>& fixedValues)
        : layout_(layout), data_(data), blocks_(blocks), valuesAgree_(valuesAgree(layout))
    {
        work_.theta = fixedValues;
        set_num_residuals(static_cast<int>(data.size()));
        for (const SolverBlock& b : blocks)
            mutable_parameter_block_sizes()->push_back(b.whole() || b.free.empty()
                                                           ? b.width
                                                           : static_cast<int>(b.free.size()));
    }

    // A bounded solve asks for one point up to three times in a row: its projected line
    // search takes the residuals and the Jacobian at the step, the step's cost is then
    // evaluated once more, and once taken its Jacobian once more. Those repeats are copied
    // from the last evaluation with derivatives: a third to a half of the evaluations of a
    // fit. The cost alone is copied only where the curve comes out the same bit for bit
    // with and without derivatives (valuesAgree()).
    bool Evaluate(double const* const* parameters, double* residuals,
                  double** jacobians) const override
    {
        if (data_.size() > kRepeatsServedUpTo)
            return evaluate(parameters, residuals, jacobians);
        gather(parameters, at_);
        const std::size_t n = data_.size();
        if (known_ && at_ == knownAt_ && (jacobians ? derivativesKnown(jacobians) : valuesAgree_)) {
            if (!knownOk_)
                return false;
            std::copy(knownResiduals_.begin(), knownResiduals_.end(), residuals);
            for (std::size_t b = 0; jacobians && b < blocks_.size(); ++b)
                if (jacobians[b])
                    std::copy(knownJacobians_[b].begin(), knownJacobians_[b].end(), jacobians[b]);
            return true;
        }
        if (!jacobians)
            return evaluate(parameters, residuals, jacobians);
        known_ = false;
        knownOk_ = evaluate(parameters, residuals, jacobians);
        knownAt_ = at_;
        knownResiduals_.assign(residuals, residuals + n);
        knownJacobians_.resize(blocks_.size());
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            // A block the solver holds constant gets none.
            knownJacobians_[b].clear();
            if (jacobians[b])
                knownJacobians_[b].assign(jacobians[b],
                                          jacobians[b] + n * static_cast<std::size_t>(parameter_block_sizes()[b]));
        }
        known_ = true;
        return knownOk_;
    }

private:
    bool derivativesKnown(double** jacobians) const
    {
        for (std::size_t b = 0; jacobians && b < blocks_.size(); ++b)
            if (jacobians[b] && knownJacobians_[b].empty())
                return false;
        return true;
    }

    // Every block's values one after the other, bit for bit comparable (NaN included).
    void gather(double const* const* parameters, std::vector<std::uint64_t>& out) const
    {
        out.clear();
        for (std::size_t b = 0; b < blocks_.size(); ++b)
            for (int k = 0; k < parameter_block_sizes()[b]; ++k) {
                std::uint64_t bits;
                std::memcpy(&bits, &parameters[b][k], sizeof bits);
                out.push_back(bits);
            }
    }

    bool evaluate(double const* const* parameters, double* residuals, double** jacobians) const
    {
        targets_.assign(blocks_.size(), JacobianTarget{});
        for (std::size_t b = 0; jacobians && b < blocks_.size(); ++b)
            targets_[b] = {jacobians[b], static_cast<std::size_t>(parameter_block_sizes()[b])};
        return evaluateCurve(layout_, data_, blocks_, parameters, residuals, jacobians ? targets_.data() : nullptr,
                             work_);
    }

    const CurveLayout& layout_;
    const CurveData& data_;
    const std::vector<SolverBlock>& blocks_;
    const bool valuesAgree_;
    mutable CurveWork work_;
    mutable std::vector<JacobianTarget> targets_;
    // The last evaluation with derivatives: where, whether it succeeded, what it gave.
    mutable std::vector<std::uint64_t> at_, knownAt_;
    mutable bool known_ = false, knownOk_ = false;
    mutable std::vector<double> knownResiduals_;
    mutable std::vector<std::vector<double>> knownJacobians_;
};

// Each parameter block's offset in the flat vector and its width.
std::vector<std::pair<int, int>> blocksOf(const CurveLayout& layout)
{
    std::vector<std::pair<int, int>> blocks;
    for (int p = 0; p < layout.peakCount(); ++p)
        blocks.emplace_back(kPeakParameters * p, kPeakParameters);
    if (layout.background != BackgroundKind::None)
        blocks.emplace_back(layout.backgroundOffset(), backgroundParameterCount(layout.background));
    return blocks;
}

// Tells of each iteration, and aborts the solve once the flag is set.
class IterationHook : public ceres::IterationCallback {
public:
    explicit IterationHook(const SolverOptions& options) : options_(options) {}
    ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override
    {
        if (options_.onIteration)
            options_.onIteration();
        return options_.cancel && options_.cancel->load(std::memory_order_relaxed)
                   ? ceres::SOLVER_ABORT
                   : ceres::SOLVER_CONTINUE;
    }

private:
    const SolverOptions& options_;
};

// Ceres reports through glog, which without InitGoogleLogging writes every line to stderr:
// "E… trust_region_minimizer.cc:71] Terminating: …", or a parameter block's address. Only
// fatal lines (an internal check that aborts) still reach stderr.
void quietSolverLog()
{
    static std::once_flag once;
    std::call_once(once, [] { FLAGS_minloglevel = google::GLOG_FATAL; });
}

// Why the solver stopped, without its internals (file names, addresses, options).
std::string stopReason(const ceres::Solver::Summary& summary, bool cancelled)
{
    if (cancelled)
        return "cancelled";
    switch (summary.termination_type) {
    case ceres::CONVERGENCE:
        return "converged";
    case ceres::NO_CONVERGENCE:
        return "stopped after " + std::to_string(summary.iterations.size()) +
               " iterations without meeting its tolerances";
    case ceres::FAILURE:
        return summary.iterations.empty() ? "the model could not be evaluated at the start"
                                          : "the solver could not go on";
    case ceres::USER_SUCCESS:
    case ceres::USER_FAILURE:
        return "stopped";
    }
    return "stopped";
}

} // namespace

int ParameterBox::freeCount() const
{
    return static_cast<int>(std::count(fixed.begin(), fixed.end(), 0));
}

namespace {

// The box with L in E's place for every peak whose frequency has a window and whose E is
// free; `layout` marked to match.
ParameterBox byFrequency(CurveLayout& layout, const ParameterBox& box, const SolverOptions& options)
{
    ParameterBox work = box;
    if (options.logFrequencyBounds.empty())
        return work;
    layout.logFrequency.assign(static_cast<std::size_t>(layout.peakCount()), 0);
    for (int p = 0; p < layout.peakCount(); ++p) {
        const auto [lo, hi] = options.logFrequencyBounds[static_cast<std::size_t>(p)];
        const auto j = static_cast<std::size_t>(kPeakParameters * p);
        if (std::isnan(lo) || std::isnan(hi) || box.fixed[j + kEt])
            continue;
        layout.logFrequency[static_cast<std::size_t>(p)] = 1;
        const double L = logFrequencyOf(box.values[j + kTm], box.values[j + kEt], layout.kEv);
        work.values[j + kEt] = std::min(std::max(L, lo), hi);
        work.lower[j + kEt] = lo;
        work.upper[j + kEt] = hi;
    }
    return work;
}

// `values` as the solver moved them, each peak's L = ln(ν/β′) given back as its energy.
std::vector<double> energiesOf(const CurveLayout& layout, std::vector<double> values)
{
    for (std::size_t p = 0; p < layout.logFrequency.size(); ++p) {
        const std::size_t j = kPeakParameters * p;
        if (layout.logFrequency[p])
            values[j + kEt] = energyOfLogFrequency(values[j + kTm], values[j + kEt], layout.kEv);
    }
    return values;
}

// The least-squares solve through solveInBox: the blocks' free values one after the
// other, as Ceres lays them out.
SolverSummary solvedInBox(const CurveLayout& layout, const CurveData& data, ParameterBox& box,
                          const std::vector<SolverBlock>& blocks, const std::vector<double*>& pointers,
                          const SolverOptions& options, ParameterBox& plainBox)
{
    std::vector<std::size_t> column(blocks.size(), 0);
    std::vector<double> x, lower, upper;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        column[b] = x.size();
        for (std::size_t c = 0; c < blocks[b].free.size(); ++c) {
            const auto j = static_cast<std::size_t>(blocks[b].offset + blocks[b].free[c]);
            x.push_back(box.values[j]);
            lower.push_back(box.lower[j]);
            upper.push_back(box.upper[j]);
        }
    }
    const std::size_t m = x.size(), n = data.size();
    CurveWork work;
    work.theta = box.values;
    std::vector<const double*> parameters(blocks.size());
    std::vector<JacobianTarget> targets(blocks.size());
    const BoxResiduals residuals = [&](const double* at, double* r, double* jacobian) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const bool none = blocks[b].free.empty();
            parameters[b] = none ? pointers[b] : at + column[b];
            targets[b] = {jacobian && !none ? jacobian + column[b] : nullptr, m};
        }
        return evaluateCurve(layout, data, blocks, parameters.data(), r, jacobian ? targets.data() : nullptr, work);
    };
    BoxOptions o;
    o.maxIterations = options.maxIterations;
    o.functionTolerance = options.functionTolerance;
    o.cancel = options.cancel;
    o.onIteration = options.onIteration;
    const BoxSummary summary = solveInBox(residuals, n, x, lower, upper, o);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t c = 0; c < blocks[b].free.size(); ++c)
            box.values[static_cast<std::size_t>(blocks[b].offset + blocks[b].free[c])] = x[column[b] + c];
    plainBox.values = energiesOf(layout, box.values);
    SolverSummary out;
    out.cost = summary.cost;
    out.iterations = summary.iterations;
    out.converged = summary.stop == BoxStop::Converged;
    out.cancelled = summary.stop == BoxStop::Cancelled;
    out.failed = summary.stop == BoxStop::NoStart;
    switch (summary.stop) {
    case BoxStop::Converged: out.message = "converged"; break;
    case BoxStop::IterationLimit:
        out.message = "stopped after " + std::to_string(summary.iterations) + " iterations without meeting its tolerances";
        break;
    case BoxStop::Cancelled: out.message = "cancelled"; break;
    case BoxStop::NoStart: out.message = "the model could not be evaluated at the start"; break;
    case BoxStop::NoStep: out.message = "the solver could not go on"; break;
    }
    return out;
}

} // namespace

void boundBlock(ceres::Problem& problem, double* block, const ParameterBox& box, int offset,
                int width)
{
    std::vector<int> fixedIndices;
    for (int k = 0; k < width; ++k) {
        const auto j = static_cast<std::size_t>(offset + k);
        if (box.fixed[j]) {
            fixedIndices.push_back(k);
            continue;
        }
        if (std::isfinite(box.lower[j]))
            problem.SetParameterLowerBound(block, k, box.lower[j]);
        if (std::isfinite(box.upper[j]))
            problem.SetParameterUpperBound(block, k, box.upper[j]);
    }
    if (static_cast<int>(fixedIndices.size()) == width)
        problem.SetParameterBlockConstant(block);
    else if (!fixedIndices.empty())
        problem.SetManifold(block, new ceres::SubsetManifold(width, fixedIndices));
}

SolverSummary solveCurve(const CurveLayout& plainLayout, const CurveData& data, ParameterBox& plainBox,
                         const SolverOptions& options)
{
    CurveLayout layout = plainLayout;
    ParameterBox box = byFrequency(layout, plainBox, options);
    std::vector<SolverBlock> blocks;
    for (const auto& [offset, width] : blocksOf(layout)) {
        SolverBlock b;
        b.offset = offset;
        b.width = width;
        for (int k = 0; k < width; ++k)
            if (!box.fixed[static_cast<std::size_t>(offset + k)])
                b.free.push_back(k);
        if (!b.whole())
            for (int k : b.free)
                b.values.push_back(box.values[static_cast<std::size_t>(offset + k)]);
        blocks.push_back(std::move(b));
    }
    std::vector<double*> pointers;
    for (SolverBlock& b : blocks)
        pointers.push_back(b.whole() || b.free.empty() ? &box.values[static_cast<std::size_t>(b.offset)]
                                                       : b.values.data());
    // Up to kNormalEquationsFrom readings through solveInBox, which holds two Jacobians and
    // a scaled copy; beyond, Ceres's normal equations, which need no copy of it.
    if (options.loss == Loss::LeastSquares && !options.throughCeres && data.size() <= kNormalEquationsFrom)
        return solvedInBox(layout, data, box, blocks, pointers, options, plainBox);
    quietSolverLog();
    ceres::Problem::Options problemOptions;
    ceres::Problem problem(problemOptions);
    ceres::LossFunction* loss = options.loss == Loss::Robust
                                    ? new ceres::SoftLOneLoss(options.robustScale)
                                    : nullptr;
    problem.AddResidualBlock(new CurveCost(layout, data, blocks, box.values), loss, pointers);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const SolverBlock& block = blocks[b];
        if (block.free.empty()) {
            problem.SetParameterBlockConstant(pointers[b]);
            continue;
        }
        for (std::size_t c = 0; c < block.free.size(); ++c) {
            const auto j = static_cast<std::size_t>(block.offset + block.free[c]);
            const int k = block.whole() ? block.free[c] : static_cast<int>(c);
            if (std::isfinite(box.lower[j]))
                problem.SetParameterLowerBound(pointers[b], k, box.lower[j]);
            if (std::isfinite(box.upper[j]))
                problem.SetParameterUpperBound(pointers[b], k, box.upper[j]);
        }
    }

    ceres::Solver::Options solverOptions;
    // QR on the Jacobian itself where it is small; on long curves the normal equations,
    // which need no copy of it.
    solverOptions.linear_solver_type = options.normalEquations || data.size() > kNormalEquationsFrom
                                           ? ceres::DENSE_NORMAL_CHOLESKY
                                           : ceres::DENSE_QR;
    solverOptions.max_num_iterations = options.maxIterations;
    solverOptions.function_tolerance = options.functionTolerance;
    // Tight enough that exact curves come back to far below 1e-6 of every parameter.
    solverOptions.gradient_tolerance = 1e-16;
    solverOptions.parameter_tolerance = 1e-14;
    solverOptions.logging_type = ceres::SILENT;
    solverOptions.num_threads = 1;
    IterationHook hook(options);
    if (options.cancel || options.onIteration)
        solverOptions.callbacks.push_back(&hook);
    ceres::Solver::Summary summary;
    ceres::Solve(solverOptions, &problem, &summary);
    for (const SolverBlock& b : blocks)
        if (!b.whole())
            for (std::size_t c = 0; c < b.values.size(); ++c)
                box.values[static_cast<std::size_t>(b.offset + b.free[c])] = b.values[c];

    plainBox.values = energiesOf(layout, box.values);

    SolverSummary out;
    out.cost = summary.final_cost;
    out.iterations = static_cast<int>(summary.iterations.size());
    out.converged = summary.termination_type == ceres::CONVERGENCE;
    out.cancelled = options.cancel && options.cancel->load() &&
                    summary.termination_type == ceres::USER_FAILURE;
    // Ceres records iteration 0 once the model is evaluated at the start.
    out.failed = summary.termination_type == ceres::FAILURE && summary.iterations.empty();
    out.message = stopReason(summary, out.cancelled);
    return out;
}

double weightedSquares(const CurveLayout& layout, const CurveData& data,
                       const std::vector<double>& values, std::vector<double>* fitted)
{
    const std::vector<double> yhat = curveValues(layout, data, values);
    double sum = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double r = data.w[i] * (yhat[i] - data.y[i]);
        sum += r * r;
    }
    if (fitted)
        *fitted = yhat;
    return sum;
}

std::vector<double> normalMatrix(const CurveLayout& layout, const CurveData& data,
                                 const ParameterBox& box)
{
    // The free parameters' positions in the flat vector.
    std::vector<int> index(box.size(), -1);
    int m = 0;
    for (std::size_t j = 0; j < box.size(); ++j)
        if (!box.fixed[j])
            index[j] = m++;
    std::vector<double> jtj(static_cast<std::size_t>(m) * static_cast<std::size_t>(m), 0.0);

    // In slices of the data, so that the Jacobian held at once stays small.
    constexpr std::size_t kSlice = 4096;
    const auto blocks = blocksOf(layout);
    for (std::size_t first = 0; first < data.size(); first += kSlice) {
        const std::size_t count = std::min(kSlice, data.size() - first);
        CurveData slice;
        slice.T.assign(data.T.begin() + static_cast<std::ptrdiff_t>(first),
                       data.T.begin() + static_cast<std::ptrdiff_t>(first + count));
        if (!data.start.empty())
            slice.start.assign(data.start.begin() + static_cast<std::ptrdiff_t>(first),
                               data.start.begin() + static_cast<std::ptrdiff_t>(first + count));
        std::vector<double> rows(count * box.size(), 0.0); // the slice's full Jacobian
        std::vector<double> part(count), jac(count * kPeakParameters);
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const auto [offset, width] = blocks[b];
            const double* theta = &box.values[static_cast<std::size_t>(offset)];
            if (static_cast<int>(b) < layout.peakCount())
                peakContribution(layout, slice, static_cast<int>(b), theta, part.data(), jac.data());
            else
                backgroundContribution(layout, slice, theta, part.data(), jac.data());
            for (std::size_t i = 0; i < count; ++i)
                for (int k = 0; k < width; ++k)
                    rows[i * box.size() + static_cast<std::size_t>(offset + k)] =
                        data.w[first + i] * jac[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)];
        }
        for (std::size_t i = 0; i < count; ++i) {
            const double* row = &rows[i * box.size()];
            for (std::size_t a = 0; a < box.size(); ++a) {
                if (index[a] < 0 || row[a] == 0)
                    continue;
                for (std::size_t c = 0; c < box.size(); ++c)
                    if (index[c] >= 0)
                        jtj[static_cast<std::size_t>(index[a] * m + index[c])] += row[a] * row[c];
            }
        }
    }
    return jtj;
}

} // namespace tsc::fit
