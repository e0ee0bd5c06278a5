#include "Refinement.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <random>
#include <thread>

namespace tsc::fit {

SolverOptions solverOptionsFor(const Prepared& p, const Configuration& c)
{
    SolverOptions o;
    o.maxIterations = p.input->maxIterations;
    if (!std::isnan(p.logFrequencyLower)) {
        const double none = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t k = 0; k < c.models.size(); ++k)
            o.logFrequencyBounds.emplace_back(c.ownEnergyBounds[k] ? std::pair{none, none}
                                                                   : std::pair{p.logFrequencyLower,
                                                                               p.logFrequencyUpper});
    }
    o.cancel = p.input->cancel;
    if (p.input->progress)
        o.onIteration = [&p] {
            ++p.step.iterations;
            p.input->progress(p.step);
        };
    return o;
}

namespace {

// The tolerance solve() stops at for `maxIterations` on `data`.
double toleranceOf(const Prepared& p, const CurveData& data, int maxIterations)
{
    if (maxIterations < p.input->maxIterations)
        return kTrialFunctionTolerance;
    return &data == &p.coarse ? kSearchFunctionTolerance : SolverOptions{}.functionTolerance;
}

// solve() but for the iteration count, which the caller adds: solves that run at once
// must not share it.
Trial solveAlone(const Prepared& p, Configuration c, const CurveData& data, int maxIterations,
                 double functionTolerance)
{
    stopIfCancelled(*p.input);
    Trial t;
    const CurveLayout layout = layoutOf(p, c);
    SolverOptions o = solverOptionsFor(p, c);
    o.maxIterations = maxIterations;
    o.functionTolerance = functionTolerance;
    o.normalEquations = maxIterations < p.input->maxIterations;
    t.summary = solveCurve(layout, data, c.box, o);
    stopIfCancelled(*p.input);
    t.squares = weightedSquares(layout, data, c.box.values);
    t.config = std::move(c);
    return t;
}

} // namespace

Trial solve(const Prepared& p, Configuration c, const CurveData& data, int maxIterations)
{
    Trial t = solveAlone(p, std::move(c), data, maxIterations, toleranceOf(p, data, maxIterations));
    p.iterations += t.summary.iterations;
    return t;
}

Trial solveUntil(const Prepared& p, Configuration c, double functionTolerance)
{
    Trial t = solveAlone(p, std::move(c), p.coarse, p.input->maxIterations, functionTolerance);
    p.iterations += t.summary.iterations;
    return t;
}

