/*
 * Turns a refused fit into a plausible one by fixing energies one at a time. heldFrequencies
 * alternates between judging the current trial and solving it again with the flawed peak's energy
 * fixed, until no flaw is left or a limit ends it without a trial. holdable decides whether a flaw
 * qualifies, and withEnergyHeld writes the energy computed from othersLogFrequency's mean. A NaN
 * mean becomes an empty configuration there, which ends the loop. The fixed flag in the box is the
 * shared state: it keeps a held peak out of later means and lets heldByFit recognise it
 * afterwards.
 */
#include "HeldFrequency.h"

#include <cmath>
#include <vector>

#include "FrequencyParameter.h"
#include "ParameterBounds.h"
#include "Plausibility.h"
#include "Refinement.h"

namespace tsc::fit {

namespace {

// The mean of L = ln(ν/β′ · 1 K) over the peaks but k that are neither on the window's edge
// nor fixed (NaN where fewer than two are), or over the nearest of those below and above k
// in Tm (NaN where there is none).
double othersLogFrequency(const Prepared& p, const Configuration& c, std::size_t k, HeldFrom from)
{
    const bool neighbours = from == HeldFrom::Neighbours;
    const double Tk = c.box.values[kPeakParameters * k + kTm];
    std::vector<std::size_t> others;
    for (std::size_t q = 0; q < c.models.size(); ++q) {
        const std::size_t j = kPeakParameters * q;
        // A fixed energy is skipped whoever fixed it, so a value set by an earlier hold is not
        // counted as evidence for the next one.
        if (q != k && !c.box.fixed[j + kEt] && frequencyBound(p, c, q, 1e-4) == 0)
            others.push_back(q);
    }
    if (neighbours) {
        const auto T = [&](std::size_t q) { return c.box.values[kPeakParameters * q + kTm]; };
        std::optional<std::size_t> below, above;
        for (std::size_t q : others) {
            // The peaks are searched without relying on their order. One with exactly the same Tm
            // as k counts as above, so a tie is not lost.
            if (T(q) < Tk && (!below || T(q) > T(*below)))
                below = q;
            if (T(q) >= Tk && (!above || T(q) < T(*above)))
                above = q;
        }
        others.clear();
        for (const std::optional<std::size_t>& q : {below, above})
            if (q)
                others.push_back(*q);
        // One neighbour is enough here and its value is then taken as it is, while the mean over
        // all others needs two.
        if (others.empty())
            return std::nan("");
    } else if (others.size() < 2) {
        return std::nan("");
    }
    double sum = 0;
    for (std::size_t q : others) {
        const std::size_t j = kPeakParameters * q;
        // Averaging logarithms gives the geometric mean: 1e10 and 1e14 Hz give 1e12 Hz, not about
        // 5e13.
        sum += logFrequencyOf(c.box.values[j + kTm], c.box.values[j + kEt], p.kEv);
    }
    return sum / static_cast<double>(others.size());
}

} // namespace

std::optional<Configuration> withEnergyHeld(const Prepared& p, Configuration c, std::size_t k, HeldFrom from)
{
    const double L = othersLogFrequency(p, c, k, from);
    if (std::isnan(L))
        return std::nullopt;
    const std::size_t j = kPeakParameters * k;
    // The energy fits the mean only at the Tm the peak has now. If the next solve moves Tm, the
    // energy stays and the frequency factor drifts off the mean.
    c.box.values[j + kEt] = energyOfLogFrequency(c.box.values[j + kTm], L, p.kEv);
    c.box.fixed[j + kEt] = 1;
    return c;
}

bool holdable(const Prepared& p, const Configuration& c, const PeakFlaw& flaw)
{
    if (flaw.peak < 0 || !(flaw.kind == FlawKind::OnBound || flaw.kind == FlawKind::NotPinned))
        return false;
    const auto k = static_cast<std::size_t>(flaw.peak);
    // OnBound can also mean a bound other than the frequency window's, which holding the energy
    // would not cure, hence the extra test for that kind alone.
    return !c.box.fixed[kPeakParameters * k + kEt] && !c.ownEnergyBounds[k] &&
           !(flaw.kind == FlawKind::OnBound && frequencyBound(p, c, k, 1e-4) == 0);
}

bool heldByFit(const Prepared& p, const Configuration& c, std::size_t k)
{
    if (!c.box.fixed[kPeakParameters * k + kEt])
        return false;
    // A peak past the end of setup is treated like −1, a peak without a set-up, so its fixed
    // energy can only come from the fit.
    const int s = k < c.setup.size() ? c.setup[k] : -1;
    return s < 0 || !p.input->peaks[static_cast<std::size_t>(s)].Et.fixed;
}

HeldFit heldFrequencies(const Prepared& p, const Trial& t, HeldFrom from, Resolution resolution)
{
    HeldFit out;
    const double dof = static_cast<double>(p.coarse.size()) - t.config.box.freeCount();
    if (std::isnan(p.logFrequencyLower) || !(dof > 0) || !(t.squares > 0))
        return out;
    // The variance is that of the fit passed in and stays the yardstick for every round, so the
    // rises of successive holds add up against one limit.
    const double variance = t.squares / dof;
    Trial held = t;
    // The loop runs once more than there may be holds, so that the result of the last one is still
    // judged.
    for (int round = 0; round <= kMostHeld; ++round) {
        const PeakFlaw flaw = flawOf(p, held, resolution);
        if (flaw.kind == FlawKind::None) {
            // Round equals the number of holds made. At 0 the trial is returned unchanged, and
            // testing that first keeps the index round − 1 from going below the table.
            if (round == 0 || held.squares - t.squares <= kHeldChiSquare[round - 1] * variance)
                out.trial = std::move(held);
            return out;
        }
        if (round == kMostHeld || !holdable(p, held.config, flaw))
            return out;
        std::optional<Configuration> c =
            withEnergyHeld(p, held.config, static_cast<std::size_t>(flaw.peak), from);
        if (!c)
            return out;
        held = solveUntil(p, std::move(*c), kClimbFunctionTolerance);
        // Between holds the widest limit applies, since another hold may follow. A first hold that
        // costs 5 variances passes 7.815 here: if no flaw is left it fails 3.841 above, but with a
        // second hold it may still end within 5.991. The negated comparison also stops on NaN.
        if (!(held.squares - t.squares <= kHeldChiSquare[kMostHeld - 1] * variance))
            return out;
        out.heldWithin = round + 1;
    }
    return out;
}

} // namespace tsc::fit
