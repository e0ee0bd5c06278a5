#include "FitJob.h"

#include <exception>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "fit/Fit.h"

namespace tsc::fitapp {

namespace {

struct Outcome {
    std::optional<fit::FitResult> result;
    std::optional<std::vector<fit::PeakSetup>> starts;
    QString error;
};

} // namespace

FitJob::FitJob(QObject* parent) : QObject(parent), fitter_(coreFitter()), finder_(coreFinder()) {}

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

FitJob::Finder FitJob::coreFinder()
{
    return [](const fit::FitInput& input) { return fit::automaticStarts(input); };
}

void FitJob::start(fit::FitInput input) { run(std::move(input), false); }

void FitJob::startFindingPeaks(fit::FitInput input) { run(std::move(input), true); }

void FitJob::run(fit::FitInput input, bool findOnly)
{
    cancel();
    const std::uint64_t generation = ++generation_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    auto progress = std::make_shared<ProgressBox>();
    progress_ = progress;
    input.progress = [progress](const fit::FitProgressStep& step) {
        const std::lock_guard<std::mutex> lock(progress->mutex);
        progress->step = step;
    };
    running_ = true;
    result_.reset();
    starts_.reset();
    error_.clear();

    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_ || !running_)
            return; // cancelled, or replaced by a newer fit
        const Outcome outcome = watcher->result();
        running_ = false;
        result_ = outcome.result;
        starts_ = outcome.starts;
        error_ = outcome.error;
        emit finished();
    });
    // The pool thread holds its own copies of the input and the fitter: an abandoned run
    // touches nothing of the window's.
    watcher->setFuture(QtConcurrent::run([fitter = fitter_, finder = finder_, findOnly,
                                          input = std::move(input), cancelled] {
        Outcome outcome;
        try {
            if (findOnly)
                outcome.starts = finder(input);
            else
                outcome.result = fitter(input, *cancelled);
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
