#include "PeakLadder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "CountChoice.h"
#include "FirstOrderLimit.h"
#include "ParameterBounds.h"
#include "Plausibility.h"
#include "Refinement.h"
#include "Starts.h"

namespace tsc::fit {

namespace {

// Each start of a count gets this many iterations, enough to tell a valley from a slope (8
// and 3 chose the same counts on the LiF-like, measured-like and flint curves as 5).
constexpr int kScreenIterations = 5;

// Where a count's trials fit no better than the count below, materially, the screen's next
// starts get a trial too, up to this many in all: a single trial that misses the valley
// ends the climb one count early (a quartz-like curve of three peaks left at two, FOM
// 7.9 % for 1.6 %, when the trials' steps changed; the zero-dose flint curve got a peak on
// the black body's rise). Every count chosen on the quality sets else stayed, for 3–10 %
// more iterations.
constexpr std::size_t kTrialsWhereNothingGained = 2;

} // namespace

// A ladder's count is the same in every ladder of the curve with the same starts and
// set-up whose count below is the same, but for its seed: a given count's answer holds the
// one a count fewer would get (Fit.cpp), whose ladder climbs the same counts below its
// seeds and the same way to them.
struct LadderEntry {
    PeakModel model;
    BackgroundKind background;
    int lowest, restarts;
    std::size_t trials;
    std::vector<PeakGuess> guesses;
    // From `lowest` peaks up: the count's best before its seed, from the count below as
    // fitted before; and the count as fitted where no seed beat it, none where one did.
    std::vector<Trial> climbed;
    std::vector<std::optional<Trial>> fits;
};

std::shared_ptr<CurveCache<LadderEntry>> emptyLadderCache()
{
    return std::make_shared<CurveCache<LadderEntry>>();
}

namespace {

bool sameGuesses(const std::vector<PeakGuess>& a, const std::vector<PeakGuess>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PeakGuess& x, const PeakGuess& y) {
        return x.Tm == y.Tm && x.Im == y.Im && x.Et == y.Et && x.width == y.width;
    });
}

} // namespace

PeakLadder::PeakLadder(const Prepared& p, std::vector<PeakGuess> guesses,
                       BackgroundKind background, int lowest, int restarts, std::size_t trials)
    : p_(p), guesses_(std::move(guesses)), background_(background), lowest_(lowest),
      restarts_(restarts), trials_(trials)
{
    if (p.ladders)
        memo_ = &p.ladders->entry(
            [&](const LadderEntry& e) {
                return e.model == p.input->model && e.background == background && e.lowest == lowest &&
                       e.restarts == restarts && e.trials == trials && sameGuesses(e.guesses, guesses_);
            },
            [&] { return LadderEntry{p.input->model, background, lowest, restarts, trials, guesses_, {}, {}}; });
}

const Trial& PeakLadder::at(int count)
{
    // An order model's peak at its first-order end is a first-order peak from here on.
    const auto settled = [&](Trial t) {
        return withFirstOrderLimits(p_, std::move(t), p_.coarse, p_.input->maxIterations);
    };
    while (lowest_ + static_cast<int>(best_.size()) <= count) {
        const std::size_t k = best_.size();
        const int n = lowest_ + static_cast<int>(k);
        // From the cached count below, the count's climb is the cached one (LadderEntry).
        const bool fromCached = memo_ && (k == 0 || (k <= memo_->fits.size() && memo_->fits[k - 1] &&
                                                     sameFit(best_.back(), *memo_->fits[k - 1])));
        const bool cached = fromCached && k < memo_->climbed.size();
        Trial climbed = cached ? memo_->climbed[k] : k == 0 ? first() : next(best_.back(), n);
        const Trial* seed = betterSeed(climbed);
        if (seed)
            best_.push_back(settled(*seed));
        else if (cached && memo_->fits[k])
            best_.push_back(*memo_->fits[k]);
        else
            best_.push_back(settled(climbed));
        if (fromCached && k == memo_->climbed.size()) {
            memo_->climbed.push_back(std::move(climbed));
            memo_->fits.emplace_back();
        }
        if (fromCached && !seed && !memo_->fits[k])
            memo_->fits[k] = best_.back();
    }
    return best_[static_cast<std::size_t>(count - lowest_)];
}

void PeakLadder::seed(Trial t)
{
    const int n = static_cast<int>(t.config.models.size());
    if (n < lowest_ + static_cast<int>(best_.size()))
        return;
    for (Trial& s : seeds_)
        if (static_cast<int>(s.config.models.size()) == n) {
            if (t.squares < s.squares)
                s = std::move(t);
            return;
        }
    seeds_.push_back(std::move(t));
}

const Trial* PeakLadder::betterSeed(const Trial& t) const
{
    for (const Trial& s : seeds_)
        if (s.config.models.size() == t.config.models.size() && s.squares < t.squares)
            return &s;
    return nullptr;
}

Trial PeakLadder::first()
{
    std::vector<PeakGuess> g = guesses_;
    if (static_cast<int>(g.size()) > lowest_)
        g.resize(static_cast<std::size_t>(lowest_));
    announce(p_, FitStage::TryingPeakCount, static_cast<int>(g.size()));
    Trial t = solveUntil(p_, configure(p_, g, background_), kClimbFunctionTolerance);
    while (static_cast<int>(t.config.models.size()) < lowest_) {
        std::vector<PeakGuess> more = guessesOf(p_, t.config);
        PeakGuess extra;
        if (!residualGuess(p_, t, extra))
            extra = guesses_.empty() ? PeakGuess{} : guesses_.front();
        if (!(extra.Tm > 0)) {
            extra.Tm = 0.5 * (p_.Tlo + p_.Thi);
            extra.Im = 0.1;
            extra.Et = 1;
        }
        more.push_back(extra);
        announce(p_, FitStage::TryingPeakCount, static_cast<int>(more.size()));
        t = solveUntil(p_, configure(p_, more, background_), kClimbFunctionTolerance);
    }
    return jitteredRestarts(p_, std::move(t), p_.coarse,
                            restarts_,
                            p_.input->seed + static_cast<unsigned>(lowest_),
                            p_.input->maxIterations);
}

