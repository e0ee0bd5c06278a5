#include "Fit.h"

#include <algorithm>
#include <chrono>

#include "CountChoice.h"
#include "FirstOrderLimit.h"
#include "FitFailure.h"
#include "InputCheck.h"
#include "ParameterBounds.h"
#include "PreparedCurve.h"
#include "Refinement.h"
#include "ResultBuilder.h"
#include "Starts.h"
#include "UsableCores.h"

namespace tsc::fit {

namespace {

// The answer's valley is worth more restarts than each count's on the way: on curves of
// nine overlapping peaks (bench/fit/tld-like.py 1…10, nine given, no window) ten took the
// worst FOM of the ten curves from 2.07 % to 1.83 % and the median from 1.21 % to 1.16 %,
// for 16 % more iterations.
constexpr int kAnswerRestarts = 10;

} // namespace

FitResult fitCurve(const FitInput& input, unsigned threads)
{
    const auto started = std::chrono::steady_clock::now();
    checkInput(input);
    stopIfCancelled(input);
    Prepared prepared = prepareCurve(input);
    prepared.threads = threads > 0 ? threads : usableCores();
    const Prepared& p = prepared;
    announce(p, FitStage::FindingPeaks, 0);
    const std::vector<PeakGuess> guesses = startingGuesses(p);
    stopIfCancelled(input);
    CountChoice choice = choosePeakCount(p, guesses);
    if (choice.trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    // The answer to the end, restarted once more from jittered values, then (when the
    // search ran on a coarser curve) on every reading.
    announce(p, FitStage::FinalFit, static_cast<int>(choice.trial.config.models.size()));
    Trial trial = choice.trial;
    {
        // A restart that fits better by moving a peak out of what was judged plausible
        // (onto the window's edge, say) does not replace a chosen count's fit.
        const int restarts = input.multiStarts > 0 ? std::max(input.multiStarts, kAnswerRestarts) : 0;
        Trial restarted = jitteredRestarts(p, trial, p.coarse, restarts,
                                           input.seed + static_cast<unsigned>(kMaxPeakCount + 1),
                                           input.maxIterations);
        if (!choice.chosen || !plausible(p, trial) || plausible(p, restarted))
            trial = std::move(restarted);
    }
    if (p.coarse.size() < p.data.size())
        trial = solve(p, trial.config, p.data, input.maxIterations);
    trial = withFirstOrderLimits(p, std::move(trial), p.data, input.maxIterations);
    if (input.loss == Loss::Robust)
        trial = robustRefit(p, std::move(trial));
    if (trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    FitResult result = buildResult(p, trial, choice);
    const std::string figures =
        infiniteFigures(result, static_cast<int>(input.T.size()) > trial.config.box.freeCount());
    if (!figures.empty())
        throw FitError("no fit: a figure of the fit is not a finite number (" + figures + ")");
    result.iterations = p.iterations;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

std::vector<PeakSetup> automaticStarts(const FitInput& input)
{
    checkInput(input);
    const Prepared p = prepareCurve(input);
    std::vector<PeakGuess> guesses = startingGuesses(p);
    if (input.peakCount && static_cast<int>(guesses.size()) > *input.peakCount)
        guesses.resize(static_cast<std::size_t>(*input.peakCount));
    const Configuration c = configure(p, guesses, input.background.kind);
    std::vector<PeakSetup> starts;
    for (std::size_t k = 0; k < c.models.size(); ++k) {
        const auto& v = c.box.values;
        const std::size_t j = kPeakParameters * k;
        PeakSetup s;
        s.model = c.models[k];
        s.Tm.start = v[j + kTm];
        s.Im.start = v[j + kIm] * p.yScale;
        s.Et.start = v[j + kEt];
        if (s.model != PeakModel::FirstOrder && s.model != PeakModel::SecondOrder)
            s.order.start = v[j + kOrder];
        starts.push_back(s);
    }
    return starts;
}

} // namespace tsc::fit
