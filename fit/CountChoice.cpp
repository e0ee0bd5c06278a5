#include "CountChoice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

#include "Covariance.h"
#include "FitFailure.h"
#include "ParameterBounds.h"
#include "PeakLadder.h"
#include "Refinement.h"
#include "Starts.h"

namespace tsc::fit {

namespace {

// Two peaks closer than this share of the narrower one's full width at half height are
// one to the data: their sum is a single peak of another shape, within the noise.
constexpr double kResolvedShare = 1.0 / 3;

// A peak's energy and height must be known to these shares of themselves.
constexpr double kEnergyErrorShare = 0.5;
constexpr double kHeightErrorShare = 0.5;

const char* const kNotPinned = "the data do not pin every peak's energy and height";

constexpr BackgroundKind kBackgrounds[] = {BackgroundKind::None, BackgroundKind::Constant,
                                           BackgroundKind::Linear, BackgroundKind::Exponential};

// The background the ladder climbs with: the user's, or for an automatic one the most
// general, which holds the others (an exponential of no height is a constant).
BackgroundKind ladderBackground(const FitInput& in)
{
    return in.automaticBackground ? BackgroundKind::Exponential : in.background.kind;
}

// The trial's peaks again with another background, for a trial's iterations.
Trial withBackground(const Prepared& p, const Trial& t, BackgroundKind kind)
{
    if (kind == t.config.background)
        return t;
    Configuration c = configure(p, guessesOf(p, t.config), kind);
    // The peaks' values as fitted (configure() starts the order parameters afresh).
    for (std::size_t j = 0; j < kPeakParameters * t.config.models.size(); ++j)
        c.box.values[j] = std::min(std::max(t.config.box.values[j], c.box.lower[j]), c.box.upper[j]);
    return solve(p, std::move(c), p.coarse, kTrialIterations);
}

// The peak the data pin least when one is not pinned: each free energy and each free height
// must be known to the shares above of themselves, by the fit's covariance.
// A peak the data do not pin (one of two that trade against each other, or one that only
// soaks up the model's error) is not one a researcher could report. kAllDetermined when
// every one is; −1 when the covariance cannot be formed at all.
constexpr int kAllDetermined = -2;

int leastDetermined(const Prepared& p, const Trial& t)
{
    const ParameterBox& box = t.config.box;
    const double dof = static_cast<double>(p.coarse.size()) - box.freeCount();
    if (t.config.models.empty() || !(dof > 0) || exact(t, p.coarse))
        return kAllDetermined;
    const Covariance cov = covarianceOf(layoutOf(p, t.config), p.coarse, box, t.squares / dof);
    if (!cov.ok)
        return -1;
    const auto error = [&](std::size_t j) {
        return cov.index[j] < 0 ? 0.0 : std::sqrt(cov.matrix(cov.index[j], cov.index[j]));
    };
    int worst = kAllDetermined;
    double worstShare = 1;
    for (std::size_t k = 0; k < t.config.models.size(); ++k) {
        const std::size_t j = kPeakParameters * k;
        const double share = std::max(error(j + kEt) / (kEnergyErrorShare * box.values[j + kEt]),
                                      error(j + kIm) / (kHeightErrorShare * box.values[j + kIm]));
        if (!(share <= worstShare)) {
            worst = static_cast<int>(k);
            worstShare = std::isnan(share) ? kInf : share;
        }
    }
    return worst;
}

// The failure of a curve whose every count tried was refused, or whose chosen count's
// criterion is not a number: FitError with the reason (first of all a model the solver
// could not evaluate at the starts).
[[noreturn]] void refuseEveryCount(const Prepared& p, const CountChoice& choice, const Trial& best, bool shown)
{
    if (best.summary.failed)
        throw FitError(unevaluableStarts(*p.input));
    const int count = static_cast<int>(best.config.models.size());
    const std::string peaks = std::to_string(count) + (count == 1 ? " peak" : " peaks");
    if (shown)
        throw FitError("no peak count the data show: the criterion is not finite at " + peaks +
                       " (the readings show no noise to judge a count by)");
    const std::string tried = choice.counts.size() == 1 ? std::to_string(choice.counts.front())
                                                        : std::to_string(choice.counts.front()) + " to " +
                                                              std::to_string(choice.counts.back());
    throw FitError("no peak count the data show: every count tried (" + tried + ") was refused; at " +
                   peaks + ", " + implausiblePeak(p, best));
}

// A count that stray peaks spoil (one pressed against the window, one not pinned) may
// still hold a plausible fit of its other peaks: this many are taken out, one at a time,
// each time solved again.
constexpr int kPrunedPeaks = 2;

// A peak the data do not pin beside an automatic background may be one that trades with
// the background's freedom (a peak at the hot end against a black body's rise): the
// count again with each simpler background, the first plausible one. `flaw`: t's own.
std::optional<Trial> simplerBackground(const Prepared& p, const Trial& t, const PeakFlaw& flaw)
{
    if (!p.input->automaticBackground || t.config.background != BackgroundKind::Exponential ||
        flaw.reason != kNotPinned)
        return std::nullopt;
    for (BackgroundKind kind : {BackgroundKind::Linear, BackgroundKind::Constant, BackgroundKind::None}) {
        Trial other = withBackground(p, t, kind);
        if (plausible(p, other))
            return other;
    }
    return std::nullopt;
}

// `flaw`: t's own.
std::optional<Trial> pruned(const Prepared& p, const Trial& t, PeakFlaw flaw)
{
    Trial current = t;
    for (int removed = 0; removed <= kPrunedPeaks; ++removed) {
        if (removed > 0)
            flaw = flawOf(p, current);
        if (flaw.reason.empty())
            return removed > 0 ? std::optional<Trial>(std::move(current)) : std::nullopt;
        if (removed == kPrunedPeaks || flaw.peak < 0 || current.config.models.size() <= 1)
            return std::nullopt;
        std::vector<PeakGuess> g = guessesOf(p, current.config);
        g.erase(g.begin() + flaw.peak);
        current = solve(p, configure(p, g, current.config.background), p.coarse, kTrialIterations);
    }
    return std::nullopt;
}

} // namespace

double informationCriterion(double squares, double n, double k, Criterion criterion)
{
    const double mean = std::max(squares / n, kExactMeanSquares);
    const double penalty = criterion == Criterion::Aic ? 2 * k : k * std::log(n);
    return n * std::log(mean) + penalty;
}

double criterionOf(const Prepared& p, const Trial& t)
{
    double sum = 0;
    if (!exact(t, p.coarse)) {
        const std::vector<double> yhat = curveValues(layoutOf(p, t.config), p.coarse, t.config.box.values);
        for (std::size_t i = 0; i < yhat.size(); ++i) {
            const double r = (p.coarse.y[i] - yhat[i]) / p.noise[i];
            sum += r * r;
        }
    }
    return informationCriterion(sum, static_cast<double>(p.coarse.size()), t.config.box.freeCount(),
                                p.input->criterion);
}

double coarseFom(const Prepared& p, const Trial& t)
{
    const std::vector<double> yhat = curveValues(layoutOf(p, t.config), p.coarse, t.config.box.values);
    double diff = 0, sum = 0;
    for (std::size_t i = 0; i < yhat.size(); ++i) {
        diff += std::fabs(p.coarse.y[i] - yhat[i]);
        sum += yhat[i];
    }
    return sum > 0 ? 100 * diff / sum : kInf;
}

bool plausible(const Prepared& p, const Trial& t)
{
    return implausiblePeak(p, t).empty();
}

std::string implausiblePeak(const Prepared& p, const Trial& t)
{
    return flawOf(p, t).reason;
}

PeakFlaw flawOf(const Prepared& p, const Trial& t)
{
    const ParameterBox& box = t.config.box;
    const std::size_t peaks = t.config.models.size();
    const auto onBound = [&](std::size_t j) {
        if (box.fixed[j])
            return false;
        const double tol = 1e-4 * (box.upper[j] - box.lower[j]);
        return box.values[j] - box.lower[j] <= tol || box.upper[j] - box.values[j] <= tol;
    };
    const bool window = !std::isnan(p.logFrequencyLower);
    // In rising Tm, as the report numbers the peaks.
    std::vector<std::size_t> order(peaks);
    for (std::size_t k = 0; k < peaks; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return box.values[kPeakParameters * a + kTm] < box.values[kPeakParameters * b + kTm];
    });
    const auto rank = [&](std::size_t k) {
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), k) - order.begin()) + 1;
    };
    const auto label = [&](std::size_t k) { return "peak " + std::to_string(rank(k)); };
    std::vector<double> width(peaks);
    for (std::size_t k = 0; k < peaks; ++k) {
        const std::size_t j = kPeakParameters * k;
        const bool byFrequency = window && !t.config.ownEnergyBounds[k];
        if (onBound(j + kTm))
            return {static_cast<int>(k), label(k) + "'s Tm is on a bound"};
        if (byFrequency && frequencyBound(p, t.config, k, 1e-4) != 0)
            return {static_cast<int>(k), label(k) + "'s frequency factor is on a bound of its window"};
        if (!byFrequency && onBound(j + kEt))
            return {static_cast<int>(k), label(k) + "'s Et is on a bound"};
        const double Tm = box.values[j + kTm], Et = box.values[j + kEt];
        const auto at = std::lower_bound(p.coarse.T.begin(), p.coarse.T.end(), Tm) - p.coarse.T.begin();
        const auto i = static_cast<std::size_t>(
            std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(p.coarse.size()) - 1));
        if (!box.fixed[j + kIm] && box.values[j + kIm] < kNoiseHeights * p.noise[i])
            return {static_cast<int>(k), label(k) + " is lower than three times the noise"};
        width[k] = chenWidth(Tm, Et, p.kEv);
        // Both its half heights among the readings: a peak that only rises at the end of
        // the readings is the background's rise, or one that was never measured.
        if (Tm - 0.5 * width[k] < p.Tlo || Tm + 0.5 * width[k] > p.Thi)
            return {static_cast<int>(k), label(k) + "'s half heights are not both among the readings"};
    }
    for (std::size_t a = 0; a < peaks; ++a)
        for (std::size_t b = a + 1; b < peaks; ++b)
            if (std::fabs(box.values[kPeakParameters * a + kTm] - box.values[kPeakParameters * b + kTm]) <
                kResolvedShare * std::min(width[a], width[b]))
                return {static_cast<int>(box.values[kPeakParameters * a + kIm] < box.values[kPeakParameters * b + kIm] ? a : b),
                        "peaks " + std::to_string(std::min(rank(a), rank(b))) + " and " +
                            std::to_string(std::max(rank(a), rank(b))) + " are closer than a third of a width"};
    const int loose = leastDetermined(p, t);
    if (loose != kAllDetermined)
        return {loose, kNotPinned};
    return {};
}

