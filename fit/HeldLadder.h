#pragma once
// A refused fit whose flaw is a broad peak standing in for several small ones, which no
// hold of that one peak mends (HeldFrequency.h: held, it fits worse than the data allow):
// that peak held all the same, then one peak more at a time where the residual says, each
// with its energy held at the other peaks' mean frequency factor, so that only its place
// and height are free, while the criterion falls and every peak is one the data show.
// A peak the data do not show that no hold mends (below the noise, beyond the readings)
// is dropped first. Each held energy is held anew where its peak settles.
//   a low-dose LiF-like curve's hot side, four peaks of 30-70 counts fitted as one at
//   ν = 1e5 Hz (six peaks, FOM 3.20 %, refused; the answer four peaks at 6.28 %) ->
//   seven peaks, the two hot ones held, FOM 3.23 %

#include <cstddef>
#include <optional>

#include "fit/FitPipeline.h"
#include "fit/Plausibility.h"

namespace tsc::fit {

// A held energy is held anew where its peak has moved to, at most kReholds times, until
// none moves by more than this share of itself.
inline constexpr double kRehold = 1e-3;
inline constexpr int kReholds = 3;

// Where the residual's top gives no peak the data show (a rise at the last reading the
// background leaves), one peak more is tried at as many of the places a scan fills best
// (on the LiF-like curves two or four change no answer of one).
inline constexpr std::size_t kLadderPlaces = 1;

// The ladder from `refused`, up to `most` peaks, its peaks judged as `resolution` tells; none
// where a flaw is left that neither a hold nor a drop mends (two peaks unresolved).
std::optional<Trial> heldLadder(const Prepared& p, const Trial& refused, int most, Resolution resolution);

} // namespace tsc::fit
