#include "Fit.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "CountChoice.h"
#include "FirstOrderLimit.h"
#include "FitFailure.h"
#include "InputCheck.h"
#include "OnePeakMore.h"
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

// A count's fit to the end: restarted once more from jittered values, then (when the
// search ran on a coarser curve) solved on every reading.
Trial finished(const Prepared& p, Trial trial, bool chosen, Resolution resolution)
{
    const FitInput& input = *p.input;
    {
        // A restart that fits better by moving a peak out of what was judged plausible
        // (onto the window's edge, say) does not replace a chosen count's fit.
        const int restarts = input.multiStarts > 0 ? std::max(input.multiStarts, kAnswerRestarts) : 0;
        Trial restarted = jitteredRestarts(p, trial, p.coarse, restarts,
                                           input.seed + static_cast<unsigned>(kMaxPeakCount + 1),
                                           input.maxIterations);
        if (!chosen || !plausible(p, trial, resolution) || plausible(p, restarted, resolution))
            trial = std::move(restarted);
    }
    if (p.coarse.size() < p.data.size())
        trial = solve(p, trial.config, p.data, input.maxIterations);
    trial = withFirstOrderLimits(p, std::move(trial), p.data, input.maxIterations);
    if (input.loss == Loss::Robust)
        trial = robustRefit(p, std::move(trial));
    return trial;
}

// The fit of the input's count, chosen or given, on every reading.
struct Answer {
    CountChoice choice;
    Trial trial;
};

Answer answerOf(const Prepared& p, const std::vector<PeakGuess>& guesses);

