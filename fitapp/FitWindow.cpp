/*
 * Runs the main window: it imports one file or a series, builds the fit's input from the settings
 * and tables, hands it to FitJob and shows or exports what comes back. Opening ends in takeCurve()
 * or takeSeries(), which replace the data and clear the results; a non-empty series_ switches
 * fitting, charting and export to their series forms. The input of a run waits in a pending member
 * and becomes the fitted one only on success, so a report pairs a result with its own input. Work
 * that replaces data cancels a running job first, and updateActions() follows changes of state.
 */
#include "FitWindow.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Captions.h"
#include "FitJob.h"
#include "FitSettings.h"
#include "ImportPanel.h"
#include "NumberCell.h"
#include "PeakTable.h"
#include "SeriesTable.h"
#include "calc/Exceptions.h"
#include "calc/UserLocale.h"
#include "fitchart/FitChart.h"
#include "fitchart/FitChartRenderer.h"
#include "fitio/FitReport.h"
#include "fitio/SeriesReport.h"
#include "output/ResultFile.h"

namespace tsc::fitapp {

namespace {

// The preview's length: enough for a header and the first rows of data.
constexpr std::size_t kPreviewLines = 12;
// The elapsed time beside the progress bar is renewed this often while a fit runs, well
// inside the 100 ms within which the window must repaint.
constexpr int kTickMilliseconds = 50;
// The window's first size: inside a 1280 × 800 screen with its title bar and a panel,
// and wide enough for every column of the peak table.
constexpr int kDefaultWidth = 1240;
constexpr int kDefaultHeight = 720;
// The chart's share of the height beside the peak table's at the first size: the table
// then shows four peaks, each on its two lines, without scrolling.
constexpr int kChartHeight = 420;
// Together with the chart's 420 this makes 670 of the 720 pixels of height, leaving room for the
// menu and status bars. The splitter uses the two as proportions, so they need not add up to the
// exact space.
constexpr int kTableHeight = 250;
// The warnings and the counts tried: five rows each, so that the left column fits the
// first size with the import details folded.
constexpr int kListHeight = 84;

// The status line while a fit runs; a series' steps are those of its files' own fits,
// which give its starts and take nearly all of its time.
QString progressText(const fit::FitProgressStep& step, bool series)
{
    // For a single fit at 3 peaks and 12 iterations the trial stage gives "当てはめ中… ピーク 3 個で試行 (反復
    // 12)". The final stage leaves the switch and takes the return below it, as a stage without a
    // case would.
    const QString running = series ? text("一括当てはめ中… 各ファイルの当てはめ: ") : text("当てはめ中… ");
    switch (step.stage) {
    case fit::FitStage::FindingPeaks:
        return running + text("ピークを検出しています");
    case fit::FitStage::TryingPeakCount:
        return running + text("ピーク %1 個で試行 (反復 %2)").arg(step.peakCount).arg(step.iterations);
    case fit::FitStage::PruningPeaks:
        return running + text("全ピークから絞り込み中: %1 個 (反復 %2)").arg(step.peakCount).arg(step.iterations);
    case fit::FitStage::FinalFit:
        break;
    }
    return running + text("ピーク %1 個で仕上げ (反復 %2)").arg(step.peakCount).arg(step.iterations);
}

// A series' core message names its curve by number ("curve 2: …"): here by its file.
QString seriesMessage(const std::string& message, const QStringList& names)
{
    // Curve numbers in the message start at 1, the names at 0: with {"a.csv", "b.csv"}, "curve 2:
    // no data" becomes "b.csv: no data". The colon in the label keeps "curve 1: " from matching
    // "curve 12: …". A message without such a prefix passes unchanged.
    for (int k = 0; k < names.size(); ++k) {
        const std::string label = "curve " + std::to_string(k + 1) + ": ";
        if (message.rfind(label, 0) == 0)
            return names[k] + text(": ") + QString::fromStdString(message.substr(label.size()));
    }
    return QString::fromStdString(message);
}

// Keeps the order and number of the files, so index k still refers to series_[k]. Files of the
// same name in different folders look alike here.
QStringList shownNames(const QStringList& fileNames)
{
    QStringList names;
    for (const QString& name : fileNames)
        names << QFileInfo(name).fileName();
    return names;
}

QString warningCaption(fit::WarningKind kind)
{
    switch (kind) {
    case fit::WarningKind::OnBound: return text("境界上");
    case fit::WarningKind::Correlated: return text("区別できないピーク");
    case fit::WarningKind::NotConverged: return text("収束せず");
    case fit::WarningKind::NoCovariance: return text("標準誤差なし");
    case fit::WarningKind::Overflow: return text("範囲外の値");
    case fit::WarningKind::BetterRefused: return text("却下した本数");
    case fit::WarningKind::Held: return text("保持した値");
    }
    // Reached only for a kind without a case above; the warning then shows its text after an empty
    // caption.
    return {};
}

// A button for an action, captioned with the action's key instead of its menu letter:
// "当てはめ(&F)" with F5 -> "当てはめ (F5)". The menus' letters stay the menus' own; as a
// button's they would take Alt+F from the ファイル menu, Alt+R from the heating rate.
QString buttonCaption(const QAction* action)
{
    QString caption = action->text();
    // Two patterns go: the menu letter in brackets and a trailing "...". "開く(&O)..." thus becomes
    // "開く", to which the shortcut is added.
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
    if (!action->shortcut().isEmpty())
        caption += QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::NativeText));
    return caption;
}

