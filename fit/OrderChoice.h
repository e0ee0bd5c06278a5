#pragma once
// The kinetic order chosen (`--model auto`, FitInput::automaticModel): the first-order
// answer of the count choice (CountChoice.h), or its peaks' orders freed as general order
// where that is plausible, its criterion less and its FOM materially better, as one more
// peak must. First order fits a peak of a higher order as several, so a freed fit goes down
// one peak at a time while the count above is not materially better; with the count given,
// the answer is never worse than the one a count fewer would get.
//
//   salt-like curve, four peaks of order 1.5 -> four general-order peaks (FOM 1.6 % for 2.6)
//   LiF-like curve of first-order peaks      -> the first-order answer as it was

#include <cstddef>
#include <memory>
#include <optional>

#include "fit/CountChoice.h"
#include "fit/FitPipeline.h"

namespace tsc::fit {

// Where the order is chosen and the chosen count's freed fit is not plausible, this many
// counts below it are freed in its place.
inline constexpr std::size_t kFewerFreed = 1;

// Of a freed fit, at most this many flawed peaks are taken out one after another.
inline constexpr int kFlawedOut = 2;

// The choice's first-order peaks with their orders freed as `model`, those at the
// first-order end made first order again: the fit where it is plausible, none where not.
// Freed, a peak that stood for part of another's shape may have nothing left to stand for
// (pressed against the window, say): it goes, the rest fitted again, up to `flawedOut`
// peaks (flint tl03: five first-order peaks freed leave the one at 442 K on the window's
// edge, four one below the noise, three are plausible). None either where the freed fit's
// FOM is not materially better than `within` (taking peaks out will not make it so): the
// first-order curves' freed fits stop there.
std::optional<Trial> freedOrders(const Prepared& p, const Trial& t, PeakModel model, double within = kInf,
                                 int flawedOut = kFlawedOut);

// freedOrders() with a finite `within`, from its first step already taken: `trial`, the
// peaks freed with a trial's iterations (withOrdersFreed(p, t, model, p.coarse,
// kTrialIterations)), for a caller that looked at that trial first.
std::optional<Trial> freedOrdersFrom(const Prepared& p, Trial trial, double within);

// `freed` standing for its count in the choice.
void standFor(CountChoice& choice, const Prepared& p, Trial freed);

// The kinetic order chosen: the first-order answer, or its peaks' orders freed as general
// order where that is plausible, its criterion less and its FOM materially better (salt's
// four peaks of order 1.5: FOM 2.6 % as first order with energies 0.76–0.98 eV for
// 0.95–1.45; 1.6 % as general order with 0.91–1.44 eV). First-order curves keep first
// order: freed, their orders go back to the end, or fit the noise no better by a tenth.
// `choice` holds the first-order answer and, in fewerPeaks, the fits below it.
CountChoice withOrderChosen(const Prepared& p, CountChoice choice);

// The given counts' order choices from the fewest peaks up, kept for the fits of one curve
// (prepareCurve() makes the cache, shared by the copies of Prepared).
std::shared_ptr<CurveCache<OrderEntry>> emptyOrderCache();

} // namespace tsc::fit
