#pragma once
// One fit at a time off the GUI thread. start() returns at once; finished() comes on the
// GUI thread when the fit ends, unless cancel() came first: then the window has control
// back at once and the abandoned fit's result is dropped when it ends.
//
//   FitJob job;                       // fits with fit::fitCurve
//   job.start(input);                 // running() -> true
//   job.cancel();                     // running() -> false, no finished() for that fit

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "fit/FitTypes.h"

namespace tsc::fitapp {

class FitJob : public QObject {
    Q_OBJECT

public:
    // The fit itself, run on a pool thread; `cancelled` turns true when the run is
    // abandoned, for a fit that can stop early.
    using Fitter = std::function<fit::FitResult(const fit::FitInput&, const std::atomic<bool>& cancelled)>;

    explicit FitJob(QObject* parent = nullptr);
    static Fitter coreFitter();
    void setFitter(Fitter fitter) { fitter_ = std::move(fitter); }

    void start(fit::FitInput input);
    void cancel();
    bool running() const { return running_; }

    // After finished(): the result, or the message of the failure.
    const std::optional<fit::FitResult>& result() const { return result_; }
    const QString& error() const { return error_; }

signals:
    void finished();

private:
    Fitter fitter_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
    std::optional<fit::FitResult> result_;
    QString error_;
};

} // namespace tsc::fitapp
