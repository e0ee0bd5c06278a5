#include "HeldFrequency.h"

#include <cmath>

#include "FrequencyParameter.h"
#include "ParameterBounds.h"
#include "Plausibility.h"
#include "Refinement.h"

namespace tsc::fit {

namespace {

// The mean of L = ln(ν/β′) over the peaks but k that are neither on the window's edge nor
// fixed; NaN where fewer than two are.
double othersLogFrequency(const Prepared& p, const Configuration& c, std::size_t k)
{
    double sum = 0;
    int n = 0;
    for (std::size_t q = 0; q < c.models.size(); ++q) {
        const std::size_t j = kPeakParameters * q;
        if (q == k || c.box.fixed[j + kEt] || frequencyBound(p, c, q, 1e-4) != 0)
            continue;
        sum += logFrequencyOf(c.box.values[j + kTm], c.box.values[j + kEt], p.kEv);
        ++n;
    }
    return n >= 2 ? sum / n : std::nan("");
}

} // namespace

bool heldByFit(const Prepared& p, const Configuration& c, std::size_t k)
{
    if (!c.box.fixed[kPeakParameters * k + kEt])
        return false;
    const int s = k < c.setup.size() ? c.setup[k] : -1;
    return s < 0 || !p.input->peaks[static_cast<std::size_t>(s)].Et.fixed;
}

std::optional<Trial> heldFrequencies(const Prepared& p, const Trial& t)
{
    const double dof = static_cast<double>(p.coarse.size()) - t.config.box.freeCount();
    if (std::isnan(p.logFrequencyLower) || !(dof > 0) || !(t.squares > 0))
        return std::nullopt;
    const double variance = t.squares / dof;
    Trial held = t;
    for (int round = 0; round <= kMostHeld; ++round) {
        const PeakFlaw flaw = flawOf(p, held);
        if (flaw.kind == FlawKind::None)
            return round == 0 || held.squares - t.squares <= kHeldChiSquare[round - 1] * variance
                       ? std::optional<Trial>(std::move(held))
                       : std::nullopt;
        if (round == kMostHeld || flaw.peak < 0 ||
            !(flaw.kind == FlawKind::OnBound || flaw.kind == FlawKind::NotPinned))
            return std::nullopt;
        const auto k = static_cast<std::size_t>(flaw.peak);
        const std::size_t j = kPeakParameters * k;
        if (held.config.box.fixed[j + kEt] || held.config.ownEnergyBounds[k] ||
            (flaw.kind == FlawKind::OnBound && frequencyBound(p, held.config, k, 1e-4) == 0))
            return std::nullopt;
        const double L = othersLogFrequency(p, held.config, k);
        if (std::isnan(L))
            return std::nullopt;
        Configuration c = held.config;
        c.box.values[j + kEt] = energyOfLogFrequency(c.box.values[j + kTm], L, p.kEv);
        c.box.fixed[j + kEt] = 1;
        held = solveUntil(p, std::move(c), kClimbFunctionTolerance);
        if (!(held.squares - t.squares <= kHeldChiSquare[kMostHeld - 1] * variance))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tsc::fit
