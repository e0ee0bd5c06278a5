#pragma once
// tscfit's window: open a measured curve (開く, Ctrl+O, drag and drop, the command line)
// and see it at once, change how it is read in the import panel (each change applied as
// it is made), find peaks, edit and fix starting values in the peak table, fit off the
// GUI thread (当てはめ, F5; 中止, Esc), read FOM, R², the warnings and the peak counts
// tried beside the table, export the report (CSV, JSON), the components (CSV) and the
// chart (PNG, SVG, PDF).
// Several files opened at once (the dialog's multiple choice, a drop, the command line)
// are a series: overlaid on the chart, listed in 系列 with each file's heating rate, and
// fitted together (一括当てはめ: every peak's Et, ν and order shared, fit::fitSeries), the
// shared parameters then in the peak table, each file's FOM and charges in 系列, the
// series' report exported as tsccurve fit --global writes it (text, JSON).
//
//   FitWindow w;
//   w.openFile("run1.csv");   // preview, and the curve on the chart with the choices found
//   w.takeData();             // read again with the panel's choices
//   w.startFit();             // returns at once; fitFinished() when the result is shown
//   w.fitPeakCount(3);        // the same with three peaks from automatic starts
//   w.openFiles({"b1.csv", "b2.csv", "b4.csv"});  // a series of three; F5 fits it together

#include <functional>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "fit/FitTypes.h"
#include "fit/GlobalFit.h"
#include "fitio/CurveImport.h"
#include "fitio/SeriesReport.h"

class QAction;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tsc::fitchart {
class FitChart;
}

namespace tsc::fitapp {

class FitJob;
class FitSettings;
class ImportPanel;
class PeakTable;
class SeriesTable;

// What a file dialog is asked for. A series' JSON report is its ReportJson; its text report,
// tsccurve fit --global's table, is SeriesReportText.
enum class FileRequest { Open, ReportCsv, ReportJson, SeriesReportText, ComponentsCsv, Chart };

class FitWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit FitWindow(QWidget* parent = nullptr);
    ~FitWindow() override;

    // Preview and reading with the choices detected; the curve is taken at once. A file
    // that cannot be read is reported and the data already taken stay. Returns whether
    // the curve was taken.
    bool openFile(const QString& fileName);
    // One name: openFile. Several: a series, each file read with the choices detected in
    // the first (the panel shows it); a file that cannot be read is named in one message
    // and left out, the others taken (as a series while two or more remain). Returns
    // whether anything was taken.
    bool openFiles(const QStringList& fileNames);
    // Reads the opened file (every file of a series) with the panel's choices; on failure
    // the data already taken stay. Returns whether the data were taken.
    bool takeData();

    void findPeaks();
    void startFit();
    // A fit of `count` peaks from automatic starts, the table's rows left aside: a count
    // from 試したピーク数 shown and kept.
    void fitPeakCount(int count);
    void cancelFit();
    bool fitting() const;

    void exportFile(FileRequest request, const QString& fileName);

    // Where messages go (a message box unless replaced) and where file names come from
    // (a file dialog unless replaced: for Open any number of names, otherwise one; none:
    // nothing chosen).
    void setMessageSink(std::function<void(const QString&)> sink) { showMessage_ = std::move(sink); }
    void setFileChooser(std::function<QStringList(FileRequest)> chooser) { chooseFile_ = std::move(chooser); }