// With an automatic background, the chosen peaks fitted with each kind; the least
// criterion among the plausible decides.
CountChoice finishBackground(const Prepared& p, CountChoice choice, BackgroundKind background)
{
    const FitInput& in = *p.input;
    if (in.automaticBackground) {
        Trial chosen = choice.trial;
        double chosenValue = kInf;
        for (BackgroundKind kind : kBackgrounds) {
            if (kind == BackgroundKind::None && chosen.config.models.empty())
                continue;
            Trial t = withBackground(p, choice.trial, kind);
            const double value = criterionOf(p, t);
            if (value < chosenValue && (kind == background || plausible(p, t))) {
                chosen = std::move(t);
                chosenValue = value;
            }
        }
        if (chosen.config.background != background)
            chosen = solve(p, std::move(chosen.config), p.coarse, in.maxIterations);
        choice.trial = std::move(chosen);
    }
    return choice;
}

CountChoice choosePeakCount(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& in = *p.input;
    const BackgroundKind background = ladderBackground(in);
    CountChoice choice;
    const int setups = static_cast<int>(in.peaks.size());
    // The finder's starts fitted as they are first: where that fit is exact (a curve that
    // has no noise, the tool's own), there is nothing left to search.
    const int seen = static_cast<int>(guesses.size());
    const int direct = in.peakCount.value_or(seen);
    if (seen >= direct && direct >= std::max(1, setups)) {
        Trial t = solve(p, configure(p, {guesses.begin(), guesses.begin() + direct}, background),
                        p.coarse, in.maxIterations);
        if (exact(t, p.coarse) && (in.peakCount || plausible(p, t))) {
            choice.chosen = !in.peakCount;
            if (choice.chosen) {
                choice.counts = {direct};
                choice.values = {criterionOf(p, t)};
                choice.foms = {coarseFom(p, t)};
                choice.refusals = {""};
            }
            choice.trial = std::move(t);
            return finishBackground(p, std::move(choice), background);
        }
    }
    if (in.peakCount) {
        // The given count is the answer: every count below it searched as well, so that it
        // is never worse than the best with one peak fewer.
        PeakLadder ladder(p, guesses, background, std::max(1, std::min(setups, *in.peakCount)),
                          in.multiStarts);
        choice.trial = ladder.at(*in.peakCount);
    } else {
        choice.chosen = true;
        // A curve may be background alone when there is a background to be it.
        const int lowest = setups > 0 ? setups : background == BackgroundKind::None ? 1 : 0;
        const int highest = std::max(lowest, in.maxPeaks);
        // The input's restarts at each count on the way: a poor valley at one count is the
        // start of every count above it.
        PeakLadder ladder(p, guesses, background, lowest, in.multiStarts);
        const Trial* bestTrial = &ladder.at(lowest);
        std::deque<Trial> alternatives; // pruned counts; bestTrial may point into it
        double bestValue = criterionOf(p, *bestTrial);
        double bestFom = coarseFom(p, *bestTrial);
        const std::string lowestFlaw = implausiblePeak(p, *bestTrial);
        bool bestShown = lowestFlaw.empty();
        const auto record = [&](int n, double value, double fom, const std::string& flaw) {
            choice.counts.push_back(n);
            choice.values.push_back(value);
            choice.foms.push_back(fom);
            choice.refusals.push_back(flaw);
        };
        record(lowest, bestShown ? bestValue : kInf, bestFom, lowestFlaw);
        // Up while the fit still improves materially, plausible or not (too few peaks make
        // broad ones, whose frequency factors leave the window), until two counts in a
        // row bring nothing.
        int misses = 0;
        double leastFom = bestFom;
        for (int n = lowest + 1; n <= highest && misses < 2 && !exact(*bestTrial, p.coarse); ++n) {
            const Trial& t = ladder.at(n);
            const double value = criterionOf(p, t);
            const double fom = coarseFom(p, t);
            const PeakFlaw flaw = flawOf(p, t);
            const bool shown = flaw.reason.empty();
            record(n, shown ? value : kInf, fom, flaw.reason);
            // A count held up by the user's set-ups, or by no plausible one, gives way to any
            // plausible one.
            const auto beats = [&](double v, double f) {
                return !bestShown || (v < bestValue && f <= (1 - kMaterialFomShare) * bestFom);
            };
            bool better = shown && beats(value, fom);
            if (better) {
                bestTrial = &t;
                bestValue = value;
                bestFom = fom;
                bestShown = true;
            }
            // The count's fit without its stray peaks stands for the count it then has.
            if (!shown && setups == 0) {
                std::optional<Trial> q = simplerBackground(p, t, flaw);
                if (!q)
                    q = pruned(p, t, flaw);
                if (q) {
                    const auto at = static_cast<std::size_t>(static_cast<int>(q->config.models.size()) - lowest);
                    const double qValue = criterionOf(p, *q), qFom = coarseFom(p, *q);
                    if (at < choice.values.size() && qValue < choice.values[at]) {
                        choice.values[at] = qValue;
                        choice.foms[at] = qFom;
                        choice.refusals[at].clear();
                        alternatives.push_back(std::move(*q));
                        if (beats(qValue, qFom)) {
                            better = true;
                            bestTrial = &alternatives.back();
                            bestValue = qValue;
                            bestFom = qFom;
                            bestShown = true;
                        }
                    }
                }
            }
            // Once a count with peaks stands, two more that do not beat it end the climb;
            // before, two that do not improve the fit materially.
            if (better)
                misses = 0;
            else if (!(fom <= (1 - kMaterialFomShare) * leastFom))
                ++misses;
            else
                misses = 0;
            leastFom = std::min(leastFom, fom);
        }
        // No count the data show (nor one the user's set-ups hold up): no count to report.
        if (!bestShown || !std::isfinite(bestValue))
            refuseEveryCount(p, choice, *bestTrial, bestShown);
        choice.trial = *bestTrial;
    }
    return finishBackground(p, std::move(choice), background);
}

} // namespace tsc::fit