// The caption and tooltip are copied once, so the action needs its text, shortcut and tooltip
// before the button is made. Only the enabled state follows the action afterwards, through its
// changed signal. A click triggers the action, so button, menu and key share one handler.
QPushButton* actionButton(QWidget* parent, QAction* action)
{
    auto* button = new QPushButton(buttonCaption(action), parent);
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
    });
    button->setEnabled(action->isEnabled());
    return button;
}

} // namespace

FitWindow::FitWindow(QWidget* parent)
    : QMainWindow(parent), decimal_(userLocaleSeparators().decimal)
{
    setWindowTitle(QStringLiteral("tscfit"));
    setAcceptDrops(true);

    // These widgets are made without a parent; the layouts and splitters they are added to below
    // give them one, and with it an owner.
    import_ = new ImportPanel;
    settings_ = new FitSettings;
    settings_->setDecimal(decimal_);
    table_ = new PeakTable;
    table_->setObjectName("peakTable");
    table_->setDecimal(decimal_);
    seriesTable_ = new SeriesTable;
    seriesTable_->setObjectName("seriesTable");
    seriesTable_->setDecimal(decimal_);
    chart_ = new fitchart::FitChart;
    chart_->setSeparators(userLocaleSeparators());
    chart_->setMinimumSize(400, 240);
    job_ = new FitJob(this);

    // Must come before the first actionButton() call, which reads the finished actions. The
    // actions' handlers use the table and settings only when triggered.
    buildActions();

    progress_ = new QProgressBar;
    progress_->setObjectName("progress");
    // A range of 0 to 0 makes Qt show a moving busy bar: the job reports steps, but no share of
    // the work done.
    progress_->setRange(0, 0);
    progress_->setVisible(false);
    progress_->setMaximumWidth(200);
    elapsed_ = new QLabel;
    elapsed_->setObjectName("elapsed");
    statistics_ = new QLabel(text("当てはめ前"));
    statistics_->setObjectName("statistics");
    statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    warnings_ = new QListWidget;
    warnings_->setObjectName("warnings");
    warnings_->setWordWrap(true);
    warnings_->setMinimumHeight(60);
    warnings_->setMaximumHeight(kListHeight);
    counts_ = new QListWidget;
    counts_->setObjectName("countsTried");
    counts_->setMinimumHeight(60);
    counts_->setMaximumHeight(kListHeight);
    counts_->setToolTip(text("Enter またはダブルクリックで、そのピーク数で当てはめ直す"));

    fitButton_ = actionButton(nullptr, fit_);
    cancelButton_ = actionButton(nullptr, cancel_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton(nullptr, findPeaks_));
    buttons->addWidget(actionButton(nullptr, addPeak_));
    buttons->addWidget(actionButton(nullptr, removePeak_));
    buttons->addStretch();
    buttons->addWidget(progress_);
    buttons->addWidget(elapsed_);
    buttons->addWidget(fitButton_);
    buttons->addWidget(cancelButton_);

    // The result stands in the left column, below the settings it came from, so that the
    // peak table has the whole width under the chart.
    auto* results = new QGroupBox(text("結果"));
    auto* side = new QVBoxLayout(results);
    side->addWidget(statistics_);
    auto* warningsCaption = new QLabel(text("警告(&G)"));
    warningsCaption->setBuddy(warnings_);
    side->addWidget(warningsCaption);
    side->addWidget(warnings_);
    auto* countsCaption = new QLabel(text("試したピーク数(&N)"));
    countsCaption->setBuddy(counts_);
    side->addWidget(countsCaption);
    side->addWidget(counts_);

    // The peak table, the series' files and the row of buttons share the lower half. Hiding
    // seriesArea_ gives its share of the height to the peak table; when both are shown they divide
    // it 3 to 2.
    auto* lower = new QWidget;
    auto* tableColumn = new QVBoxLayout(lower);
    auto* tableCaption = new QLabel(text("ピーク(&P)"));
    tableCaption->setBuddy(table_);
    tableColumn->addWidget(tableCaption);
    tableColumn->addWidget(table_, 3);
    // The series' files under the peaks they share, shown while a series is open.
    seriesArea_ = new QWidget;
    auto* seriesColumn = new QVBoxLayout(seriesArea_);
    seriesColumn->setContentsMargins(0, 0, 0, 0);
    auto* seriesCaption = new QLabel(text("系列(&I)"));
    seriesCaption->setBuddy(seriesTable_);
    seriesColumn->addWidget(seriesCaption);
    seriesColumn->addWidget(seriesTable_);
    seriesArea_->setVisible(false);
    tableColumn->addWidget(seriesArea_, 2);
    tableColumn->addLayout(buttons);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(chart_);
    right->addWidget(lower);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({kChartHeight, kTableHeight});

    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->addWidget(actionButton(left, open_));
    leftColumn->addWidget(import_);
    leftColumn->addWidget(settings_);
    leftColumn->addWidget(results);
    leftColumn->addStretch();
    // The import panel's details, opened, can take more than the height: the column then
    // scrolls, the chart and the table keep their place.
    auto* leftScroll = new QScrollArea;
    leftScroll->setWidget(left);
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The horizontal scroll bar is off, so the column must never be narrower than its content. The
    // vertical bar's width is added because it would otherwise cover the right edge once it
    // appears.
    leftScroll->setMinimumWidth(left->sizeHint().width() + leftScroll->verticalScrollBar()->sizeHint().width());

    auto* main = new QSplitter(Qt::Horizontal);
    main->addWidget(leftScroll);
    main->addWidget(right);
    main->setStretchFactor(1, 1);
    setCentralWidget(main);
    statusBar()->showMessage(text("ファイルを開いてください (Ctrl+O、またはウィンドウへドロップ)"));
    resize(kDefaultWidth, kDefaultHeight);

    // The button and a change of any import choice do the same: read the opened files again with
    // the panel's choices.
    connect(import_, &ImportPanel::takeRequested, this, [this] { takeData(); });
    connect(import_, &ImportPanel::choicesChanged, this, [this] { takeData(); });
    connect(counts_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { fitPeakCount(item->data(Qt::UserRole).toInt()); });
    // Row and component share their index, so a row's check mark hides or shows its curve without
    // a new fit. The axis box below likewise goes straight to the chart.
    connect(table_, &PeakTable::peakShownChanged, this,
            [this](int row, bool shown) { chart_->setPeakShown(row, shown); });
    connect(settings_->logarithmicBox(), &QCheckBox::toggled, chart_,
            &fitchart::FitChart::setLogarithmic);
    connect(job_, &FitJob::finished, this, &FitWindow::jobFinished);
    ticker_.setInterval(kTickMilliseconds);
    // Runs only between setBusy(true) and setBusy(false). An elapsed 1234 ms shows as "1.2 秒",
    // with the user's decimal mark in place of the point.
    connect(&ticker_, &QTimer::timeout, this, [this] {
        elapsed_->setText(text("%1 秒").arg(QString::number(clock_.elapsed() / 1000.0, 'f', 1)
                                                 .replace('.', QString::fromStdString(decimal_))));
        // Reads the job's latest step, so steps that come between two ticks are not shown. A peak
        // search keeps the text setBusy() gave it. The message is set only when it differs, which
        // spares the status bar needless updates.
        if (const auto step = job_->progress(); step && task_ != Task::FindPeaks) {
            const QString now = progressText(*step, task_ == Task::Series);
            if (statusBar()->currentMessage() != now)
                statusBar()->showMessage(now);
        }
    });

    // Messages and file names are obtained through these two members rather than from the dialogs
    // directly, so another function can take a dialog's place. An empty list from chooseFile_
    // means that nothing was chosen, and the callers then do nothing.
    showMessage_ = [this](const QString& t) { QMessageBox::warning(this, windowTitle(), t); };
    chooseFile_ = [this](FileRequest r) { return defaultChooser(r); };
    updateActions();
}

