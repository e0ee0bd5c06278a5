#include "OrderChoice.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "FirstOrderLimit.h"
#include "OnePeakMore.h"
#include "ParameterBounds.h"
#include "PeakPruning.h"
#include "Refinement.h"
#include "Starts.h"

namespace tsc::fit {

// The given count's answers from the fewest peaks up are the same in every run of the curve
// whose fits are the same so far: a given count's answer holds the one a count fewer would
// get (Fit.cpp), whose ladder below its seeds is the same.
struct OrderEntry {
    struct Step {
        Trial fit;    // the count's fit the order was chosen for
        Trial answer; // the answer at that count
    };
    PeakModel model;
    std::vector<Step> steps; // of the first run, from the fewest peaks up
};

std::shared_ptr<CurveCache<OrderEntry>> emptyOrderCache()
{
    return std::make_shared<CurveCache<OrderEntry>>();
}

namespace {

// The steps cached for p's model; null where p keeps none. A fit's order choices run one
// at a time.
std::vector<OrderEntry::Step>* orderSteps(const Prepared& p)
{
    if (!p.orders)
        return nullptr;
    return &p.orders
                ->entry([&](const OrderEntry& e) { return e.model == p.input->model; },
                        [&] { return OrderEntry{p.input->model, {}}; })
                .steps;
}

// Solved on the coarse curve to the end, the orders at the first-order end made first order.
Trial settledSolve(const Prepared& p, Configuration c)
{
    const int iterations = p.input->maxIterations;
    return withFirstOrderLimits(p, solve(p, std::move(c), p.coarse, iterations), p.coarse, iterations);
}

// The trial where plausible; else, where a peak is not pinned beside the automatic
// exponential background (the ladder's, below a given count), with a simpler one that is.
std::optional<Trial> plausibleOrSimpler(const Prepared& p, Trial t, const PeakFlaw& flaw)
{
    if (flaw.reason.empty())
        return t;
    return simplerBackground(p, t, flaw);
}

// freedOrders() from `freed`, t's peaks freed with a trial's iterations where `within` is
// finite, else solved to the end.
std::optional<Trial> fromFreed(const Prepared& p, Trial freed, double within, int flawedOut)
{
    const int iterations = p.input->maxIterations;
    if (!materiallyBetter(coarseFom(p, freed), within))
        return std::nullopt;
    // Solved to the end once, then the orders at the first-order end made first order with
    // a trial's iterations; with a flawed peak out the rest get a trial's iterations too. A
    // fit is solved to the end as settledSolve() does only where it shows plausible: flint
    // tl23's six freed peaks, and then five and four of them, were flawed and each solved
    // to the end for nothing (8 % of the flint records' iterations; every count chosen the
    // same but a 1 %-spread LiF-like curve's, 2 peaks at 5.4 % -> 4 at 4.8 %).
    if (std::isfinite(within)) // else withOrdersFreed() solved it to the end already
        freed = solve(p, std::move(freed.config), p.coarse, iterations);
    freed = withFirstOrderLimits(p, std::move(freed), p.coarse, kTrialIterations);
    bool settled = false;
    for (int out = 0;;) {
        if (!materiallyBetter(coarseFom(p, freed), within))
            return std::nullopt;
        const PeakFlaw flaw = flawOf(p, freed);
        if (flaw.reason.empty() && !settled) {
            freed = settledSolve(p, std::move(freed.config));
            settled = true;
            continue;
        }
        if (std::optional<Trial> q = plausibleOrSimpler(p, freed, flaw))
            return q;
        if (out == flawedOut || flaw.peak < 0 || freed.config.models.size() < 2)
            return std::nullopt;
        std::vector<PeakGuess> g = guessesOf(p, freed.config);
        g.erase(g.begin() + flaw.peak);
        ++out;
        freed = withFirstOrderLimits(p, solve(p, configuredLike(p, g, freed), p.coarse, kTrialIterations), p.coarse,
                                     kTrialIterations);
        settled = false;
    }
}

} // namespace

std::optional<Trial> freedOrders(const Prepared& p, const Trial& t, PeakModel model, double within, int flawedOut)
{
    // A trial's iterations tell whether the freed fit can be materially better at all.
    const int iterations = std::isfinite(within) ? kTrialIterations : p.input->maxIterations;
    return fromFreed(p, withOrdersFreed(p, t, model, p.coarse, iterations), within, flawedOut);
}

std::optional<Trial> freedOrdersFrom(const Prepared& p, Trial trial, double within)
{
    return fromFreed(p, std::move(trial), within, kFlawedOut);
}

void standFor(CountChoice& choice, const Prepared& p, Trial freed)
{
    const int n = static_cast<int>(freed.config.models.size());
    for (std::size_t i = 0; i < choice.counts.size(); ++i)
        if (choice.counts[i] == n) {
            choice.values[i] = criterionOf(p, freed);
            choice.foms[i] = coarseFom(p, freed);
        }
    choice.trial = std::move(freed);
}

namespace {

// `t` with its weakest peak (the least height over the noise where it stands) taken out,
// the others as fitted, solved with their orders freed as general order; none where that
// is not plausible or t has one peak.
std::optional<Trial> withoutWeakest(const Prepared& p, const Trial& t)
{
    const int weakest = weakestPeak(p, t);
    if (t.config.models.size() < 2 || weakest < 0)
        return std::nullopt;
    std::vector<PeakGuess> g = guessesOf(p, t.config);
    g.erase(g.begin() + weakest);
    Trial fewer;
    fewer.config = configuredFrom(p, std::move(g), t);
    // A flawed fit one peak fewer ends the way down: taking its flawed peaks out as well
    // would compare the count with one two or three below it (the salt-like curves went on
    // to one peak, a fifth of their iterations, and every count chosen stayed).
    return freedOrders(p, fewer, PeakModel::GeneralOrder, kInf, 0);
}

// From a freed fit down, one peak fewer at a time while the count above does not fit
// materially better (its criterion less and its FOM by a tenth).
Trial fewestFreed(const Prepared& p, Trial t)
{
    for (;;) {
        std::optional<Trial> fewer = withoutWeakest(p, t);
        if (!fewer || (criterionOf(p, t) < criterionOf(p, *fewer) &&
                       materiallyBetter(coarseFom(p, t), coarseFom(p, *fewer))))
            return t;
        t = std::move(*fewer);
    }
}

// The auto order's fit at a count: t's peaks freed where that is plausible, its
// criterion less and its FOM materially better; t where not.
Trial orderChosenAt(const Prepared& p, const Trial& t)
{
    std::optional<Trial> freed = freedOrders(p, t, PeakModel::GeneralOrder, coarseFom(p, t), 0);
    if (freed && criterionOf(p, *freed) < criterionOf(p, t) &&
        materiallyBetter(coarseFom(p, *freed), coarseFom(p, t)))
        return std::move(*freed);
    return t;
}

// A given count with the order chosen: at each count from the fewest up, the count's
// first-order fit or its freed one (as a chosen count's), or where that fits better the
// answer one peak fewer with one peak more, so that the answer is never worse than the
// one a count fewer would get (flint tl09: three freed peaks at FOM 2.2 %, four first-order
// ones at 6.0 %).
CountChoice withOrderGiven(const Prepared& p, CountChoice choice)
{
    std::vector<Trial> fits = std::move(choice.fewerPeaks);
    choice.fewerPeaks.clear();
    fits.push_back(choice.trial);
    // As far as the fits are a run's before (the ladder's below its seeds), so are the
    // answers (OrderEntry).
    std::vector<OrderEntry::Step>* memo = orderSteps(p);
    std::size_t i = 0;
    Trial answer;
    for (; memo && i < fits.size() && i < memo->size() && sameFit((*memo)[i].fit, fits[i]); ++i)
        answer = (*memo)[i].answer;
    const bool extending = memo && i == memo->size();
    for (; i < fits.size(); ++i) {
        Trial own = orderChosenAt(p, fits[i]);
        // A first-order answer below is the ladder's, which the count's own holds.
        const bool freedBelow = i > 0 && std::any_of(answer.config.models.begin(), answer.config.models.end(),
                                                     [](PeakModel m) { return m != PeakModel::FirstOrder; });
        if (freedBelow) {
            Trial more = onePeakMore(p, answer, p.coarse);
            answer = more.squares < own.squares ? std::move(more) : std::move(own);
        } else {
            answer = std::move(own);
        }
        if (extending)
            memo->push_back({fits[i], answer});
    }
    choice.trial = std::move(answer);
    return choice;
}

} // namespace

CountChoice withOrderChosen(const Prepared& p, CountChoice choice)
{
    if (!choice.chosen)
        return withOrderGiven(p, std::move(choice));
    // First order fits a peak of a higher order as several (its long hot tail as one
    // more): freed, the peak that stood for the tail is the weakest, and one peak fewer
    // stands while the count above it does not fit materially better. Where the chosen
    // count's freed fit is not plausible even with its flawed peaks out, the count below
    // it (kFewerFreed) is freed instead (flint tl23: six first-order peaks, five freed).
    std::vector<Trial> starts = std::move(choice.fewerPeaks);
    choice.fewerPeaks.clear();
    starts.insert(starts.begin(), choice.trial);
    const double firstFom = coarseFom(p, choice.trial);
    std::optional<Trial> best;
    for (std::size_t i = 0; i < starts.size() && !best; ++i)
        best = freedOrders(p, starts[i], PeakModel::GeneralOrder, firstFom);
    if (best)
        best = fewestFreed(p, std::move(*best));
    if (best && criterionOf(p, *best) < criterionOf(p, choice.trial) &&
        materiallyBetter(coarseFom(p, *best), firstFom))
        standFor(choice, p, std::move(*best));
    return choice;
}

} // namespace tsc::fit
