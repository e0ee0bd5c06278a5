#include "FitJob.h"

#include <exception>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "fit/Fit.h"

namespace tsc::fitapp {

FitJob::FitJob(QObject* parent)
    : QObject(parent), fitter_(coreFitter()), seriesFitter_(coreSeriesFitter()), finder_(coreFinder())
{
}

FitJob::~FitJob()
{
    if (cancelled_)
        cancelled_->store(true);
}

FitJob::Fitter FitJob::coreFitter()
{
    // An abandoned fit stops at the solver's next iteration (FitCancelled, dropped).
    return [](const fit::FitInput& input, const std::atomic<bool>& cancelled) {
        fit::FitInput stoppable = input;
        stoppable.cancel = &cancelled;
        return fit::fitCurve(stoppable);
    };
}

FitJob::SeriesFitter FitJob::coreSeriesFitter()
{
    // The single fits that give the starts take nearly all of a series' time: each stops at
    // its solver's next iteration, and the series then fails at once with "cancelled".
    return [](const fit::SeriesInput& input, const std::atomic<bool>& cancelled) {
        fit::SeriesInput stoppable = input;
        for (fit::FitInput& curve : stoppable.curves)
            curve.cancel = &cancelled;
        return fit::fitSeries(stoppable);
    };
}

FitJob::Finder FitJob::coreFinder()
{
    return [](const fit::FitInput& input) { return fit::automaticStarts(input); };
}

void FitJob::start(fit::FitInput input)
{
    input.progress = newProgress();
    run([fitter = fitter_, input = std::move(input)](Outcome& outcome, const std::atomic<bool>& cancelled) {
        outcome.result = fitter(input, cancelled);
    });
}

void FitJob::startFindingPeaks(fit::FitInput input)
{
    input.progress = newProgress();
    run([finder = finder_, input = std::move(input)](Outcome& outcome, const std::atomic<bool>&) {
        outcome.starts = finder(input);
    });
}

void FitJob::startSeries(fit::SeriesInput input)
{
    // The curves' own fits run on several threads at once: the box's lock keeps each step whole.
    const ProgressSink progress = newProgress();
    for (fit::FitInput& curve : input.curves)
        curve.progress = progress;
    run([fitter = seriesFitter_, input = std::move(input)](Outcome& outcome, const std::atomic<bool>& cancelled) {
        outcome.series = fitter(input, cancelled);
    });
}

FitJob::ProgressSink FitJob::newProgress()
{
    cancel();
    auto progress = std::make_shared<ProgressBox>();
    progress_ = progress;
    return [progress](const fit::FitProgressStep& step) {
        const std::lock_guard<std::mutex> lock(progress->mutex);
        progress->step = step;
    };
}

void FitJob::run(Work work)
{
    const std::uint64_t generation = ++generation_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    running_ = true;
    result_.reset();
    starts_.reset();
    seriesResult_.reset();
    error_.clear();

    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_ || !running_)
            return; // cancelled, or replaced by a newer fit
        Outcome outcome = watcher->result();
        running_ = false;
        result_ = std::move(outcome.result);
        starts_ = std::move(outcome.starts);
        seriesResult_ = std::move(outcome.series);
        error_ = outcome.error;
        emit finished();
    });
    // The pool thread holds its own copies of the input and the fitter: an abandoned run
    // touches nothing of the window's.
    watcher->setFuture(QtConcurrent::run([work = std::move(work), cancelled] {
        Outcome outcome;
        try {
            work(outcome, *cancelled);
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
}

std::optional<fit::FitProgressStep> FitJob::progress() const
{
    if (!running_ || !progress_)
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(progress_->mutex);
    return progress_->step;
}

void FitJob::cancel()
{
    if (!running_)
        return;
    cancelled_->store(true);
    running_ = false;
}

} // namespace tsc::fitapp
