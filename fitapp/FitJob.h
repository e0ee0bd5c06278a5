#pragma once
// One fit (or peak search, or series fit) at a time off the GUI thread. start() returns at
// once; finished() comes on the GUI thread when the fit ends, unless cancel() came first:
// then the window has control back at once and the abandoned fit's result is dropped when
// it ends.
//
//   FitJob job;                       // fits with fit::fitCurve, series with fit::fitSeries
//   job.start(input);                 // running() -> true
//   job.cancel();                     // running() -> false, no finished() for that fit
//   job.startSeries(series);          // finished(): seriesResult() or error()

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "fit/FitTypes.h"
#include "fit/GlobalFit.h"

namespace tsc::fitapp {

class FitJob : public QObject {
    Q_OBJECT

public:
    // The fit itself, run on a pool thread; `cancelled` turns true when the run is
    // abandoned (coreFitter hands it to the core, which then stops within an iteration).
    using Fitter = std::function<fit::FitResult(const fit::FitInput&, const std::atomic<bool>& cancelled)>;
    // The same for a series; coreSeriesFitter hands `cancelled` to every curve's own fit.
    using SeriesFitter =
        std::function<fit::SeriesResult(const fit::SeriesInput&, const std::atomic<bool>& cancelled)>;

    // The automatic starts of the peaks, in rising Tm.
    using Finder = std::function<std::vector<fit::PeakSetup>(const fit::FitInput&)>;

    explicit FitJob(QObject* parent = nullptr);
    // Stops a fit still running: closing the window does not wait for it.
    ~FitJob() override;
    static Fitter coreFitter();
    static SeriesFitter coreSeriesFitter();
    static Finder coreFinder();
    void setFitter(Fitter fitter) { fitter_ = std::move(fitter); }
    void setSeriesFitter(SeriesFitter fitter) { seriesFitter_ = std::move(fitter); }

    void start(fit::FitInput input);
    void startFindingPeaks(fit::FitInput input);
    // Every curve's progress reports to progress(), each step as it comes from any curve.
    void startSeries(fit::SeriesInput input);
    void cancel();
    bool running() const { return running_; }
    // The running fit's latest step (set through the input's progress on its thread), for
    // the window to show on its own ticks; none before the first or when nothing runs.
    std::optional<fit::FitProgressStep> progress() const;

    // After finished(): the result (or the starts found, or the series' result), or the
    // message of the failure.
    const std::optional<fit::FitResult>& result() const { return result_; }
    const std::optional<std::vector<fit::PeakSetup>>& starts() const { return starts_; }
    const std::optional<fit::SeriesResult>& seriesResult() const { return seriesResult_; }
    const QString& error() const { return error_; }

signals:
    void finished();

private:
    struct Outcome {
        std::optional<fit::FitResult> result;
        std::optional<std::vector<fit::PeakSetup>> starts;
        std::optional<fit::SeriesResult> series;
        QString error;
    };
    using Work = std::function<void(Outcome&, const std::atomic<bool>& cancelled)>;
    using ProgressSink = std::function<void(const fit::FitProgressStep&)>;

    // A fresh run's progress sink, for the input before it goes to run().
    ProgressSink newProgress();
    void run(Work work);

    Fitter fitter_;
    SeriesFitter seriesFitter_;
    Finder finder_;
    struct ProgressBox {
        mutable std::mutex mutex;
        std::optional<fit::FitProgressStep> step;
    };

    std::shared_ptr<std::atomic<bool>> cancelled_;
    std::shared_ptr<ProgressBox> progress_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
    std::optional<fit::FitResult> result_;
    std::optional<std::vector<fit::PeakSetup>> starts_;
    std::optional<fit::SeriesResult> seriesResult_;
    QString error_;
};

} // namespace tsc::fitapp