FitWindow::~FitWindow() = default;

// Creates the menus and keeps the actions that buttons and updateActions() need later. Each export
// action is stored in exports_ with its request, by which updateActions() decides whether it is
// available.
void FitWindow::buildActions()
{
    QMenu* file = menuBar()->addMenu(text("ファイル(&F)"));
    open_ = file->addAction(text("開く(&O)..."), this, &FitWindow::chooseAndOpen);
    open_->setShortcut(QKeySequence::Open);
    open_->setToolTip(text("測定ファイルを開く (Ctrl+O)"));
    QMenu* exports = file->addMenu(text("エクスポート(&E)"));
    const std::pair<FileRequest, const char*> items[] = {
        {FileRequest::ReportCsv, "報告 CSV(&C)..."},
        {FileRequest::ReportJson, "報告 JSON(&J)..."},
        {FileRequest::SeriesReportText, "系列の報告 テキスト(&T)..."},
        {FileRequest::ComponentsCsv, "成分 CSV(&M)..."},
        {FileRequest::Chart, "図 PNG/SVG/PDF(&G)..."},
    };
    for (const auto& [request, caption] : items) {
        // A plain copy, because a C++17 lambda cannot capture a structured binding.
        const FileRequest r = request;
        exports_.emplace_back(r, exports->addAction(text(caption), this, [this, r] { chooseAndExport(r); }));
    }
    file->addSeparator();
    QAction* quit = file->addAction(text("終了(&X)"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* fitMenu = menuBar()->addMenu(text("当てはめ(&A)"));
    findPeaks_ = fitMenu->addAction(text("ピーク検出(&D)"), this, &FitWindow::findPeaks);
    findPeaks_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addPeak_ = fitMenu->addAction(text("ピーク追加(&N)"), this,
                                  [this] { table_->addPeak(settings_->model()); });
    addPeak_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    removePeak_ = fitMenu->addAction(text("ピーク削除(&R)"), this, [this] { table_->removeCurrentPeak(); });
    removePeak_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    fitMenu->addSeparator();
    fit_ = fitMenu->addAction(text("当てはめ(&F)"), this, &FitWindow::startFit);
    fit_->setShortcut(QKeySequence(Qt::Key_F5));
    fit_->setToolTip(text("当てはめを始める (F5)"));
    cancel_ = fitMenu->addAction(text("中止(&S)"), this, &FitWindow::cancelFit);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setToolTip(text("当てはめを中止する (Esc)"));
    // Adds the actions to the window itself as well as to the menus, so their shortcuts belong to
    // the window too.
    for (QAction* a : {open_, findPeaks_, addPeak_, removePeak_, fit_, cancel_})
        addAction(a);
}

// The status line is set first: a modal box may hold this call until it is closed, and the text
// remains readable afterwards.
void FitWindow::message(const QString& t)
{
    statusBar()->showMessage(t);
    showMessage_(t);
}

QStringList FitWindow::defaultChooser(FileRequest request)
{
    // The last folder a file was opened from is the one thing the window remembers.
    QSettings stored(QStringLiteral("tsccalc"), QStringLiteral("tscfit"));
    const QString folder = stored.value(QStringLiteral("lastFolder"), QDir::homePath()).toString();
    if (request == FileRequest::Open) {
        const QStringList names = QFileDialog::getOpenFileNames(
            this, text("測定ファイルを開く (複数選ぶと系列)"), folder,
            text("測定データ (*.csv *.txt *.dat *.tsv);;すべてのファイル (*)"));
        if (!names.isEmpty())
            stored.setValue(QStringLiteral("lastFolder"), QFileInfo(names.front()).absolutePath());
        return names;
    }
    // Suggests a name beside the opened file: "/data/run1.csv" gives "/data/run1-fit.csv" for a
    // curve's report and "/data/run1-series.csv" for a series. completeBaseName() drops only the
    // last suffix, so "run1.a.csv" keeps "run1.a". For a series the opened file is the first one
    // read.
    const QString base = openedFile_.isEmpty() ? folder + "/fit" : QFileInfo(openedFile_).absolutePath() + "/" +
                                                                        QFileInfo(openedFile_).completeBaseName();
    const QString kind = series_.empty() ? QStringLiteral("-fit") : QStringLiteral("-series");
    QString name;
    switch (request) {
    case FileRequest::ReportCsv:
        name = QFileDialog::getSaveFileName(this, text("報告を保存"), base + kind + ".csv", text("CSV (*.csv)"));
        break;
    case FileRequest::ReportJson:
        name = QFileDialog::getSaveFileName(this, text("報告を保存"), base + kind + ".json", text("JSON (*.json)"));
        break;
    case FileRequest::SeriesReportText:
        name = QFileDialog::getSaveFileName(this, text("報告を保存"), base + kind + ".txt",
                                            text("テキスト (*.txt)"));
        break;
    case FileRequest::ComponentsCsv:
        name = QFileDialog::getSaveFileName(this, text("成分を保存"), base + "-components.csv",
                                            text("CSV (*.csv)"));
        break;
    case FileRequest::Chart:
        name = QFileDialog::getSaveFileName(this, text("図を保存"), base + ".png",
                                            text("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
        break;
    case FileRequest::Open: break;
    }
    return name.isEmpty() ? QStringList() : QStringList{name};
}

void FitWindow::chooseAndOpen()
{
    const QStringList names = chooseFile_(FileRequest::Open);
    if (!names.isEmpty())
        openFiles(names);
}

// One name goes to openFile(). With more, each file is imported on its own and failures are
// collected into one message, so one bad file does not stop the others. The current data stay
// untouched until at least one file has been read.
bool FitWindow::openFiles(const QStringList& fileNames)
{
    if (fileNames.size() <= 1)
        return !fileNames.isEmpty() && openFile(fileNames.front());
    // Each file as the first readable one shows it: the choices detected there, which the
    // panel then offers for all.
    QStringList taken;
    QStringList failures;
    std::vector<fitio::MeasuredCurve> curves;
    std::vector<std::string> firstLines;
    for (const QString& name : fileNames) {
        const std::string path = QFile::encodeName(name).toStdString();
        try {
            // Read again until a file has been imported: if the first file fails, the next one's
            // lines replace its own. firstLines thus ends up belonging to taken.front(), the file
            // shown in the panel.
            if (taken.isEmpty())
                firstLines = fitio::previewLines(path, kPreviewLines);
            // Default choices are used here, not those now in the panel; the panel's apply when
            // takeData() reads the files again.
            curves.push_back(fitio::importCurve(path, fitio::ImportChoices{}));
            taken << name;
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    if (!failures.isEmpty())
        message(text("読み込めなかったファイル (%1 個) を除きました:\n").arg(failures.size()) + failures.join('\n'));
    // With a single file left there is no series, so it takes the ordinary path: of three names
    // with two failures, the third opens as a lone curve.
    if (taken.size() == 1)
        return openFile(taken.front());
    if (taken.isEmpty())
        return false;
    // A job still running belongs to the old data. Cancelling before the data change keeps its
    // result from arriving in the new tables.
    if (job_->running())
        cancelFit();
    openedFile_ = taken.front();
    import_->showFile(openedFile_, firstLines);
    takeSeries(taken, std::move(curves));
    import_->setCollapsed(true);
    fitButton_->setFocus();
    return true;
}

// Works in two stages. A file whose first lines cannot be read changes nothing but the message.
// Once they are read, the panel shows the file before the import, because the import uses the
// panel's choices and its failure is shown there for the user to correct them.
bool FitWindow::openFile(const QString& fileName)
{
    const std::string path = QFile::encodeName(fileName).toStdString();
    std::vector<std::string> lines;
    try {
        lines = fitio::previewLines(path, kPreviewLines);
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
        return false;
    }
    openedFile_ = fileName;
    import_->showFile(fileName, lines);
    updateActions();
    if (job_->running())
        cancelFit();
    try {
        fitio::MeasuredCurve curve = fitio::importCurve(path, import_->choices());
        takeCurve(std::move(curve));
    } catch (const fitio::ImportError& e) {
        import_->showError(QString::fromUtf8(e.what()));
        message(QString::fromUtf8(e.what()));
        return false;
    }
    // Read without doubt: the choices fold away, the fit is the next step.
    import_->setCollapsed(true);
    fitButton_->setFocus();
    return true;
}

// Reads the opened file or files again with the panel's present choices; with nothing opened it
// returns false. A running job is cancelled even if the reading then fails.
bool FitWindow::takeData()
{
    if (openedFile_.isEmpty())
        return false;
    if (job_->running())
        cancelFit();
    if (!series_.empty()) {
        // The curves gather in a local vector, so a series is replaced as a whole or not at all:
        // if the third of four files fails, the four old curves stay.
        std::vector<fitio::MeasuredCurve> curves;
        try {
            for (const QString& name : seriesFiles_)
                curves.push_back(fitio::importCurve(QFile::encodeName(name).toStdString(), import_->choices()));
        } catch (const fitio::ImportError& e) {
            import_->showError(QString::fromUtf8(e.what()));
            message(QString::fromUtf8(e.what()));
            return false;
        }
        takeSeries(seriesFiles_, std::move(curves));
        return true;
    }
    try {
        takeCurve(fitio::importCurve(QFile::encodeName(openedFile_).toStdString(), import_->choices()));
    } catch (const fitio::ImportError& e) {
        import_->showError(QString::fromUtf8(e.what()));
        message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Needs curve_ already set, since the table's unit comes from its layout; takeCurve() and
// takeSeries() therefore assign it first. The peak rows go too, including starts typed by hand.
void FitWindow::clearResults()
{
    result_.reset();
    seriesResult_.reset();
    countsTried_.clear();
    countsCriterion_.clear();
    countsFom_.clear();
    table_->setRows({});
    table_->setSignalUnit(curve_->layout.signalUnit);
    warnings_->clear();
    counts_->clear();
    statistics_->setText(text("当てはめ前"));
}

// Makes a single curve the window's data. openedFile_ must already name its file, because the
// title uses it.
void FitWindow::takeCurve(fitio::MeasuredCurve curve)
{
    import_->showLayout(curve.layout, curve.temperature.size());
    curve_ = std::move(curve);
    // showChart(), startFit() and the exports look at series_ first, so a series left here would
    // hide the new curve.
    series_.clear();
    seriesFiles_.clear();
    seriesArea_->setVisible(false);
    clearResults();
    setWindowTitle(QStringLiteral("tscfit — ") + QFileInfo(openedFile_).fileName());
    statusBar()->showMessage(text("%1 点を取り込みました。F5 で当てはめ (自動の初期値から)、"
                                  "Ctrl+D でピーク検出")
                                 .arg(curve_->temperature.size()));
    showChart();
    updateActions();
}

// Expects at least one curve, with one file name per curve in the same order. The first curve also
// becomes curve_, which supplies the unit and enables the actions that need data.
void FitWindow::takeSeries(const QStringList& fileNames, std::vector<fitio::MeasuredCurve> curves)
{
    import_->showLayout(curves.front().layout, curves.front().temperature.size());
    // The rates typed stay while the same files are read again.
    QStringList betas;
    // The typed rates are saved as text before setFiles() renews the rows, and put back by row
    // number, which is valid only because the list of files is the same. A different list starts
    // with fresh rates.
    if (fileNames == seriesFiles_)
        for (int row = 0; row < seriesTable_->rowCount(); ++row)
            betas << seriesTable_->item(row, kBetaColumn)->text();
    // Copied before the vector is moved in the next line; after the move there would be no first
    // curve to read.
    curve_ = curves.front();
    series_ = std::move(curves);
    // When takeData() reads a series again, fileNames refers to seriesFiles_ itself. The
    // self-assignment keeps it whole, but clearing seriesFiles_ earlier in this function would
    // empty both.
    seriesFiles_ = fileNames;
    clearResults();
    seriesTable_->setFiles(shownNames(fileNames));
    for (int row = 0; row < betas.size(); ++row)
        seriesTable_->setBeta(row, betas[row]);
    seriesArea_->setVisible(true);
    setWindowTitle(text("tscfit — 系列 (%1 ファイル)").arg(fileNames.size()));
    statusBar()->showMessage(text("%1 ファイルを系列として取り込みました。各ファイルの昇温速度を系列の表に"
                                  "入力し (空欄は設定の値)、F5 で一括当てはめ")
                                 .arg(fileNames.size()));
    showChart();
    updateActions();
}

// Fills the input from curve_, the settings and, for a fit, the peak table. task_ must be set
// before the call. On false the user has already been told of any exception, and the input may be
// half filled.
bool FitWindow::buildInput(fit::FitInput& input)
{
    if (!curve_)
        return false;
    try {
        input.T = curve_->temperature;
        input.I = curve_->signal;
        settings_->apply(input);
        // A peak search ignores the table's rows. For a fit, three rows give three starts and a
        // peakCount of 3; an empty table sets neither.
        if (task_ == Task::Fit) {
            input.peaks = table_->setups();
            if (!input.peaks.empty())
                input.peakCount = static_cast<int>(input.peaks.size());
        }
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void FitWindow::findPeaks()
{
    if (job_->running())
        return;
    task_ = Task::FindPeaks;
    fit::FitInput input;
    if (!buildInput(input))
        return;
    job_->startFindingPeaks(std::move(input));
    // Comes after the job's start, because updateActions() asks job_->running(). The other order
    // would leave the fit enabled and the cancel action disabled.
    setBusy(true);
}

// Each way to start work returns while a job runs, so a key or a list item cannot replace the
// current run.
void FitWindow::startFit()
{
    if (job_->running())
        return;
    if (!series_.empty()) {
        runSeries(std::nullopt);
        return;
    }
    task_ = Task::Fit;
    fit::FitInput input;
    if (!buildInput(input))
        return;
    runFit(std::move(input));
}

// Fits again with a count picked from the list of those tried. The starts from the table are
// removed, since their number need not match: with 4 rows and a count of 3, the input carries
// peakCount 3 and no starts.
void FitWindow::fitPeakCount(int count)
{
    if (job_->running() || count < 1)
        return;
    if (!series_.empty()) {
        runSeries(count);
        return;
    }
    task_ = Task::Fit;
    fit::FitInput input;
    if (!buildInput(input))
        return;
    input.peaks.clear();
    input.peakCount = count;
    runFit(std::move(input));
}

void FitWindow::runFit(fit::FitInput input)
{
    // Copied because the job takes the input by move. It becomes fittedInput_ only when a result
    // arrives, so after a cancelled or failed run an export still pairs the old result with the
    // input that gave it.
    pendingInput_ = input;
    job_->start(std::move(input));
    setBusy(true);
}

// Makes one FitInput per file, all with the same settings and starts; only readings and heating
// rate differ. Any exception ends the whole build with a message, and the partly filled input must
// then be dropped.
bool FitWindow::buildSeriesInput(fit::SeriesInput& input, std::optional<int> count)
{
    try {
        const std::vector<std::optional<double>> betas = seriesTable_->betas();
        // The table's rows start every file's own fit; a count asked for sets them aside.
        const std::vector<fit::PeakSetup> setups = count ? std::vector<fit::PeakSetup>() : table_->setups();
        for (std::size_t k = 0; k < series_.size(); ++k) {
            fit::FitInput curve;
            curve.T = series_[k].temperature;
            curve.I = series_[k].signal;
            settings_->apply(curve);
            // A rate in the series table goes before the one in the settings. With 2 in the
            // settings and rows of blank and 4, the files get 2 and 4. A file with neither rate
            // stops the series, named in the message.
            if (betas[k])
                curve.betaKPerMin = betas[k];
            if (!curve.betaKPerMin)
                throw SeriesTableError(text("%1 の昇温速度がありません: 系列の表か設定に入力してください")
                                           .arg(QFileInfo(seriesFiles_[static_cast<int>(k)]).fileName())
                                           .toStdString());
            curve.peaks = setups;
            input.curves.push_back(std::move(curve));
        }
        // A count asked for wins over the number of rows. With no count and no rows, peakCount
        // stays unset for the series and for its curves.
        if (count)
            input.peakCount = count;
        else if (!setups.empty())
            input.peakCount = static_cast<int>(setups.size());
        // Done after the loop above, since the series' count is settled only then; each curve's
        // own fit gets the same one.
        for (fit::FitInput& curve : input.curves)
            curve.peakCount = input.peakCount;
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void FitWindow::runSeries(std::optional<int> count)
{
    task_ = Task::Series;
    fit::SeriesInput input;
    if (!buildSeriesInput(input, count))
        return;
    // As in runFit(), the inputs are copied before the move and become fittedSeries_ only on
    // success.
    pendingSeries_ = input.curves;
    job_->startSeries(std::move(input));
    setBusy(true);
}

// FitJob sends no finished() for a cancelled run, so the window leaves the busy state here.
// Earlier results stay on show, and fitFinished() is not emitted.
void FitWindow::cancelFit()
{
    if (!job_->running())
        return;
    job_->cancel();
    setBusy(false);
    statusBar()->showMessage(text("中止しました"));
}

bool FitWindow::fitting() const { return job_->running(); }

// Switches the clock, the progress display and the actions together. Call it after the job's state
// has changed and task_ is set: the first decides what is enabled, the second the text shown.
void FitWindow::setBusy(bool busy)
{
    if (busy) {
        clock_.start();
        ticker_.start();
        elapsed_->setText(text("0 秒"));
        statusBar()->showMessage(task_ == Task::Fit      ? text("当てはめ中…")
                                 : task_ == Task::Series ? text("一括当てはめ中…")
                                                         : text("ピーク検出中…"));
    } else {
        ticker_.stop();
        elapsed_->clear();
    }
    progress_->setVisible(busy);
    updateActions();
    if (busy)
        cancelButton_->setFocus();
    else if (cancelButton_->hasFocus())
        fitButton_->setFocus();
}

// Sorts out which kind of run has ended. FitJob clears its starts, results and error when a run
// begins, so what is set belongs to this run, and none of the three being set means failure. Every
// path emits fitFinished(), after the window has been updated.
void FitWindow::jobFinished()
{
    setBusy(false);
    if (job_->starts()) {
        // The starts found replace the table's rows, and the next fit reads them from there.
        table_->setRows(*job_->starts());
        statusBar()->showMessage(text("%1 個のピークを検出しました").arg(job_->starts()->size()));
        emit fitFinished();
        return;
    }
    if (job_->seriesResult()) {
        showSeriesResult();
        emit fitFinished();
        return;
    }
    // A failure leaves result_ and the fitted input alone, so an earlier fit remains on show and
    // can still be exported.
    if (!job_->result()) {
        message(task_ == Task::Series ? seriesMessage(job_->error().toStdString(), shownNames(seriesFiles_))
                                      : job_->error());
        emit fitFinished();
        return;
    }
    const fit::FitResult& r = *job_->result();
    result_ = r;
    fittedInput_ = pendingInput_;
    fittedSignalUnit_ = curve_ ? curve_->layout.signalUnit : std::string();
    // The list is replaced only by a fit that chose its own count. Fitting again with a count from
    // the list can then keep the list, and only the mark of the count on show moves.
    if (r.peakCountChosen && !r.criterionCounts.empty()) {
        countsTried_ = r.criterionCounts;
        countsCriterion_ = r.criterionValues;
        countsFom_ = r.criterionFoms;
        countsCriterionKind_ = r.criterion;
    }
    // The table is filled before the chart is drawn, because showChart() asks it which peaks are
    // shown.
    table_->showResult(r);
    showChart();
    showStatistics();
    showCountsTried();
    // setBusy(false) stops the ticker but not clock_, so this time also includes filling the table
    // and drawing the chart.
    lastFitSeconds_ = clock_.nsecsElapsed() / 1e9;
    statusBar()->showMessage(text("当てはめが終わりました (%1 秒)")
                                 .arg(QString::number(lastFitSeconds_, 'f', 2)
                                          .replace('.', QString::fromStdString(decimal_))));
    updateActions();
    emit fitFinished();
}

void FitWindow::showSeriesResult()
{
    seriesResult_ = *job_->seriesResult();
    fittedSeries_ = pendingSeries_;
    const fit::SeriesResult& r = *seriesResult_;
    // Every curve was given the same starts by buildSeriesInput(), so the first one's stand for
    // all. They come from the input used, not from what the table holds now.
    table_->showSeriesResult(r, fittedSeries_.front().peaks);
    seriesTable_->showResult(r, curve_ ? curve_->layout.signalUnit : std::string());
    showChart();
    showStatistics();
    // A series' result brings no list of counts to this window.
    counts_->clear();
    lastFitSeconds_ = clock_.nsecsElapsed() / 1e9;
    statusBar()->showMessage(text("一括当てはめが終わりました (%1 ファイル、%2 秒)")
                                 .arg(series_.size())
                                 .arg(QString::number(lastFitSeconds_, 'f', 2)
                                          .replace('.', QString::fromStdString(decimal_))));
    updateActions();
}

// A series' result goes first, then a single one, then the text for no fit. The warnings are
// cleared on each path, so none outlives the result it came from.
void FitWindow::showStatistics()
{
    if (seriesResult_) {
        warnings_->clear();
        const fit::SeriesResult& r = *seriesResult_;
        statistics_->setText(text("一括 FOM %1 %\n換算 χ² %2\n反復 %3 回%4")
                                 .arg(numberText(r.fom, decimal_), numberText(r.reducedChiSquare, decimal_))
                                 .arg(r.iterations)
                                 .arg(r.converged ? QString() : text("\n収束していません")));
        std::vector<std::string> names;
        for (const QString& name : shownNames(seriesFiles_))
            names.push_back(name.toStdString());
        // A curve index of 0 or more is a warning about that file; a negative one concerns the
        // series as a whole.
        for (const fit::SeriesWarning& w : r.warnings)
            warnings_->addItem((w.curve >= 0 ? text("共通の値に合わないファイル: ") : text("系列: ")) +
                               QString::fromStdString(fitio::seriesWarningText(w, names)));
        return;
    }
    warnings_->clear();
    if (!result_) {
        statistics_->setText(text("当てはめ前"));
        return;
    }
    statistics_->setText(text("FOM %1 %\nR² %2\n反復 %3 回%4")
                             .arg(numberText(result_->fom, decimal_), numberText(result_->rSquared, decimal_))
                             .arg(result_->iterations)
                             .arg(result_->converged ? QString() : text("\n収束していません")));
    for (const fit::FitWarning& w : result_->warnings)
        warnings_->addItem(warningCaption(w.kind) + text(": ") + QString::fromStdString(w.text));
}

void FitWindow::showCountsTried()
{
    counts_->clear();
    const int shown = result_ ? static_cast<int>(result_->peaks.size()) : 0;
    for (std::size_t i = 0; i < countsTried_.size(); ++i) {
        const int count = countsTried_[i];
        // The criterion and FOM lists may be shorter than the counts, so each index is checked. A
        // criterion that is not finite shows as ∞, while a FOM that is not finite is left out of
        // the line.
        const double value = i < countsCriterion_.size() ? countsCriterion_[i] : fit::kNotAvailable;
        const QString criterion = std::isfinite(value) ? numberText(value, decimal_) : text("∞ (見えないピーク)");
        const double fom = i < countsFom_.size() ? countsFom_[i] : fit::kNotAvailable;
        // Three digits of the FOM: enough to compare the counts, short enough for the column.
        const QString fomText =
            std::isfinite(fom)
                ? text("  FOM %1 %").arg(QString::number(fom, 'g', 3).replace('.', QString::fromStdString(decimal_)))
                : QString();
        auto* item = new QListWidgetItem(text("%1 個  %2 %3%4")
                                             .arg(count)
                                             .arg(QString::fromStdString(fit::criterionName(countsCriterionKind_)),
                                                  criterion, fomText));
        // The count travels with the item as data, so activating it calls fitPeakCount() without
        // reading the number back from the caption.
        item->setData(Qt::UserRole, count);
        if (count == shown) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setToolTip(text("表示中の当てはめ"));
        }
        if (count < 1) {
            // The background alone: tried, but no fit of peaks to choose.
            item->setFlags(Qt::NoItemFlags);
            item->setToolTip(text("ピークなし (バックグラウンドだけ) は比べるためだけに試します"));
        }
        counts_->addItem(item);
        if (count == shown)
            counts_->setCurrentItem(item);
    }
}

void FitWindow::showChart()
{
    fitchart::FitChartData data;
    if (!series_.empty()) {
        const QStringList names = shownNames(seriesFiles_);
        for (std::size_t k = 0; k < series_.size(); ++k) {
            fitchart::OverlayCurve c{names[static_cast<int>(k)].toStdString(), series_[k].temperature,
                                     series_[k].signal, {}};
            // A fitted curve is drawn only if it has one value per reading, since the two are
            // paired by index. Otherwise that file shows its measurement alone.
            if (seriesResult_ && k < seriesResult_->curves.size() &&
                seriesResult_->curves[k].fitted.size() == c.T.size())
                c.fitted = seriesResult_->curves[k].fitted;
            data.overlay.push_back(std::move(c));
        }
        data.signalUnit = series_.front().layout.signalUnit;
        data.signalName = series_.front().layout.signalName;
    } else if (curve_) {
        data.T = curve_->temperature;
        data.I = curve_->signal;
        data.signalUnit = curve_->layout.signalUnit;
        data.signalName = curve_->layout.signalName;
    }
    // The same length test guards the single fit: with 200 readings, a fit of any other length is
    // left out with its components and background.
    if (result_ && result_->fitted.size() == data.T.size()) {
        data.fitted = result_->fitted;
        data.components = result_->components;
        if (result_->background.kind != fit::BackgroundKind::None)
            data.background = result_->backgroundCurve;
        for (std::size_t p = 0; p < data.components.size(); ++p) {
            data.peakNames.push_back(text("ピーク %1").arg(p + 1).toStdString());
            // A component beyond the table's rows has no check mark to ask about and counts as
            // shown.
            data.peakShown.push_back(static_cast<int>(p) >= table_->rowCount() ||
                                     table_->peakShown(static_cast<int>(p)));
        }
    }
    // Passed along with the data, so that new data keep the axis chosen. Later clicks on the box
    // reach the chart directly.
    data.logarithmic = settings_->logarithmicBox()->isChecked();
    chart_->setData(data);
}

// Derives every action's state from the job, the data and the results, holding no state of its
// own. Call it after changing any of these; the buttons follow their actions.
void FitWindow::updateActions()
{
    const bool busy = job_->running();
    const bool data = curve_.has_value();
    fit_->setEnabled(data && !busy);
    findPeaks_->setEnabled(data && !busy);
    cancel_->setEnabled(busy);
    addPeak_->setEnabled(!busy);
    removePeak_->setEnabled(!busy);
    // The table is locked during a run because the result will be written into its rows. The list
    // of counts is locked too, as its items start a fit.
    table_->setEnabled(!busy);
    counts_->setEnabled(!busy);
    const bool series = !series_.empty();
    for (const auto& [request, action] : exports_) {
        switch (request) {
        case FileRequest::ReportCsv:
        case FileRequest::ComponentsCsv:
            // One curve's tables: a series has its own report.
            action->setEnabled(!series && result_.has_value());
            break;
        // JSON serves both kinds of result, so it looks at the one that matches the data on show.
        case FileRequest::ReportJson: action->setEnabled(series ? seriesResult_.has_value() : result_.has_value()); break;
        case FileRequest::SeriesReportText: action->setEnabled(series && seriesResult_.has_value()); break;
        case FileRequest::Chart: action->setEnabled(data); break;
        case FileRequest::Open: break;
        }
    }
}

// A save dialog gives one name at most, so only the first is used; an empty list or name ends the
// export.
void FitWindow::chooseAndExport(FileRequest request)
{
    const QStringList names = chooseFile_(request);
    if (!names.isEmpty() && !names.front().isEmpty())
        exportFile(request, names.front());
}

// Needs a series and its result. The report points into fittedSeries_ and seriesResult_ instead of
// copying them, so it must be used before either changes; exportFile() does so at once.
fitio::SeriesReport FitWindow::seriesReport() const
{
    fitio::SeriesReport report;
    for (const fitio::MeasuredCurve& c : series_)
        report.names.push_back(c.name);
    report.inputs = &fittedSeries_;
    report.result = &*seriesResult_;
    report.signalUnit = series_.front().layout.signalUnit;
    return report;
}

void FitWindow::exportFile(FileRequest request, const QString& fileName)
{
    // The text of a report is complete in memory before anything is written, so an exception while
    // building it leaves an existing file as it was. The chart writes its own file and returns
    // early.
    try {
        std::string bytes;
        switch (request) {
        case FileRequest::Chart:
            fitchart::saveFitChart(*chart_, fileName);
            statusBar()->showMessage(text("保存しました: ") + fileName);
            return;
        case FileRequest::ReportJson:
        case FileRequest::SeriesReportText:
            // For a series both kinds end inside this block. For a single curve the text report
            // has no meaning and returns, while JSON falls through to the CSV case, which tells
            // the two apart by the request.
            if (!series_.empty()) {
                if (!seriesResult_)
                    return;
                const fitio::SeriesReport report = seriesReport();
                bytes = request == FileRequest::SeriesReportText ? fitio::seriesTable(report, decimal_)
                                                                 : fitio::seriesJson(report);
                saveResultBytes(fileNameBytes(fileName), QByteArray::fromStdString(bytes));
                statusBar()->showMessage(text("保存しました: ") + fileName);
                return;
            }
            if (request == FileRequest::SeriesReportText)
                return;
            [[fallthrough]];
        case FileRequest::ReportCsv:
            if (result_ && curve_) {
                const fitio::FitReport report{curve_->name,
                                              &fittedInput_, &*result_, nullptr, nullptr,
                                              fittedSignalUnit_, curve_->falls};
                bytes = request == FileRequest::ReportCsv ? fitio::fitCsv(report)
                                                          : fitio::fitJson(report) + "\n";
            }
            break;
        case FileRequest::ComponentsCsv:
            if (result_)
                bytes = fitio::componentsCsv(fittedInput_, *result_);
            break;
        case FileRequest::Open: return;
        }
        // Without a result there is nothing to write; returning here keeps an empty file from
        // being created.
        if (!result_)
            return;
        saveResultBytes(fileNameBytes(fileName), QByteArray::fromStdString(bytes));
        statusBar()->showMessage(text("保存しました: ") + fileName);
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
    }
}

void FitWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // One address that is not a local file refuses the whole drag. The test for an empty list is
    // needed because all_of is true for one.
    if (!urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
        event->acceptProposedAction();
}

void FitWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
        return;
    event->acceptProposedAction();
    // The names are taken out now and captured by value, as the event is gone when the timer runs.
    // Several files dropped together open as a series.
    QStringList names;
    for (const QUrl& url : urls)
        names << url.toLocalFile();
    // Opened once the drop has returned: a message box inside the drop would hold the
    // dragging program.
    QTimer::singleShot(0, this, [this, names] { openFiles(names); });
}

} // namespace tsc::fitapp
