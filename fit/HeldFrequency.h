#pragma once
// A count refused only because a peak's frequency factor ends on the window's edge, or
// because the data do not pin its energy, where the data do not fix that value: the
// peak's energy held where its frequency factor is the mean (of ln ν) of the other
// peaks', the fit solved again. Where the data do not determine the peak's width, the
// edge is only where an undetermined value ran to: held inside, the fit is as good within
// the data's uncertainty (its Σ w²r² rises by at most χ²'s 95 % point at as many degrees
// of freedom as peaks are held, in units of the residual variance), and the count may
// stand with that peak's energy reported as held. A peak the data want broader or
// narrower than the window allows (a broad one standing in for several) fits worse held,
// and the count stays refused.
//   nine LiF-like peaks, the 517 K one's ν at 9.7e22 Hz (FOM 1.36 %) ->
//     its Et held at 1.77 eV (the truth's 1.80), FOM 1.39 %, every peak plausible

#include <cstddef>
#include <optional>

#include "fit/FitPipeline.h"
#include "fit/Plausibility.h"

namespace tsc::fit {

// At most this many peaks of one fit held.
inline constexpr int kMostHeld = 3;

// χ²'s 95 % points at one, two and three degrees of freedom: how far Σ w²r² may rise, in
// units of the residual variance, with that many peaks held.
inline constexpr double kHeldChiSquare[kMostHeld] = {3.841, 5.991, 7.815};

// Whose frequency factors a held one is the mean of: every other peak's (neither on the
// window's edge nor fixed), or the nearest such one's below and above it in Tm.
enum class HeldFrom { Others, Neighbours };

// Whether a hold may mend `flaw`: its peak's frequency factor on the window's edge, or its
// energy not pinned, and that energy neither held already nor bounded by the user.
bool holdable(const Prepared& p, const Configuration& c, const PeakFlaw& flaw);

// c with peak k's energy held where its frequency factor is `from`'s mean of ln ν, none
// where there is no mean.
std::optional<Configuration> withEnergyHeld(const Prepared& p, Configuration c, std::size_t k, HeldFrom from);

// A refused fit with values held: the plausible fit, none where another flaw is left, the
// fit rises by more than the data allow, or no peaks give a mean (Others: fewer than two);
// and how many holds stayed within what the data allow before it stopped.
struct HeldFit {
    std::optional<Trial> trial;
    int heldWithin = 0;
};

// t with each peak whose frequency factor is on the window's edge, or whose energy the
// data do not pin, held as above (at `from`'s mean), one at a time, each solved until an
// iteration gains little (kClimbFunctionTolerance); its peaks judged as `resolution` tells.
HeldFit heldFrequencies(const Prepared& p, const Trial& t, HeldFrom from = HeldFrom::Others,
                        Resolution resolution = Resolution::ByPlace);

// Whether peak k's energy was held by the fit (fixed, and not by the user's set-up).
bool heldByFit(const Prepared& p, const Configuration& c, std::size_t k);

} // namespace tsc::fit