    ImportPanel* importPanel() const { return import_; }
    FitSettings* settings() const { return settings_; }
    PeakTable* peakTable() const { return table_; }
    // Shown while a series is open.
    SeriesTable* seriesTable() const { return seriesTable_; }
    fitchart::FitChart* chart() const { return chart_; }
    FitJob* job() const { return job_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* statistics() const { return statistics_; }
    QListWidget* warnings() const { return warnings_; }
    // The peak counts the criterion tried, one row each ("3 個  BIC -4172.25  FOM 1.23 %"),
    // the count shown in bold; a row's count is in Qt::UserRole. Activating a row (Enter,
    // double click) fits that count.
    QListWidget* countsTried() const { return counts_; }
    QAction* openAction() const { return open_; }
    QAction* fitAction() const { return fit_; }
    QAction* cancelAction() const { return cancel_; }
    QAction* findPeaksAction() const { return findPeaks_; }

    // The curve opened; of a series, its first file's (ピーク検出 looks at it).
    const std::optional<fitio::MeasuredCurve>& curve() const { return curve_; }
    const std::optional<fit::FitResult>& result() const { return result_; }
    // The files of the series open, in their order; empty for one curve.
    const std::vector<fitio::MeasuredCurve>& series() const { return series_; }
    const std::optional<fit::SeriesResult>& seriesResult() const { return seriesResult_; }
    // Pressing 当てはめ to the result shown, in seconds, of the last fit.
    double lastFitSeconds() const { return lastFitSeconds_; }

signals:
    // The result (or the failure) of a fit or a peak search is shown.
    void fitFinished();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Task { Fit, FindPeaks, Series };

    void buildActions();
    void chooseAndOpen();
    void chooseAndExport(FileRequest request);
    void jobFinished();
    void setBusy(bool busy);
    void takeCurve(fitio::MeasuredCurve curve);
    void takeSeries(const QStringList& fileNames, std::vector<fitio::MeasuredCurve> curves);
    void clearResults();
    void runFit(fit::FitInput input);
    void runSeries(std::optional<int> count);
    void showSeriesResult();
    void showCountsTried();
    void showChart();
    void showStatistics();
    void updateActions();
    bool buildInput(fit::FitInput& input);
    bool buildSeriesInput(fit::SeriesInput& input, std::optional<int> count);
    fitio::SeriesReport seriesReport() const;
    void message(const QString& text);
    QStringList defaultChooser(FileRequest request);

    ImportPanel* import_;
    FitSettings* settings_;
    PeakTable* table_;
    SeriesTable* seriesTable_;
    QWidget* seriesArea_;
    fitchart::FitChart* chart_;
    FitJob* job_;
    QProgressBar* progress_;
    QLabel* elapsed_;
    QLabel* statistics_;
    QListWidget* warnings_;
    QListWidget* counts_;
    QPushButton* fitButton_;
    QPushButton* cancelButton_;
    QAction* open_ = nullptr;
    QAction* fit_ = nullptr;
    QAction* cancel_ = nullptr;
    QAction* findPeaks_ = nullptr;
    QAction* addPeak_ = nullptr;
    QAction* removePeak_ = nullptr;
    std::vector<std::pair<FileRequest, QAction*>> exports_;

    std::string decimal_;
    QString openedFile_;
    std::optional<fitio::MeasuredCurve> curve_;
    std::optional<fit::FitResult> result_;
    std::vector<fitio::MeasuredCurve> series_;
    QStringList seriesFiles_;
    std::optional<fit::SeriesResult> seriesResult_;
    // The series' inputs as being fitted, and as fitted (the reports need them).
    std::vector<fit::FitInput> pendingSeries_;
    std::vector<fit::FitInput> fittedSeries_;
    // The input of the running fit, and of the result shown (the reports need both).
    fit::FitInput pendingInput_;
    fit::FitInput fittedInput_;
    std::string fittedSignalUnit_;
    // The counts the last criterion fit tried, kept while one of them is fitted alone.
    std::vector<int> countsTried_;
    std::vector<double> countsCriterion_;
    std::vector<double> countsFom_;
    fit::Criterion countsCriterionKind_ = fit::Criterion::Bic;
    Task task_ = Task::Fit;
    QElapsedTimer clock_;
    QTimer ticker_;
    double lastFitSeconds_ = 0;

    std::function<void(const QString&)> showMessage_;
    std::function<QStringList(FileRequest)> chooseFile_;
};

} // namespace tsc::fitapp
