#include "CountChoice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>

#include "FirstOrderLimit.h"
#include "FitFailure.h"
#include "HeldFrequency.h"
#include "HeldLadder.h"
#include "OrderChoice.h"
#include "ParameterBounds.h"
#include "PeakLadder.h"
#include "PeakPruning.h"
#include "Refinement.h"

namespace tsc::fit {

namespace {

constexpr BackgroundKind kBackgrounds[] = {BackgroundKind::None, BackgroundKind::Constant,
                                           BackgroundKind::Linear, BackgroundKind::Exponential};

// The background the ladder climbs with: the user's, or for an automatic one the most
// general, which holds the others (an exponential of no height is a constant).
BackgroundKind ladderBackground(const FitInput& in)
{
    return in.automaticBackground ? BackgroundKind::Exponential : in.background.kind;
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

// With an automatic background, the chosen peaks fitted with each kind, each solved to
// the end but the ladder's own fit: the least criterion among the plausible decides. The
// kinds are screened at a few iterations, the fit's own kind (the ladder's, or a simpler
// one the chain took) and the ladder's passing without the test there; solved to the
// end, a kind may take a peak onto a bound (a constant under two overlapping peaks, one of
// them then a needle against the window), and it is judged as it ends.
CountChoice finishBackground(const Prepared& p, CountChoice choice, BackgroundKind background)
{
    const FitInput& in = *p.input;
    if (!in.automaticBackground)
        return choice;
    const BackgroundKind own = choice.trial.config.background;
    const auto plausible = [&](const Trial& t) { return fit::plausible(p, t, choice.resolution); };
    const bool wasPlausible = plausible(choice.trial);
    std::optional<Trial> best;
    double bestValue = kInf;
    for (BackgroundKind kind : kBackgrounds) {
        if (kind == BackgroundKind::None && choice.trial.config.models.empty())
            continue;
        Trial t = withBackground(p, choice.trial, kind);
        if (!(kind == own || kind == background || plausible(t)))
            continue;
        if (!(kind == background && kind == own))
            t = solve(p, std::move(t.config), p.coarse, in.maxIterations);
        const double value = criterionOf(p, t);
        if ((!best || value < bestValue) && (!wasPlausible || plausible(t))) {
            best = std::move(t);
            bestValue = value;
        }
    }
    if (best)
        choice.trial = std::move(*best);
    return choice;
}

// The count chosen (or given) with first-order peaks, then their orders freed as the
// input's model: where that fits better and is plausible, it stands for the count.
CountChoice fromFirstOrder(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& in = *p.input;
    FitInput firstOrder = in;
    firstOrder.model = PeakModel::FirstOrder;
    Prepared q = p;
    q.input = &firstOrder;
    CountChoice choice = choosePeakCount(q, guesses);
    p.iterations = q.iterations;
    // A given count's peaks stay: none of them is taken out for a flaw.
    std::optional<Trial> freed = freedOrders(p, choice.trial, in.model, kInf, in.peakCount ? 0 : kFlawedOut);
    if (freed && freed->squares < choice.trial.squares)
        standFor(choice, p, std::move(*freed));
    return choice;
}

CountChoice searchedCount(const Prepared& p, const std::vector<PeakGuess>& guesses);

// An order model's count both ways: searched with the model's own peaks, and with
// first-order ones whose orders are freed at the end (the model holds first order at its
// end, so that fit starts from the first-order answer and can only improve on it). Searched
// directly, the order's freedom can leave the climb in broad peaks that trade order against
// energy (two or three peaks at a FOM of 9 % on LiF-like curves where first order finds all
// nine at 1.1 %); from first order, a peak of another order is fitted as several (three
// first-order peaks for one of order 1.5). A given count: the better fit. A chosen one:
// the direct search's, unless the other is plausible, its criterion less and its FOM
// materially better.
CountChoice orderModelCount(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    std::optional<CountChoice> direct;
    std::optional<FitError> refused;
    try {
        direct = searchedCount(p, guesses);
    } catch (const FitError& e) {
        refused = e;
    }
    std::optional<CountChoice> freed;
    try {
        freed = fromFirstOrder(p, guesses);
    } catch (const FitError&) {
        if (!direct)
            throw *refused;
    }
    if (!direct)
        return std::move(*freed);
    if (!freed || !plausible(p, freed->trial))
        return std::move(*direct);
    const Trial& a = direct->trial;
    const Trial& b = freed->trial;
    const bool better = direct->chosen ? criterionOf(p, b) < criterionOf(p, a) &&
                                             materiallyBetter(coarseFom(p, b), coarseFom(p, a))
                                       : b.squares < a.squares || !plausible(p, a);
    return std::move(better ? *freed : *direct);
}

} // namespace

namespace {

// The count choice of one search (choosePeakCount).
CountChoice searchedChoice(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& in = *p.input;
    const BackgroundKind background = ladderBackground(in);
    CountChoice choice;
    const int setups = static_cast<int>(in.peaks.size());
    // The finder's starts fitted as they are first: where that fit is exact (a curve that
    // has no noise, the tool's own), there is nothing left to search. A trial's iterations
    // tell: from the finder's starts the tool's own curves fit exactly within ten (the
    // residuals fall quadratically once small), and a fit that is not exact is dropped.
    const int seen = static_cast<int>(guesses.size());
    const int direct = in.peakCount.value_or(seen);
    if (seen >= direct && direct >= std::max(1, setups)) {
        Trial t = solve(p, configure(p, {guesses.begin(), guesses.begin() + direct}, background),
                        p.coarse, kTrialIterations);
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
    // An order model's search is also run with first-order peaks, their orders freed at
    // the end (orderModelCount).
    if (setups == 0 && hasFirstOrderEnd(in.model))
        return orderModelCount(p, guesses);
    if (setups == 0 && in.automaticModel && in.model == PeakModel::FirstOrder)
        return withOrderChosen(p, searchedCount(p, guesses));
    return searchedCount(p, guesses);
}

// An FOM no one would publish (%), where a refused count fits at half of it or less: the
// answer of a search whose counts above were all refused for a value on a bound.
constexpr double kUnpublishedFom = 10;

bool fitsFarWorseThanRefused(const CountChoice& c, double fom)
{
    if (!c.chosen || !(fom >= kUnpublishedFom))
        return false;
    for (std::size_t i = 0; i < c.values.size(); ++i)
        if (!std::isfinite(c.values[i]) && c.foms[i] <= 0.5 * fom)
            return true;
    return false;
}

// `in`'s progress told no earlier a stage than the chain's steps, for a search run once more
// after them, so that the stages keep their order.
std::function<void(const FitProgressStep&)> toldAsPruning(const FitInput& in)
{
    if (!in.progress)
        return {};
    return [&in](const FitProgressStep& step) {
        FitProgressStep told = step;
        told.stage = std::max(step.stage, FitStage::PruningPeaks);
        in.progress(told);
    };
}

// The count choice, searched once more where its answer fits far worse than a refused count.
CountChoice searchedChoices(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    CountChoice first = searchedChoice(p, guesses);
    // Every count above one peak refused on the exponential background for a peak pressed
    // against the window (low-dose LiF-like curves: one peak at FOM 19.6 %) may stand on
    // a simpler one, as the count's own background choice would put it (four peaks at
    // 6.9 % on a line): the search once more with those admitted, its own caches (the
    // chain's and the ladder's steps differ with it), the answer where it fits better by
    // the criterion and the FOM.
    if (p.simplerForBoundValues || !p.input->automaticBackground || !p.input->peaks.empty() ||
        !fitsFarWorseThanRefused(first, coarseFom(p, first.trial)))
        return first;
    FitInput again = *p.input;
    again.progress = toldAsPruning(*p.input);
    Prepared q = p;
    q.input = &again;
    q.simplerForBoundValues = true;
    q.chains = emptyChainCache();
    q.ladders = emptyLadderCache();
    q.orders = emptyOrderCache();
    CountChoice second = searchedChoice(q, guesses);
    p.iterations = q.iterations; // q's count went on from p's
    if (criterionOf(p, second.trial) < criterionOf(p, first.trial) &&
        coarseFom(p, second.trial) < coarseFom(p, first.trial))
        return second;
    return first;
}

// A refused count that fits materially better than the answer, refused only for values
// the data do not fix or for two first-order peaks that only their shapes tell apart,
// stands where its criterion and FOM beat the answer's as one more peak must
// (HeldFrequency.h, Plausibility.h's Resolution::ByShape): the fewest such peaks first, one
// more taken where it improves on that one materially. After the order's choice, so that
// a peak of a higher order is not held as two first-order ones (a BeO-like curve: two
// general-order peaks at FOM 1.65 %, or three first-order ones with one held at 1.80 %),
// nor its long tail fitted as a first-order pair (a salt-like curve's count choice, judged
// so throughout, took eight first-order peaks for four of order 1.5 at the same FOM).
CountChoice withHeldFrequencies(const Prepared& p, CountChoice choice, const std::vector<PeakGuess>& guesses)
{
    std::vector<Trial> refused = std::move(choice.refusedFits);
    choice.refusedFits.clear();
    if (!choice.chosen)
        return choice;
    std::optional<Trial> best;
    double bestValue = criterionOf(p, choice.trial);
    double bestFom = coarseFom(p, choice.trial);
    // A held fit stands where its criterion and FOM beat the best so far as one more peak must.
    const auto take = [&](std::optional<Trial>& held) {
        if (!held)
            return false;
        const double value = criterionOf(p, *held);
        const double fom = coarseFom(p, *held);
        if (!(value < bestValue && materiallyBetter(fom, bestFom)))
            return false;
        best = std::move(held);
        bestValue = value;
        bestFom = fom;
        return true;
    };
    std::vector<double> foms;
    for (const Trial& t : refused)
        foms.push_back(coarseFom(p, t));
    // Held at the mean of every other peak's frequency factor; where no count stands so,
    // at its neighbours' (a LiF-like curve's rise from 1e13 Hz at 375 K to 1e20 Hz at
    // 490 K: a hot peak's is its neighbours' more than the cool ones').
    // The second way only for the fits whose first hold stayed within what the data allow
    // (not a broad peak standing for several, which no mean holds).
    std::vector<char> within(refused.size(), 1);
    for (HeldFrom from : {HeldFrom::Others, HeldFrom::Neighbours}) {
        for (std::size_t i = 0; i < refused.size(); ++i) {
            if (!within[i] || !materiallyBetter(foms[i], bestFom))
                continue;
            HeldFit fit = heldFrequencies(p, refused[i], from, Resolution::ByShape);
            within[i] = fit.heldWithin > 0;
            take(fit.trial);
        }
        if (best)
            break;
    }
    // Where no count stands so and the refused count that fits best fits far better than
    // the answer, its count is also searched as a given one is (restarts, and the chain
    // down for it and the one below), and that fit held as above: the climb's and the
    // chain's fits there may carry a broad peak for two (a no-spread LiF-like curve: nine
    // peaks at FOM 1.36 % with one pressed against the window's lower edge, where the given
    // count's search finds 1.06 % with a needle that a hold takes). Not where the answer's
    // peaks are of a higher order: a refused first-order count fits better there for want
    // of the order (the flint records' three general-order peaks against nine first-order
    // ones), and the search finds nothing to hold.
    const bool firstOrderAnswer = std::all_of(choice.trial.config.models.begin(), choice.trial.config.models.end(),
                                              [](PeakModel m) { return m == PeakModel::FirstOrder; });
    const auto top = std::min_element(foms.begin(), foms.end());
    const bool searchable = top != foms.end() && p.input->peaks.empty();
    const bool farBetterRefused = searchable && firstOrderAnswer && kRefusedFomRatio * *top < bestFom;
    if (!best && farBetterRefused) {
        FitInput given = *p.input;
        given.peakCount = static_cast<int>(refused[static_cast<std::size_t>(top - foms.begin())].config.models.size());
        given.automaticModel = false;
        given.progress = toldAsPruning(*p.input);
        Prepared q = p;
        q.input = &given;
        const Trial searched = searchedCount(q, guesses).trial;
        p.iterations = q.iterations;
        for (HeldFrom from : {HeldFrom::Others, HeldFrom::Neighbours}) {
            std::optional<Trial> held = heldFrequencies(p, searched, from, Resolution::ByShape).trial;
            if (take(held))
                break;
        }
    }
    // Where still none stands, a refused count's broad peak may stand for several small
    // ones that only their places and heights tell (HeldLadder.h; low-dose LiF-like curves:
    // four peaks at FOM 6.3 % become seven at 3.2 %), and so may a refused count's needle
    // where the answer's peaks are of a higher order and fit far worse still (a LiF-like
    // curve whose depths spread: two general-order peaks at 5.1 % become nine first-order
    // ones at 1.1 %): the ladder of held peaks from each refused count that fits materially
    // better, the one of the lowest criterion taken (from different counts the ladders may
    // end at different ones). Its peaks judged by place: held beside free ones of other
    // widths, first-order peaks take a general-order peak's shape (two peaks of order 1.5
    // fitted first order became five, three of them within 12 K). Not where the answer is
    // the background alone: no peak of it stands for others (the flint records' blank
    // readouts, whose refused counts the ladder only took time over).
    const bool ladderable = searchable && !choice.trial.config.models.empty() &&
                            (firstOrderAnswer ? kRefusedFomRatio : kHigherOrderRefusedFomRatio) * *top < bestFom;
    if (!best && ladderable) {
        const int most = *std::max_element(choice.counts.begin(), choice.counts.end());
        std::optional<Trial> lowest;
        double lowestValue = kInf;
        for (std::size_t i = 0; i < refused.size(); ++i) {
            if (!materiallyBetter(foms[i], bestFom))
                continue;
            std::optional<Trial> held = heldLadder(p, refused[i], most, Resolution::ByPlace);
            if (held && criterionOf(p, *held) < lowestValue) {
                lowestValue = criterionOf(p, *held);
                lowest = std::move(held);
            }
        }
        take(lowest);
    }
    if (!best)
        return choice;
    const int n = static_cast<int>(best->config.models.size());
    for (std::size_t i = 0; i < choice.counts.size(); ++i)
        if (choice.counts[i] == n) {
            choice.values[i] = bestValue;
            choice.foms[i] = bestFom;
            choice.refusals[i].clear();
        }
    // The holds stop short of the end, as the climb's counts do.
    choice.trial = solve(p, std::move(best->config), p.coarse, p.input->maxIterations);
    choice.resolution = Resolution::ByShape;
    return finishBackground(p, std::move(choice), ladderBackground(*p.input));
}

} // namespace

CountChoice choosePeakCount(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    return withHeldFrequencies(p, searchedChoices(p, guesses), guesses);
}

namespace {

// Each count of the climb is built from the one below and keeps its peaks: above refused
// counts it inherits what was wrong with them (a broad peak against the window standing in
// for several), and the fit improves materially while every count stays refused (the
// LiF-like curves with a spread of depths: refused from 6 to 9 peaks, FOM from 3 % to
// 1 %). Where a climb ended there would have gone on, a refused count fits materially
// better than the one it would choose: the chain down from every peak the curve shows runs
// and fits the counts above from the top, where those flaws never form. Three in a row
// chose the same counts and FOMs on the LiF-like, measured-like, flint, salt, quartz and
// BeO curves as the climb to the end, for a third fewer iterations on the LiF-like ones;
// two took one salt curve to five peaks.
constexpr int kRefusedInARow = 3;

CountChoice searchedCount(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& in = *p.input;
    const BackgroundKind background = ladderBackground(in);
    CountChoice choice;
    const int setups = static_cast<int>(in.peaks.size());
    if (in.peakCount) {
        // The given count is the answer: every count below it searched as well, so that it
        // is never worse than the best with one peak fewer.
        const int n = *in.peakCount;
        PeakLadder ladder(p, guesses, background, std::max(1, std::min(setups, n)), in.multiStarts,
                          kGivenCountTrials);
        // The chain down from every peak the curve shows may find deeper valleys at the count
        // and the one below it than the ladder's climb: where it does, they stand for those
        // counts, so that the answer stays no worse than the count below.
        if (setups == 0)
            for (PrunedFit& f : topDown(p, background, std::max(1, n - 1), n, n - 2, FitStage::TryingPeakCount))
                ladder.seed(std::move(f.trial));
        choice.trial = solve(p, ladder.at(n).config, p.coarse, in.maxIterations);
        // With the order chosen, the answers with fewer peaks are what this count must
        // not fit worse than: the ladder's fits below, from the fewest.
        if (in.automaticModel)
            for (int m = std::max(1, ladder.lowest()); m < n; ++m)
                choice.fewerPeaks.push_back(ladder.at(m));
    } else {
        choice.chosen = true;
        // A curve may be background alone when there is a background to be it.
        const int lowest = setups > 0 ? setups : background == BackgroundKind::None ? 1 : 0;
        const int highest = std::max(lowest, in.maxPeaks);
        // No restarts on the way: a poor valley at one count that the next does not leave
        // is what the chain down from the top is for (the restarts cost a third of the
        // climb and changed no count chosen on LiF-like, measured-like or the flint curves).
        PeakLadder ladder(p, guesses, background, lowest, 0, kClimbTrials);
        // Per count from the lowest: the plausible fit that stands for it, null where none.
        std::vector<const Trial*> standing;
        // Per count from the lowest: the fit recorded for it, plausible or not.
        std::vector<const Trial*> fitted;
        std::deque<Trial> alternatives; // found beside the ladder; standing may point into it
        const auto record = [&](int n, const Trial& t, const PeakFlaw& flaw) {
            const bool shown = flaw.reason.empty();
            choice.counts.push_back(n);
            choice.values.push_back(shown ? criterionOf(p, t) : kInf);
            choice.foms.push_back(coarseFom(p, t));
            choice.refusals.push_back(flaw.reason);
            standing.push_back(shown ? &t : nullptr);
            fitted.push_back(&t);
        };
        // A plausible fit found another way stands for its count where it beats what stood.
        const auto offer = [&](Trial q) {
            const int n = static_cast<int>(q.config.models.size());
            if (n < lowest || n - lowest >= static_cast<int>(standing.size()))
                return;
            const auto at = static_cast<std::size_t>(n - lowest);
            const double value = criterionOf(p, q);
            if (!(value < choice.values[at]))
                return;
            choice.values[at] = value;
            choice.foms[at] = coarseFom(p, q);
            choice.refusals[at].clear();
            alternatives.push_back(std::move(q));
            standing[at] = &alternatives.back();
        };
        // From the fewest plausible peaks up, one more taken where it improves the fit
        // materially: the criterion falls, and the FOM by a tenth.
        const auto chosenIndex = [&]() {
            int best = -1;
            for (std::size_t i = 0; i < standing.size(); ++i)
                if (standing[i] && (best < 0 || (choice.values[i] < choice.values[static_cast<std::size_t>(best)] &&
                                                 materiallyBetter(choice.foms[i], choice.foms[static_cast<std::size_t>(best)]))))
                    best = static_cast<int>(i);
            return best;
        };
        record(lowest, ladder.at(lowest), flawOf(p, ladder.at(lowest)));
        // Up while the fit still improves materially, plausible or not (too few peaks make
        // broad ones, whose frequency factors leave the window), until two counts in a
        // row bring nothing; or, once a count stands, until kRefusedInARow in a row are
        // refused.
        int misses = 0;
        int refusedInARow = 0;
        double leastFom = choice.foms.front();
        int chosen = chosenIndex();
        const auto leftToChain = [&] { return setups == 0 && chosen >= 0 && refusedInARow == kRefusedInARow; };
        for (int n = lowest + 1; n <= highest && misses < 2 && !leftToChain() && !exact(ladder.at(n - 1), p.coarse); ++n) {
            const Trial& t = ladder.at(n);
            PeakFlaw flaw = flawOf(p, t);
            // Peaks the exponential's freedom leaves unpinned may stand on a simpler
            // background, as in the chain down.
            std::optional<Trial> simpler = simplerBackground(p, t, flaw);
            if (simpler) {
                alternatives.push_back(std::move(*simpler));
                flaw = PeakFlaw{};
            }
            record(n, simpler ? alternatives.back() : t, flaw);
            refusedInARow = flaw.reason.empty() ? 0 : refusedInARow + 1;
            // Once a count with peaks stands, two more that do not beat it end the climb;
            // before, two that do not improve the fit materially.
            const int now = chosenIndex();
            const double fom = choice.foms.back();
            if (now != chosen)
                misses = 0;
            else if (!materiallyBetter(fom, leastFom))
                ++misses;
            else
                misses = 0;
            chosen = now;
            leastFom = std::min(leastFom, fom);
        }
        // Every peak the curve shows at once, the stray ones taken out one at a time, where
        // the climb leaves that to find (no plausible count, or a refused one that fits
        // materially better than the one it would choose): its plausible fits stand for
        // their counts where they beat the ladder's, and counts above the climb's last are
        // recorded as the chain fitted them.
        const int reach = lowest + static_cast<int>(standing.size()) - 1;
        chosen = chosenIndex();
        const auto refusedBetterThan = [&](double fom) {
            for (std::size_t i = 0; i < standing.size(); ++i)
                if (!standing[i] && materiallyBetter(choice.foms[i], fom))
                    return true;
            return false;
        };
        bool leftOver = chosen < 0 || refusedBetterThan(choice.foms[static_cast<std::size_t>(chosen)]);
        // With the order chosen, a refused count may fit better only for want of the order:
        // where the chosen count's peaks freed will stand for it (OrderChoice.h) and no
        // refused count fits materially better than that, the chain has nothing to find. A
        // trial's iterations of the freed fit tell first where a refused count still does
        // (the LiF-like curves' nine peaks), so that only those it may help pay for the rest.
        if (leftOver && chosen >= 0 && in.automaticModel &&
            !standing[static_cast<std::size_t>(chosen)]->config.models.empty()) {
            const Trial& t = *standing[static_cast<std::size_t>(chosen)];
            Trial quick = withOrdersFreed(p, t, PeakModel::GeneralOrder, p.coarse, kTrialIterations);
            if (!refusedBetterThan(coarseFom(p, quick))) {
                const std::optional<Trial> freed =
                    freedOrdersFrom(p, std::move(quick), choice.foms[static_cast<std::size_t>(chosen)]);
                leftOver = !freed || !(criterionOf(p, *freed) < criterionOf(p, t)) ||
                           refusedBetterThan(coarseFom(p, *freed));
            }
        }
        if (setups == 0 && leftOver && !exact(ladder.at(reach), p.coarse)) {
            std::vector<PrunedFit> chain = topDown(p, background, lowest, highest, reach, FitStage::PruningPeaks);
            std::reverse(chain.begin(), chain.end());
            for (PrunedFit& f : chain) {
                const int n = static_cast<int>(f.trial.config.models.size());
                const int last = lowest + static_cast<int>(standing.size()) - 1;
                if (n <= last) {
                    if (f.flaw.reason.empty())
                        offer(std::move(f.trial));
                    continue;
                }
                // A count the noise removal stepped over: the ladder's.
                for (int m = last + 1; m < n; ++m)
                    record(m, ladder.at(m), flawOf(p, ladder.at(m)));
                alternatives.push_back(std::move(f.trial));
                record(n, alternatives.back(), f.flaw);
            }
        }
        chosen = chosenIndex();
        // No count the data show (nor one the user's set-ups hold up): no count to report.
        if (chosen < 0)
            refuseEveryCount(p, choice, solve(p, ladder.at(lowest).config, p.coarse, in.maxIterations), false);
        const Trial& best = *standing[static_cast<std::size_t>(chosen)];
        if (!std::isfinite(choice.values[static_cast<std::size_t>(chosen)]))
            refuseEveryCount(p, choice, best, true);
        for (std::size_t i = 0; i < standing.size(); ++i)
            if (!standing[i] && materiallyBetter(choice.foms[i], choice.foms[static_cast<std::size_t>(chosen)]))
                choice.refusedFits.push_back(*fitted[i]);
        // The climb's counts stop short of the end (PeakLadder.h).
        choice.trial = solve(p, best.config, p.coarse, in.maxIterations);
        // Freed, a refused count below may be plausible: the counts below as they stand,
        // else as they were fitted (by the climb or the chain).
        if (in.automaticModel)
            for (int i = chosen - 1; i >= 0 && lowest + i > 0 && choice.fewerPeaks.size() < kFewerFreed; --i) {
                const Trial* below = standing[static_cast<std::size_t>(i)];
                choice.fewerPeaks.push_back(below ? *below : *fitted[static_cast<std::size_t>(i)]);
            }
    }
    return finishBackground(p, std::move(choice), background);
}

} // namespace

} // namespace tsc::fit
