#include "PeakPruning.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "FirstOrderLimit.h"
#include "ParameterBounds.h"
#include "PreparedCurve.h"
#include "Refinement.h"
#include "SparseStarts.h"
#include "Starts.h"

namespace tsc::fit {

namespace {

// The guesses with guess k merged into the guess nearest it in Tm (their heights summed,
// Tm and energy by height); none where k has no neighbour.
std::optional<std::vector<PeakGuess>> mergedIntoNearest(const Prepared& p, std::vector<PeakGuess> g, std::size_t k)
{
    std::size_t nearest = g.size();
    for (std::size_t q = 0; q < g.size(); ++q)
        if (q != k && (nearest == g.size() || std::fabs(g[q].Tm - g[k].Tm) < std::fabs(g[nearest].Tm - g[k].Tm)))
            nearest = q;
    if (nearest == g.size())
        return std::nullopt;
    PeakGuess& m = g[nearest];
    const double total = m.Im + g[k].Im;
    if (!(total > 0))
        return std::nullopt;
    m.Tm = (m.Tm * m.Im + g[k].Tm * g[k].Im) / total;
    m.Et = (m.Et * m.Im + g[k].Et * g[k].Im) / total;
    m.Im = total;
    m.width = chenWidth(m.Tm, m.Et, p.kEv);
    g.erase(g.begin() + static_cast<std::ptrdiff_t>(k));
    return g;
}

// Of the peaks to blame at one step of the chain, this many are tried (in the order the
// flaws are listed): more cost a solve each and seldom lead elsewhere.
constexpr int kBlamedTried = 2;

// The ways down from one step (each peak to blame out or merged) get this many iterations
// each, and the most promising of them a trial's: on the LiF-like, measured-like and flint
// curves the same counts as a trial's for each, every FOM within 1e-4 % or lower, for
// half the chain's work.
constexpr int kStepScreenIterations = 5;
constexpr std::size_t kStepsKept = 1;

// After its first plausible fit the chain goes this many counts further down, so that the
// choice can see whether fewer peaks do as well.
constexpr int kTopDownBelow = 2;

} // namespace

// Above the highest count it solves to the end, a chain's steps are the same whatever that
// count (a trial's iterations each, the way down chosen by the step's flaws alone): a
// given count's answer holds the one a count fewer would get (Fit.cpp), whose chain goes
// the same way down for as long.
struct ChainEntry {
    PeakModel model;
    BackgroundKind background;
    std::vector<Trial> steps; // the chain's fits at a trial's iterations, falling in count
    bool ended = false;       // none follows the last of them
};

std::shared_ptr<CurveCache<ChainEntry>> emptyChainCache()
{
    return std::make_shared<CurveCache<ChainEntry>>();
}

namespace {

// The steps of p's chains with this background so far; null where p keeps none. A fit's
// chains run one at a time.
ChainEntry* chainSteps(const Prepared& p, BackgroundKind background)
{
    if (!p.chains)
        return nullptr;
    return &p.chains->entry(
        [&](const ChainEntry& e) { return e.model == p.input->model && e.background == background; },
        [&] { return ChainEntry{p.input->model, background, {}, false}; });
}

} // namespace

Configuration configuredFrom(const Prepared& p, std::vector<PeakGuess> g, const Trial& t)
{
    Configuration c = configure(p, std::move(g), t.config.background);
    const std::size_t to = kPeakParameters * c.models.size(), from = kPeakParameters * t.config.models.size();
    for (std::size_t r = 0; to + r < c.box.size() && from + r < t.config.box.size(); ++r)
        c.box.values[to + r] = std::min(std::max(t.config.box.values[from + r], c.box.lower[to + r]), c.box.upper[to + r]);
    return c;
}

int weakestPeak(const Prepared& p, const Trial& t)
{
    int weakest = -1;
    double least = kInf;
    for (std::size_t k = 0; k < t.config.models.size(); ++k) {
        const std::size_t j = kPeakParameters * k;
        const double share = t.config.box.values[j + kIm] / noiseAt(p, t.config.box.values[j + kTm]);
        if (share < least) {
            least = share;
            weakest = static_cast<int>(k);
        }
    }
    return weakest;
}

Trial withBackground(const Prepared& p, const Trial& t, BackgroundKind kind)
{
    if (kind == t.config.background)
        return t;
    Configuration c = configure(p, guessesOf(p, t.config), kind);
    // The peaks' models and values as fitted (configure() starts them afresh).
    for (std::size_t k = 0; k < t.config.models.size(); ++k)
        if (c.models[k] != t.config.models[k])
            setModel(c, k, t.config.models[k]);
    // A value the fit held stays held (HeldFrequency.h).
    for (std::size_t j = 0; j < kPeakParameters * t.config.models.size(); ++j) {
        c.box.fixed[j] = c.box.fixed[j] || t.config.box.fixed[j];
        c.box.values[j] = c.box.fixed[j] ? t.config.box.values[j]
                                         : std::min(std::max(t.config.box.values[j], c.box.lower[j]), c.box.upper[j]);
    }
    return solve(p, std::move(c), p.coarse, kBackgroundIterations);
}

std::optional<Trial> simplerBackground(const Prepared& p, const Trial& t, const PeakFlaw& flaw)
{
    if (!p.input->automaticBackground || t.config.background != BackgroundKind::Exponential ||
        !(flaw.kind == FlawKind::NotPinned || (p.simplerForBoundValues && flaw.kind == FlawKind::OnBound)))
        return std::nullopt;
    for (BackgroundKind kind : {BackgroundKind::Linear, BackgroundKind::Constant, BackgroundKind::None}) {
        Trial other = withBackground(p, t, kind);
        if (plausible(p, other))
            return other;
    }
    return std::nullopt;
}

std::vector<PrunedFit> topDown(const Prepared& p, BackgroundKind background, int lowest, int highest,
                               int reach, FitStage stage)
{
    std::vector<PrunedFit> found;
    const std::vector<PeakGuess> sparse = sparseGuesses(p, kMaxPeakCount);
    if (sparse.empty())
        return found;
    announce(p, stage, static_cast<int>(sparse.size()));
    // Above the highest count a fit only leads the way down: a trial's iterations.
    const auto iterationsAt = [&](std::size_t n) {
        return static_cast<int>(n) > highest ? kTrialIterations : p.input->maxIterations;
    };
    // Where the chain starts above the highest count, its steps down to it are the cached
    // ones (ChainEntry), `step` the index of t among them.
    ChainEntry* memo = static_cast<int>(sparse.size()) > highest ? chainSteps(p, background) : nullptr;
    std::size_t step = 0;
    Trial t;
    if (memo && !memo->steps.empty()) {
        t = memo->steps.front();
    } else {
        t = solve(p, configure(p, sparse, background), p.coarse, iterationsAt(sparse.size()));
        if (memo)
            memo->steps.push_back(t);
    }
    int below = -1; // counts gone down since the first plausible one, −1 before it
    for (;;) {
        const int n = static_cast<int>(t.config.models.size());
        // A cached step above the highest count: its way down is cached too.
        const bool memoized = memo && n > highest;
        if (memoized && n - 1 >= std::max(lowest, 1)) {
            if (step + 1 < memo->steps.size()) {
                t = memo->steps[++step];
                announce(p, stage, static_cast<int>(t.config.models.size()));
                continue;
            }
            if (memo->ended)
                break;
        }
        if (n <= highest)
            t = withFirstOrderLimits(p, std::move(t), p.coarse, p.input->maxIterations);
        std::vector<PeakFlaw> flaws = flawsOf(p, t);
        // A plausible step stands for its count solved to the end, as the count chosen is.
        if (n <= highest && flaws.empty()) {
            t = solve(p, std::move(t.config), p.coarse, p.input->maxIterations);
            flaws = flawsOf(p, t);
        }
        const PeakFlaw flaw = flaws.empty() ? PeakFlaw{} : flaws.front();
        if (n <= highest) {
            std::optional<Trial> q = flaw.reason.empty() ? std::nullopt : simplerBackground(p, t, flaw);
            if (q)
                found.push_back({std::move(*q), {}});
            else
                found.push_back({t, flaw});
            if (flaw.reason.empty() || q || below >= 0)
                ++below;
        }
        if (below >= kTopDownBelow && n <= reach + 1)
            break;
        if (n - 1 < std::max(lowest, 1))
            break;
        const std::vector<PeakGuess> g = guessesOf(p, t.config);
        std::vector<std::vector<PeakGuess>> next;
        const bool noise = std::any_of(flaws.begin(), flaws.end(),
                                       [](const PeakFlaw& f) { return f.kind == FlawKind::BelowNoise; });
        if (noise) {
            // Every peak the noise holds goes at once.
            next.emplace_back();
            for (std::size_t k = 0; k < g.size(); ++k)
                if (!belowNoise(p, t, k))
                    next.back().push_back(g[k]);
        } else if (flaws.empty()) {
            next.push_back(g);
            next.back().erase(next.back().begin() + weakestPeak(p, t));
        } else {
            // Each peak to blame out, or merged into its nearest neighbour (a needle or a
            // broad peak beside another may be a part of it): the best of those fits.
            std::vector<char> tried(g.size(), 0);
            int blamed = 0;
            for (const PeakFlaw& f : flaws) {
                if (f.peak < 0 || tried[static_cast<std::size_t>(f.peak)] || blamed == kBlamedTried)
                    continue;
                ++blamed;
                tried[static_cast<std::size_t>(f.peak)] = 1;
                next.push_back(g);
                next.back().erase(next.back().begin() + f.peak);
                if (std::optional<std::vector<PeakGuess>> m = mergedIntoNearest(p, g, static_cast<std::size_t>(f.peak)))
                    next.push_back(std::move(*m));
            }
        }
        if (next.empty() || next.front().empty()) {
            if (memoized)
                memo->ended = true;
            break;
        }
        const std::size_t count = next.front().size();
        announce(p, stage, static_cast<int>(count));
        std::vector<Configuration> configs;
        for (std::vector<PeakGuess>& q : next)
            configs.push_back(configuredFrom(p, std::move(q), t));
        if (configs.size() > kStepsKept)
            configs = mostPromising(p, std::move(configs), p.coarse, kStepScreenIterations, kStepsKept);
        Trial best;
        for (Trial& q : solveEach(p, std::move(configs), p.coarse, kTrialIterations))
            if (q.squares < best.squares)
                best = std::move(q);
        if (!std::isfinite(best.squares)) {
            if (memoized)
                memo->ended = true;
            break;
        }
        t = std::move(best);
        if (memoized) {
            memo->steps.push_back(t);
            ++step;
        }
    }
    return found;
}

} // namespace tsc::fit