// The count's own answer: its fit, chosen or given, finished on every reading.
Answer countAnswerOf(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& input = *p.input;
    CountChoice choice = choosePeakCount(p, guesses);
    if (choice.trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    announce(p, FitStage::FinalFit, static_cast<int>(choice.trial.config.models.size()));
    Trial trial = finished(p, choice.trial, choice.chosen, choice.resolution);
    if (trial.summary.failed)
        throw FitError(unevaluableStarts(input));
    return {std::move(choice), std::move(trial)};
}

// Progress of a search run inside this count's final fit, told as that step (with its
// iterations); none where the input takes none.
std::function<void(const FitProgressStep&)> toldAsThisStep(const Prepared& p)
{
    const FitInput& in = *p.input;
    if (!in.progress)
        return {};
    const FitProgressStep told = p.step;
    return [&in, told](const FitProgressStep& s) {
        FitProgressStep step = told;
        step.iterations = s.iterations;
        in.progress(step);
    };
}

// With the count given, the answer one peak fewer would get (the same input, one peak
// fewer asked for: so the same fit, its own answer below it in turn), where there is one
// below the user's set-ups; none where that count cannot be fitted, or where the squares
// are not what the fit minimises (the robust loss).
std::optional<Trial> answerBelow(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    const FitInput& in = *p.input;
    if (!in.peakCount || in.loss != Loss::LeastSquares ||
        *in.peakCount - 1 < std::max(1, static_cast<int>(in.peaks.size())))
        return std::nullopt;
    FitInput fewer = in;
    fewer.peakCount = *in.peakCount - 1;
    fewer.progress = toldAsThisStep(p);
    Prepared q = p;
    q.input = &fewer;
    std::optional<Trial> below;
    try {
        below = answerOf(q, guesses).trial;
    } catch (const FitCancelled&) {
        throw;
    } catch (const FitError&) {
    }
    p.iterations = q.iterations;
    p.step.iterations = q.step.iterations;
    return below;
}

// A given count's answer is never worse than the one a count fewer gets (Σ w²r² and the
// FOM on every reading): the count's own fit or that answer with one peak more
// (OnePeakMore.h), whichever is no worse and of the lesser FOM; where the count's own fit
// is worse, the other is restarted as an answer is, where that is no worse (a peak of no
// height jittered into one that fits). The two counts' searches differ (each ladder
// seeded from the chain down to its own count, the order and background chosen at it):
// flint tl05 fitted four peaks at 2.35 % and five at 2.80 %, and 17 of the 140 steps from
// one to six peaks on the flint records fitted worse.
Trial noWorseThanBelow(const Prepared& p, const std::vector<PeakGuess>& guesses, Trial own)
{
    if (exact(own, p.data))
        return own;
    const std::optional<Trial> below = answerBelow(p, guesses);
    if (!below)
        return own;
    const double fomBelow = fomOn(p, *below, p.data);
    const double fomOwn = fomOn(p, own, p.data);
    const bool ownStands = own.squares <= below->squares && fomOwn <= fomBelow &&
                           static_cast<int>(own.config.models.size()) == *p.input->peakCount;
    Trial more = onePeakMore(p, *below, p.data);
    if (!ownStands) {
        Trial restarted = finished(p, more, false, Resolution::ByPlace);
        if (restarted.squares <= more.squares && fomOn(p, restarted, p.data) <= fomBelow)
            more = std::move(restarted);
    }
    // Of the two where both are no worse, the one of the lesser FOM.
    return ownStands && fomOwn <= fomOn(p, more, p.data) ? own : more;
}

// Without a frequency window, a given count's answer is never worse than the one the
// default window gets, a point of the wider box: that answer solved again without the
// window stands where it is no worse (Σ w²r² and the FOM on every reading). The search
// without the window can end in a valley the window keeps it out of: on LiF-like curves of
// nine peaks given (bench/fit/tld-like.py 7 0 and 1 0.01) FOM 1.36 % and 1.14 % without
// it, 1.14 % and 0.95 % with it.
Trial noWorseThanWindowed(const Prepared& p, Trial own)
{
    const FitInput& in = *p.input;
    if (!p.windowed || exact(own, p.data))
        return own;
    FitInput windowed = in;
    windowed.nuRange = FrequencyWindow{};
    windowed.progress = toldAsThisStep(p);
    Prepared q = *p.windowed;
    q.input = &windowed;
    q.iterations = p.iterations;
    q.step = p.step;
    std::optional<Trial> there;
    try {
        there = countAnswerOf(q, startingGuesses(q)).trial;
    } catch (const FitCancelled&) {
        throw;
    } catch (const FitError&) {
    }
    p.iterations = q.iterations;
    p.step.iterations = q.step.iterations;
    if (!there || there->config.models.size() != own.config.models.size())
        return own;
    // Its values in this box, solved without the window.
    Configuration c = configure(p, guessesOf(q, there->config), there->config.background);
    for (std::size_t k = 0; k < c.models.size(); ++k)
        if (c.models[k] != there->config.models[k])
            setModel(c, k, there->config.models[k]);
    for (std::size_t j = 0; j < c.box.size() && j < there->config.box.size(); ++j)
        if (!c.box.fixed[j])
            c.box.values[j] = std::min(std::max(there->config.box.values[j], c.box.lower[j]), c.box.upper[j]);
    Trial moved = solve(p, std::move(c), p.data, in.maxIterations);
    if (!moved.summary.failed && moved.squares <= own.squares && fomOn(p, moved, p.data) <= fomOn(p, own, p.data))
        return moved;
    return own;
}

Answer answerOf(const Prepared& p, const std::vector<PeakGuess>& guesses)
{
    Answer a = countAnswerOf(p, guesses);
    if (!a.choice.chosen)
        a.trial = noWorseThanWindowed(p, noWorseThanBelow(p, guesses, std::move(a.trial)));
    return a;
}

} // namespace

FitResult fitCurve(const FitInput& input, unsigned threads)
{
    const auto started = std::chrono::steady_clock::now();
    checkInput(input);
    stopIfCancelled(input);
    Prepared prepared = prepareCurve(input);
    prepared.threads = threads > 0 ? threads : usableCores();
    FitInput windowedInput;
    if (!input.nuRange && input.peakCount && input.loss == Loss::LeastSquares) {
        windowedInput = input;
        windowedInput.nuRange = FrequencyWindow{};
        auto twin = std::make_shared<Prepared>(prepareCurve(windowedInput));
        twin->threads = prepared.threads;
        prepared.windowed = std::move(twin);
    }
    const Prepared& p = prepared;
    announce(p, FitStage::FindingPeaks, 0);
    const std::vector<PeakGuess> guesses = startingGuesses(p);
    stopIfCancelled(input);
    auto [choice, trial] = answerOf(p, guesses);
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