Trial PeakLadder::next(const Trial& below, int count)
{
    announce(p_, FitStage::TryingPeakCount, count);
    const std::vector<PeakGuess> kept = guessesOf(p_, below.config);
    std::vector<std::vector<PeakGuess>> starts;
    const std::vector<PeakGuess> scanned = scannedGuesses(p_, below, 2);
    for (const PeakGuess& g : scanned) {
        starts.push_back(kept);
        starts.back().push_back(g);
    }
    // A peak pressed against the frequency window stands in for others (a broad one for
    // several, a needle for a step): two scanned peaks in its place.
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (frequencyBound(p_, below.config, k, 1e-4) != 0) {
            std::vector<PeakGuess> g = kept;
            g.erase(g.begin() + static_cast<std::ptrdiff_t>(k));
            for (const PeakGuess& q : scannedGuesses(p_, below, 2, static_cast<int>(k)))
                g.push_back(q);
            starts.push_back(std::move(g));
            break;
        }
    if (!kept.empty())
        starts.push_back(splitWidest(p_, below.config));
    // The finder's guesses beside the fit below, and its n strongest afresh, led the way at
    // 62 of 442 counts climbed on the LiF-like, measured-like and flint curves, and took
    // the trials' places from others as often: without them every count chosen stayed, for
    // 4 % fewer iterations on the ten curves of bench/fit/speed.py, and nine peaks given
    // fitted better (LiF-like with a spread of depths, --nu-range none: FOM median 1.10 ->
    // 1.06 %, worst 1.19 -> 1.13 %). Where the fit below suggests nothing, the finder's
    // strongest guesses afresh.
    if (starts.empty() && static_cast<int>(guesses_.size()) >= count)
        starts.emplace_back(guesses_.begin(), guesses_.begin() + count);

    // Every start a few iterations, the most promising of them a trial's; the starts of
    // each stage at once.
    std::vector<Configuration> configs;
    for (std::vector<PeakGuess>& s : starts)
        configs.push_back(configure(p_, std::move(s), background_));
    std::vector<Configuration> promising = mostPromising(p_, std::move(configs), p_.coarse, kScreenIterations,
                                                         std::max(trials_, kTrialsWhereNothingGained));
    std::vector<Configuration> spare;
    while (promising.size() > trials_) {
        spare.push_back(std::move(promising.back()));
        promising.pop_back();
    }
    Trial best;
    for (Trial& t : solveEach(p_, std::move(promising), p_.coarse, kTrialIterations))
        if (t.squares < best.squares)
            best = std::move(t);
    if (!spare.empty() && !materiallyBetter(coarseFom(p_, best), coarseFom(p_, below)))
        for (Trial& t : solveEach(p_, std::move(spare), p_.coarse, kTrialIterations))
            if (t.squares < best.squares)
                best = std::move(t);
    if (std::isfinite(best.squares)) {
        best = solveUntil(p_, std::move(best.config), kClimbFunctionTolerance);
        best = jitteredRestarts(p_, std::move(best), p_.coarse,
                                restarts_,
                                p_.input->seed + static_cast<unsigned>(count),
                                p_.input->maxIterations);
    }
    if (!(best.squares <= below.squares) || static_cast<int>(best.config.models.size()) != count) {
        // The count below with one peak more of no height: its fit exactly (also where no
        // candidate could be evaluated at all).
        std::vector<PeakGuess> g = kept;
        PeakGuess none = scanned.empty() ? PeakGuess{} : scanned.front();
        if (!(none.Tm > 0)) {
            none.Tm = 0.5 * (p_.Tlo + p_.Thi);
            none.Et = 1;
        }
        none.Im = 0;
        g.push_back(none);
        Configuration c = configure(p_, g, background_);
        // configure() sorts by Tm: carry the fitted values over peak by peak.
        best.config = c;
        best.summary = below.summary;
        best.squares = below.squares;
        // Copy the fitted peaks' exact values in, matched by Tm.
        const Configuration& from = below.config;
        std::vector<char> used(from.models.size(), 0);
        for (std::size_t k = 0; k < c.models.size(); ++k) {
            const std::size_t j = kPeakParameters * k;
            if (c.box.values[j + kIm] == 0)
                continue;
            for (std::size_t q = 0; q < from.models.size(); ++q) {
                const std::size_t i = kPeakParameters * q;
                if (!used[q] && from.box.values[i + kTm] == c.box.values[j + kTm]) {
                    used[q] = 1;
                    for (int r = 0; r < kPeakParameters; ++r)
                        best.config.box.values[j + static_cast<std::size_t>(r)] =
                            from.box.values[i + static_cast<std::size_t>(r)];
                    break;
                }
            }
        }
        const std::size_t b0 = kPeakParameters * c.models.size();
        const std::size_t a0 = kPeakParameters * from.models.size();
        for (std::size_t r = 0; b0 + r < c.box.size(); ++r)
            best.config.box.values[b0 + r] = from.box.values[a0 + r];
        best.squares = weightedSquares(layoutOf(p_, best.config), p_.coarse, best.config.box.values);
    }
    return best;
}

} // namespace tsc::fit
