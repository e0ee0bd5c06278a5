#include "HeldLadder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "HeldFrequency.h"
#include "OnePeakMore.h"
#include "Refinement.h"
#include "Starts.h"

namespace tsc::fit {

namespace {

// Whether flaw's peak is one the data do not show, which no hold mends: lower than the
// noise allows, a half height beyond the readings, its Tm or its energy on a bound (a peak
// at the last reading standing in for the black body), and not t's only one.
bool notShown(const Prepared& p, const Trial& t, const PeakFlaw& flaw)
{
    if (flaw.peak < 0 || t.config.models.size() < 2)
        return false;
    return flaw.kind == FlawKind::BelowNoise || flaw.kind == FlawKind::OutsideReadings ||
           (flaw.kind == FlawKind::OnBound && !holdable(p, t.config, flaw));
}

// How many of c's energies the fit holds.
int heldCount(const Prepared& p, const Configuration& c)
{
    int n = 0;
    for (std::size_t k = 0; k < c.models.size(); ++k)
        n += heldByFit(p, c, k);
    return n;
}

// t without peak k, solved.
Trial without(const Prepared& p, const Trial& t, std::size_t k)
{
    std::vector<PeakGuess> g = guessesOf(p, t.config);
    g.erase(g.begin() + static_cast<std::ptrdiff_t>(k));
    return solveUntil(p, configuredLike(p, g, t), kClimbFunctionTolerance);
}

// Where one peak more may go: where t's fit falls furthest below the data, then the
// places a scan of single peaks fills best (Starts.h), best first.
std::vector<PeakGuess> placesForOneMore(const Prepared& p, const Trial& t)
{
    std::vector<PeakGuess> places;
    PeakGuess extra;
    if (residualGuess(p, t, extra))
        places.push_back(extra);
    for (const PeakGuess& g : scannedGuesses(p, t, kLadderPlaces))
        places.push_back(g);
    return places;
}

// t with one peak more at `extra`, its energy held at the others' mean frequency factor.
std::optional<Configuration> withHeldPeakMore(const Prepared& p, const Trial& t, const PeakGuess& extra)
{
    std::vector<PeakGuess> g = guessesOf(p, t.config);
    g.push_back(extra);
    std::vector<int> from;
    Configuration c = configuredLike(p, g, t, from);
    const auto added = std::find(from.begin(), from.end(), -1);
    if (added == from.end())
        return std::nullopt;
    return withEnergyHeld(p, std::move(c), static_cast<std::size_t>(added - from.begin()), HeldFrom::Others);
}

// t solved again with each held energy held anew where its peak now stands, until none moves
// by more than kRehold of itself (a held peak placed at the top of a hump of several slides
// to the one it is, and its energy held at the top is then too high for the others' mean).
Trial reheld(const Prepared& p, Trial t)
{
    for (int pass = 0; pass < kReholds; ++pass) {
        Configuration c = t.config;
        bool moved = false;
        for (std::size_t k = 0; k < c.models.size(); ++k) {
            if (!heldByFit(p, c, k))
                continue;
            const double before = c.box.values[kPeakParameters * k + kEt];
            c.box.fixed[kPeakParameters * k + kEt] = 0;
            std::optional<Configuration> again = withEnergyHeld(p, c, k, HeldFrom::Others);
            if (!again)
                return t;
            c = std::move(*again);
            moved = moved || std::fabs(c.box.values[kPeakParameters * k + kEt] - before) > kRehold * before;
        }
        if (!moved)
            break;
        t = solveUntil(p, std::move(c), kClimbFunctionTolerance);
    }
    return t;
}

} // namespace

std::optional<Trial> heldLadder(const Prepared& p, const Trial& refused, int most, Resolution resolution)
{
    if (std::isnan(p.logFrequencyLower))
        return std::nullopt;
    Trial held = refused;
    for (;;) {
        const PeakFlaw flaw = flawOf(p, held, resolution);
        if (flaw.kind == FlawKind::None)
            break;
        if (notShown(p, held, flaw)) {
            held = without(p, held, static_cast<std::size_t>(flaw.peak));
            continue;
        }
        if (heldCount(p, held.config) == kMostHeld || !holdable(p, held.config, flaw))
            return std::nullopt;
        std::optional<Configuration> c =
            withEnergyHeld(p, held.config, static_cast<std::size_t>(flaw.peak), HeldFrom::Others);
        if (!c)
            return std::nullopt;
        held = reheld(p, solveUntil(p, std::move(*c), kClimbFunctionTolerance));
    }
    double value = criterionOf(p, held);
    bool climbed = true;
    while (climbed && static_cast<int>(held.config.models.size()) < most) {
        climbed = false;
        for (const PeakGuess& place : placesForOneMore(p, held)) {
            std::optional<Configuration> c = withHeldPeakMore(p, held, place);
            if (!c)
                continue;
            Trial more = reheld(p, solveUntil(p, std::move(*c), kClimbFunctionTolerance));
            const double v = criterionOf(p, more);
            if (v < value && plausible(p, more, resolution)) {
                held = std::move(more);
                value = v;
                climbed = true;
                break;
            }
        }
    }
    return held;
}

} // namespace tsc::fit
