#pragma once
// The best fit found for each peak count, each count built from the one below it: the
// fit with n − 1 peaks plus one of the two scanned peaks that fill most of what it leaves
// (Starts.h), with a peak pressed against the frequency window replaced by two scanned
// ones, or with its widest peak split in two (the finder's n strongest guesses fitted
// afresh only where the fit below suggests none of these); each a few iterations, the
// best one or two further (one more where they fit no better than the count below,
// materially), the best of those solved on until an iteration gains little
// (kClimbFunctionTolerance: short of the last digits, which the count chosen gets
// afterwards) and restarted from jittered values.
// A count's best is never worse (Σ w²r²) than the count's below it: where no candidate
// beats it, the count below with one peak of no height stands.
// Deterministic: the restarts of count n draw from the input's seed + n, so that the
// ladder to n − 1 is the same in every ladder that reaches n − 1.
//
//   PeakLadder ladder(p, startingGuesses(p), BackgroundKind::None, 1, 3, kGivenCountTrials);
//   ladder.at(3) -> the best three-peak fit (fitting 1 and 2 first)

#include <deque>
#include <memory>
#include <vector>

#include "fit/FitPipeline.h"
#include "fit/PeakFinder.h"

namespace tsc::fit {

// How many of a count's starts go on from the screen to a trial's iterations. With the
// count given, the ladder's fit is the answer: one trial took the worst FOM of ten
// LiF-like curves with nine peaks given (no window) from 1.15 % to 1.31 %. On the climb of
// counts, where the chain down from the top backs the ladder up, one chose the same counts
// and FOMs on the LiF-like, measured-like, salt, quartz and BeO curves but three (each
// with a lower FOM: a low-dose LiF-like curve 4 -> 5 peaks and another 5 -> 4, a flint
// curve 0 -> 1), for 11 % fewer iterations.
inline constexpr std::size_t kGivenCountTrials = 2;
inline constexpr std::size_t kClimbTrials = 1;

class PeakLadder {
public:
    // `lowest` ≥ 0 peaks first (0 only with a background): the finder's strongest guesses,
    // with peaks added where the fit falls short when there are too few.
    // `restarts` jittered restarts at every count; `trials` of each count's starts go on
    // from the screen to a trial's iterations.
    PeakLadder(const Prepared& p, std::vector<PeakGuess> guesses, BackgroundKind background,
               int lowest, int restarts, std::size_t trials);

    int lowest() const { return lowest_; }
    // A fit found another way for a count not yet climbed to: that count's best where it
    // fits better than the ladder's own, and the start of the counts above it.
    void seed(Trial t);
    // The best fit with `count` peaks (≥ lowest()), on the coarse curve, solved until an
    // iteration gains less than kClimbFunctionTolerance of the cost.
    const Trial& at(int count);

private:
    Trial first();
    Trial next(const Trial& below, int count);
    // The seed of t's count where it fits better than t, null where none does.
    const Trial* betterSeed(const Trial& t) const;

    const Prepared& p_;
    std::vector<PeakGuess> guesses_; // in falling height
    BackgroundKind background_;
    int lowest_;
    int restarts_;
    std::size_t trials_;
    std::deque<Trial> best_; // best_[k]: lowest_ + k peaks; at()'s references stay valid
    std::vector<Trial> seeds_;
    LadderEntry* memo_ = nullptr; // the curve's cached counts of this ladder
};

// The ladders' counts below their seeds, kept for the fits of one curve (prepareCurve()
// makes the cache, shared by the copies of Prepared).
std::shared_ptr<CurveCache<LadderEntry>> emptyLadderCache();

} // namespace tsc::fit