namespace {

bool sameStart(const Configuration& a, const Configuration& b)
{
    return a.models == b.models && a.background == b.background && a.box.values == b.box.values &&
           a.box.lower == b.box.lower && a.box.upper == b.box.upper && a.box.fixed == b.box.fixed &&
           a.ownEnergyBounds == b.ownEnergyBounds && a.setup == b.setup;
}

// solveEach() of configurations that differ from each other.
std::vector<Trial> solveDistinct(const Prepared& p, std::vector<Configuration> configs,
                                 const CurveData& data, int maxIterations)
{
    std::vector<Trial> trials(configs.size());
    // Progress is told from the fit's own thread only.
    const std::size_t threads =
        p.input->progress ? 1 : std::min<std::size_t>(p.threads, configs.size());
    if (threads <= 1) {
        for (std::size_t i = 0; i < configs.size(); ++i)
            trials[i] = solve(p, std::move(configs[i]), data, maxIterations);
        return trials;
    }
    std::vector<std::exception_ptr> failures(configs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < configs.size(); i = next++) {
            try {
                trials[i] = solveAlone(p, std::move(configs[i]), data, maxIterations,
                                       toleranceOf(p, data, maxIterations));
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (std::size_t i = 0; i < trials.size(); ++i) {
        if (failures[i])
            std::rethrow_exception(failures[i]);
        p.iterations += trials[i].summary.iterations;
    }
    return trials;
}

} // namespace

std::vector<Trial> solveEach(const Prepared& p, std::vector<Configuration> configs,
                             const CurveData& data, int maxIterations)
{
    // Two ways to a step may arrive at one start (a peak of no height taken out or merged
    // into its neighbour): it is solved once, as a solve from one start always ends alike.
    std::vector<std::size_t> from(configs.size());
    std::vector<Configuration> distinct;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        std::size_t j = 0;
        while (j < distinct.size() && !sameStart(distinct[j], configs[i]))
            ++j;
        if (j == distinct.size())
            distinct.push_back(std::move(configs[i]));
        from[i] = j;
    }
    const std::vector<Trial> solved = solveDistinct(p, std::move(distinct), data, maxIterations);
    std::vector<Trial> trials;
    for (std::size_t j : from)
        trials.push_back(solved[j]);
    return trials;
}

std::vector<Configuration> mostPromising(const Prepared& p, std::vector<Configuration> configs,
                                         const CurveData& data, int iterations, std::size_t kept)
{
    std::vector<Trial> screened = solveEach(p, std::move(configs), data, iterations);
    std::stable_sort(screened.begin(), screened.end(),
                     [](const Trial& a, const Trial& b) { return a.squares < b.squares; });
    if (screened.size() > kept)
        screened.resize(kept);
    std::vector<Configuration> promising;
    for (Trial& s : screened)
        promising.push_back(std::move(s.config));
    return promising;
}

bool exact(const Trial& t, const CurveData& data)
{
    return t.squares / static_cast<double>(data.size()) <= kExactMeanSquares;
}

namespace {

// Of more restarts than this, each is screened for a few iterations and this many go on
// to a trial's. On the answer's ten: the LiF-like (spread 0, 0.005, 0.01, low dose),
// measured-like and flint curves with the count chosen kept every FOM to 1e-4, for 5 %
// fewer iterations; with nine peaks given (LiF-like, --nu-range none) two fits of thirty
// came out worse (by 1 % and 0.2 %) and one 2 % better, each set's worst the same, for
// 10 % fewer. Two kept after three iterations (against three after five) chose the same
// counts with every FOM the same to 0.005 %, for 2 % fewer iterations; with nine peaks
// given two fits of thirty came out worse (by 4.5 % and 0.2 %) and four better (by 1 % to
// 10 %), each set's median and worst no higher, for 10 % fewer.
constexpr std::size_t kRestartsKept = 2;
constexpr int kRestartScreenIterations = 3;

} // namespace

Trial jitteredRestarts(const Prepared& p, Trial best, const CurveData& data, int restarts,
                       unsigned seed, int maxIterations)
{
    // An exact fit has nothing left to find.
    if (exact(best, data) || best.config.models.empty())
        return best;
    std::mt19937_64 random(seed);
    // A uniform number in [−1, 1] from the raw bits, the same on every platform.
    const auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1p-52 - 1; };
    const Configuration from = best.config;
    // Every start drawn first, in order: the restarts' trials do not depend on each other
    // and run at once (solveEach); the answer is the same either way.
    std::vector<Configuration> starts;
    for (int s = 0; s < restarts; ++s) {
        Configuration c = from;
        for (std::size_t k = 0; k < c.models.size(); ++k) {
            const std::size_t j = kPeakParameters * k;
            const double width = chenWidth(c.box.values[j + kTm], c.box.values[j + kEt], p.kEv);
            const double shift[kPeakParameters] = {0.2 * width * uniform(), 0.2 * uniform(),
                                                   0.15 * uniform(), 0.3 * uniform()};
            for (int q = 0; q < kPeakParameters; ++q) {
                const std::size_t i = j + static_cast<std::size_t>(q);
                if (c.box.fixed[i])
                    continue;
                double v = c.box.values[i];
                v = q == kTm ? v + shift[q] : v * (1 + shift[q]);
                c.box.values[i] = std::min(std::max(v, c.box.lower[i]), c.box.upper[i]);
            }
        }
        starts.push_back(std::move(c));
    }
    // Each restart a few iterations, the most promising of them the trial's; only one that
    // beats the best so far is solved to the end.
    if (starts.size() > kRestartsKept)
        starts = mostPromising(p, std::move(starts), data, kRestartScreenIterations, kRestartsKept);
    for (Trial& t : solveEach(p, std::move(starts), data, std::min(maxIterations, kTrialIterations))) {
        if (t.squares < best.squares) {
            t = solve(p, std::move(t.config), data, maxIterations);
            if (t.squares < best.squares)
                best = std::move(t);
        }
    }
    return best;
}

Trial robustRefit(const Prepared& p, Trial t)
{
    const CurveLayout layout = layoutOf(p, t.config);
    std::vector<double> yhat;
    weightedSquares(layout, p.data, t.config.box.values, &yhat);
    std::vector<double> r(p.data.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = std::fabs(p.data.w[i] * (yhat[i] - p.data.y[i]));
    std::nth_element(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(r.size() / 2), r.end());
    SolverOptions o = solverOptionsFor(p, t.config);
    o.loss = Loss::Robust;
    o.robustScale = std::max(1e-12, 0.1 * r[r.size() / 2]);
    t.summary = solveCurve(layout, p.data, t.config.box, o);
    stopIfCancelled(*p.input);
    p.iterations += t.summary.iterations;
    t.squares = weightedSquares(layout, p.data, t.config.box.values);
    return t;
}

} // namespace tsc::fit
