#include "FitJob.h"

#include <exception>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "fit/Fit.h"

namespace tsc::fitapp {

namespace {

struct Outcome {
    std::optional<fit::FitResult> result;
    QString error;
};

} // namespace

FitJob::FitJob(QObject* parent) : QObject(parent), fitter_(coreFitter()) {}

FitJob::Fitter FitJob::coreFitter()
{
    // The core has no way yet to stop a fit early; an abandoned fit runs to its end.
    return [](const fit::FitInput& input, const std::atomic<bool>&) { return fit::fitCurve(input); };
}

void FitJob::start(fit::FitInput input)
{
    cancel();
    const std::uint64_t generation = ++generation_;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    running_ = true;
    result_.reset();
    error_.clear();

    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != generation_ || !running_)
            return; // cancelled, or replaced by a newer fit
        const Outcome outcome = watcher->result();
        running_ = false;
        result_ = outcome.result;
        error_ = outcome.error;
        emit finished();
    });
    // The pool thread holds its own copies of the input and the fitter: an abandoned run
    // touches nothing of the window's.
    watcher->setFuture(QtConcurrent::run([fitter = fitter_, input = std::move(input), cancelled] {
        Outcome outcome;
        try {
            outcome.result = fitter(input, *cancelled);
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
}

void FitJob::cancel()
{
    if (!running_)
        return;
    cancelled_->store(true);
    running_ = false;
}

} // namespace tsc::fitapp
