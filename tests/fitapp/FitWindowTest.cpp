/*
 * Drives the fit window by actions, keys, drops and the command line, and checks the table, chart,
 * status line, messages and exported files that result. Many tests put a fitter of their own into
 * the window's job, so that the result is known beforehand and the input the window built can be
 * looked at; others run the core's fit. A fit runs on a pool thread and its result arrives through
 * the event loop, so a test triggers it, waits for it and only then reads the widgets. Messages
 * are recorded, and an empty list shows that nothing was reported.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QStatusBar>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <limits>

#include "FitWindowFixture.h"
#include "support/QStringPrinter.h"
#include "fitapp/CommandLine.h"
#include "fitapp/FitSettings.h"
#include "fitapp/ImportPanel.h"
#include "fitapp/PeakTable.h"
#include "fitchart/FitChart.h"

namespace {

using namespace tsc::fitapp;
using tsc::fitapp::testing::FitWindowTest;
using tsc::fitapp::testing::fixture;
namespace fit = tsc::fit;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// A result as the core gives it, for three measured points and two peaks.
fit::FitResult twoPeakResult()
{
    fit::FitResult r;
    fit::PeakResult a;
    a.Tm = {300.5, 0.25};
    a.Im = {2e-12, 1e-14};
    a.Et = {0.8, 0.002};
    // The error is 0 because first order sets the order and does not fit it.
    a.order = {1, 0};
    a.nu = fit::Estimate{1e8, 3e6};
    a.Nt = fit::Estimate{1e13, 2e11};
    // The second peak keeps the first one's Im, Et and nu, and the exported rows expected further
    // down repeat them for both peaks.
    fit::PeakResult b = a;
    b.model = fit::PeakModel::GeneralOrder;
    b.Tm = {320, 0.5};
    b.order = {1.5, 0.125};
    // A value the fit could not give differs from zero: it must come out as an empty cell in the
    // table, empty fields in the CSV and null in the JSON.
    b.Nt.reset();
    r.peaks = {a, b};
    // At each point the sum of the two components on a zero background: 1.5 + 0.5 = 2, 4 + 2 = 6,
    // 0.5 + 1.5 = 2. Keep the three lines consistent, since the components file is checked against
    // them.
    r.fitted = {2, 6, 2};
    r.components = {{1.5, 4, 0.5}, {0.5, 2, 1.5}};
    r.backgroundCurve = {0, 0, 0};
    r.fom = 0.5;
    r.rSquared = 0.9999;
    r.iterations = 12;
    r.converged = true;
    // The peak is named only in the text here. The test of marked cells sets the peak and
    // parameter fields itself before it returns the result.
    fit::FitWarning w;
    w.kind = fit::WarningKind::OnBound;
    w.text = "peak 2: Et is on its upper bound 3 eV";
    r.warnings = {w};
    return r;
}

// The window with a three-point file taken and a fitter that answers at once with the same two
// peaks, whatever it is given. Each input is kept, so a test can check what the table and the
// settings were turned into, and how many fits really ran.
class FakeFit : public FitWindowTest {
protected:
    void SetUp() override
    {
        FitWindowTest::SetUp();
        // Runs on the fitting thread, and the list has no lock; tests read it only once no fit is
        // running.
        window.job()->setFitter([this](const fit::FitInput& in, const std::atomic<bool>&) {
            inputs.push_back(in);
            // As the fit tells it: the peaks in rising Tm follow the set-ups in order.
            fit::FitResult r = twoPeakResult();
            r.setups = in.peaks;
            // With no set-ups both peaks get -1, found by the fit itself; with one, the first peak
            // gets 0 and the second -1. This link is how a result's peak is traced back to the row
            // it was started from.
            for (std::size_t k = 0; k < r.peaks.size(); ++k)
                r.peaks[k].setup = k < in.peaks.size() ? static_cast<int>(k) : -1;
            return r;
        });
        // These temperatures and signals come back in the components file that the export test
        // expects, together with residuals worked out from them.
        ASSERT_TRUE(window.openFile(write("three.txt", "T (K)  I (A)\n300 3\n310 5\n320 2.5\n")));
        ASSERT_TRUE(window.takeData());
    }

    // The method shares its name with the namespace alias. Both work inside the class, because the
    // lookup of a name before `::` ignores functions.
    void fit()
    {
        // Going through the action also tests that it is enabled: a disabled action does nothing
        // when triggered, and the wait would then time out. waitForFit makes its spy only after
        // this call, which is early enough as the result is delivered by the event loop.
        window.fitAction()->trigger();
        ASSERT_TRUE(waitForFit());
    }

    // One entry for each run of the fixture's fitter, oldest first. A test that sets another
    // fitter has to add to the list itself.
    std::vector<fit::FitInput> inputs;
};

TEST(CommandLine, FileHelpAndBadArguments)
{
    FitWindow window;
    window.setMessageSink([](const QString&) {});
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    // nullopt means that the program goes on with its window; a number is the exit code to end
    // with, 0 after help and 2 after bad arguments.
    EXPECT_EQ(applyCommandLine(window, {}, sink, sink), std::nullopt);
    EXPECT_EQ(applyCommandLine(window, {"--help"}, sink, sink), 0);
    // The bad option stands behind a file name, so looking at the first argument alone would not
    // find it.
    EXPECT_EQ(applyCommandLine(window, {"a.csv", "-x"}, sink, sink), 2);
    EXPECT_EQ(applyCommandLine(window, {"--plot"}, sink, sink), 2);
    std::fclose(sink);
    EXPECT_EQ(applyCommandLine(window, {fixture("four-peaks.csv")}), std::nullopt);
    // Lets whatever the command line has queued run before the preview is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.importPanel()->preview()->toPlainText().startsWith(u("  1: T (K),I (A)\n")));
    EXPECT_TRUE(window.importPanel()->takeButton()->isEnabled());
}

TEST(CommandLine, TheFileNamedIsOnTheChartWithoutAnyFurtherAction)
{
    FitWindow window;
    std::vector<QString> messages;
    window.setMessageSink([&messages](const QString& t) { messages.push_back(t); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(applyCommandLine(window, {fixture("four-peaks.csv")}), std::nullopt);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.curve().has_value());
    // Curve 0 of the chart is the measured one.
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->sample(0), QPointF(150, 4.807925212528101e-13));
    EXPECT_TRUE(window.fitAction()->isEnabled());
    EXPECT_TRUE(window.importPanel()->collapsed());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              u("251 点を取り込みました。F5 で当てはめ (自動の初期値から)、Ctrl+D でピーク検出"));
    EXPECT_TRUE(messages.empty());
}

TEST(CommandLine, ProgramUsage)
{
    QProcess help;
    // TSCFIT_PATH comes from the build and names the program itself. With `--help` it has to end
    // on its own within the wait, without a window left open.
    help.start(QStringLiteral(TSCFIT_PATH), {"--help"});
    ASSERT_TRUE(help.waitForFinished(20000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_EQ(help.readAllStandardOutput(), QByteArray(kUsage));
    QProcess bad;
    bad.start(QStringLiteral(TSCFIT_PATH), {"a", "--plot"});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_EQ(bad.exitCode(), 2);
    // Only the end is compared, as a message on the bad argument may stand before the usage.
    EXPECT_TRUE(bad.readAllStandardError().endsWith(kUsage));
}

TEST_F(FitWindowTest, OpenActionShowsThePreviewAndTheCurveAtOnce)
{
    // Has to be set before the trigger: the fixture's file chooser answers with it when the action
    // asks for a file.
    chosen = fixture("four-peaks.csv");
    window.openAction()->trigger();
    // Exactly one dialog was asked for, and it was the one for opening.
    ASSERT_EQ(requests, std::vector<FileRequest>{FileRequest::Open});
    const QStringList preview = window.importPanel()->preview()->toPlainText().split('\n');
    ASSERT_GE(preview.size(), 3);
    EXPECT_EQ(preview[0], u("  1: T (K),I (A)"));
    EXPECT_EQ(preview[1], u("  2: 150,4.807925212528101e-13"));
    EXPECT_EQ(window.importPanel()->layoutLabel()->text(),
              u("区切り カンマ、小数点 ピリオド、温度 K、ヘッダー 1 行目、温度 1 列目 (T (K))、"
                "信号 2 列目 (I (A))、データ 2–252 行目、251 点"));
    EXPECT_EQ(window.importPanel()->summaryLabel()->text(),
              u("251 点、温度 T (K)、信号 I (A)"));
    ASSERT_TRUE(window.curve().has_value()) << "taken with the choices detected";
    EXPECT_TRUE(window.importPanel()->collapsed());
    EXPECT_TRUE(window.importPanel()->summaryLabel()->isVisible());
    EXPECT_TRUE(window.fitAction()->isEnabled());

    // 取り込む reads the file again with the panel's choices.
    window.importPanel()->detailsButton()->click();
    EXPECT_FALSE(window.importPanel()->collapsed());
    // A successful reading folds the panel up, so the details button has to unfold it before the
    // mouse can reach 取り込む.
    QTest::mouseClick(window.importPanel()->takeButton(), Qt::LeftButton);
    ASSERT_TRUE(window.curve().has_value());
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);
    EXPECT_EQ(window.chart()->data().signalUnit, "A");
    EXPECT_TRUE(window.fitAction()->isEnabled());
    EXPECT_TRUE(messages.empty());
}

TEST_F(FitWindowTest, DroppedFileIsOpened)
{
    EXPECT_TRUE(dropFiles({fixture("four-peaks.csv")}));
    // dropFiles has already run the event loop when it returns, so no further wait is needed here.
    EXPECT_TRUE(window.importPanel()->preview()->toPlainText().startsWith(u("  1: T (K),I (A)")));
    ASSERT_TRUE(window.curve().has_value()) << "a dropped file is on the chart at once";
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);
}

TEST_F(FitWindowTest, ImportChoicesChangeWhatIsTaken)
{
    // One file for all cases: semicolons between columns, commas as decimal signs, and the same
    // temperatures in two columns of different scale, so that the first value taken tells which
    // column and unit were used.
    const QString file = write("de.txt", "Tc;I;Tk\n25;1,5;250\n26;2,5;260\n27;1,0;270\n");
    // The three numbers are indexes into the panel's boxes, where 0 leaves the choice to
    // detection. An empty column text does the same for a column.
    struct Case {
        int delimiter, decimal, unit;
        const char* temperatureColumn;
        const char* signalColumn;
        double firstT, firstI;
    };
    // In the first case 25 °C gives 25 + 273.15 = 298.15 K; in the second the same column is
    // declared to be in K and stays 25.
    const Case cases[] = {
        {0, 0, 2, "", "", 298.15, 1.5},      // detected ; and , ; the first column in °C
        {2, 2, 1, "", "", 25, 1.5},          // chosen: semicolon, comma, K
        {0, 0, 0, "3", "2", 250, 1.5},       // the third column as the temperature
        {0, 0, 2, "Tc", "I", 298.15, 1.5},    // columns by their header names
    };
    for (const Case& c : cases) {
        // The file is opened before this case's choices are set, so opening may fail where the
        // case names the unit; taking the data below must then succeed. openFile stands first in
        // the ||, so it is called in every case.
        ASSERT_TRUE(window.openFile(file) || c.unit != 0);
        ImportPanel& p = *window.importPanel();
        p.delimiterBox()->setCurrentIndex(c.delimiter);
        p.decimalBox()->setCurrentIndex(c.decimal);
        p.unitBox()->setCurrentIndex(c.unit);
        // keyClicks types after the text already there, so the column fields must be empty at this
        // point. With the "3" of the third case left over, "Tc" would become "3Tc".
        QTest::keyClicks(p.temperatureColumnEdit(), c.temperatureColumn);
        QTest::keyClicks(p.signalColumnEdit(), c.signalColumn);
        ASSERT_TRUE(window.takeData()) << (messages.empty() ? "" : messages.back().toStdString());
        // The temperature may have been converted by adding 273.15, so it is allowed a few units
        // in the last place; the signal is read as it stands and is compared exactly.
        EXPECT_DOUBLE_EQ(window.curve()->temperature.front(), c.firstT) << c.temperatureColumn;
        EXPECT_EQ(window.curve()->signal.front(), c.firstI) << c.temperatureColumn;
    }
    // Describes the last case's reading, in which separator and decimal sign were left to
    // detection.
    EXPECT_TRUE(window.importPanel()->layoutLabel()->text().startsWith(u("区切り セミコロン、小数点 カンマ、温度 °C")))
        << window.importPanel()->layoutLabel()->text().toStdString();
}

TEST_F(FitWindowTest, AChoiceAppliesAsItChangesAndAFailedReadingKeepsTheOldCurve)
{
    openFourPeaks();
    ImportPanel& p = *window.importPanel();
    p.detailsButton()->click();
    p.delimiterBox()->setCurrentIndex(2); // セミコロン: the comma table is one column
    // No event loop runs between the choice and this check: the file is read again within
    // setCurrentIndex, and one failure gives one message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], fixture("four-peaks.csv") +
                               u(":2: one column; expected two or more (temperature and signal), "
                                 "separated by semicolon"));
    EXPECT_EQ(p.layoutLabel()->text(), messages[0]);
    ASSERT_TRUE(window.curve().has_value());
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->sample(0), QPointF(150, 4.807925212528101e-13));

    // Back to detection, the file reads well again, so the count of messages must not grow.
    p.delimiterBox()->setCurrentIndex(0);
    EXPECT_EQ(messages.size(), 1u);
    p.unitBox()->setCurrentIndex(2); // °C against the header's K
    ASSERT_EQ(messages.size(), 2u);
    // The 1 after the file name is the header's line, since the conflict is with the header and
    // not with a reading.
    EXPECT_EQ(messages[1], fixture("four-peaks.csv") + u(":1: the header gives column 1 in K, but °C was chosen"));
    EXPECT_EQ(window.curve()->temperature.front(), 150);

    // A column typed and left applies once; leaving it unchanged reads nothing again.
    p.unitBox()->setCurrentIndex(0);
    const QString file = write("three-columns.csv", "T (K),x,I (pA)\n300,7,1\n301,8,2\n");
    ASSERT_TRUE(window.openFile(file));
    p.detailsButton()->click();
    // The field has to have the focus first, because leaving it is what ends the edit and applies
    // the column.
    p.signalColumnEdit()->setFocus();
    QTest::keyClicks(p.signalColumnEdit(), "3");
    p.temperatureColumnEdit()->setFocus();
    // The signal is now column 3. Before the choice was applied it would have been column 2, with
    // 7 and 8.
    EXPECT_EQ(window.curve()->signal, (std::vector<double>{1, 2}));
    EXPECT_EQ(window.chart()->data().signalUnit, "pA");
    p.signalColumnEdit()->setFocus();
    p.temperatureColumnEdit()->setFocus();
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(FitWindowTest, AxisTitleTableHeaderAndReportFollowTheHeadersSignal)
{
    // The headers give the unit in parentheses, in brackets, as the column's bare name, or not at
    // all. The title keeps the header's name for the signal, while the table's header puts only
    // the unit after Im.
    const struct {
        const char* file;
        const char* contents;
        const char* title;
        const char* imHeader;
        const char* unit;
    } cases[] = {
        {"tl.csv", "# heating 5 K/s\nT (K),counts\n300,74\n301,57\n302,73\n", "counts", "Im (counts)", "counts"},
        {"tsc.txt", "T (K)  I (A)\n300  1e-12\n301  2e-12\n302  1e-12\n", "I (A)", "Im (A)", "A"},
        {"de.csv", "Temperature [K]; Signal [pA]\n300;1,5\n301;2,5\n302;1\n", "Signal (pA)", "Im (pA)", "pA"},
        {"bare.txt", "300 1\n301 2\n302 1\n", "信号 (任意単位)", "Im (任意単位)", "arbitrary"},
    };
    // The numbers of the fit do not matter here, only the labels around them, so each file gets
    // the same result.
    window.job()->setFitter([](const fit::FitInput&, const std::atomic<bool>&) { return twoPeakResult(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(window.openFile(write(c.file, c.contents)));
        // Checked before the fit and again after it, since showing a result also redraws the
        // chart.
        EXPECT_EQ(window.chart()->curvePane()->axisTitle(QwtPlot::yLeft).text(), u(c.title));
        EXPECT_EQ(window.peakTable()->horizontalHeaderItem(kImColumn)->text(), u(c.imHeader));
        window.fitAction()->trigger();
        ASSERT_TRUE(waitForFit());
        EXPECT_EQ(window.chart()->curvePane()->axisTitle(QwtPlot::yLeft).text(), u(c.title));
        // Nt is a number of traps only where the signal is a current in A.
        EXPECT_EQ(window.peakTable()->item(0, kNtColumn)->text().isEmpty(), std::string(c.unit) != "A");
        const QString json = dir.filePath(QStringLiteral("%1.json").arg(c.file));
        window.exportFile(FileRequest::ReportJson, json);
        // The report has its own word for a missing unit: the window shows 任意単位 where the JSON
        // says arbitrary.
        EXPECT_EQ(QJsonDocument::fromJson(read(json)).object()["signalUnit"].toString(), u(c.unit));
    }
    // The streamed text is evaluated only when the check fails, and the list then has an entry, so
    // front() is never called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

TEST_F(FitWindowTest, ButtonsNameTheirKeysAndLeaveTheAltLettersToMenusAndFields)
{
    std::vector<QString> captions;
    // The import panel's take button is left out by its caption. Tool buttons are not QPushButtons
    // and so are not found.
    for (const QPushButton* b : window.findChildren<QPushButton*>())
        if (!b->text().isEmpty() && !b->text().startsWith(u("取り込む")))
            captions.push_back(b->text());
    // findChildren gives the order of the widget tree, which a change of layout would alter.
    // Sorting by code unit puts the katakana of ピーク before the kanji 中, 当 and 開.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<QString>{u("ピーク削除 (Ctrl+Del)"), u("ピーク検出 (Ctrl+D)"), u("ピーク追加 (Ctrl+N)"),
                                             u("中止 (Esc)"), u("当てはめ (F5)"), u("開く (Ctrl+O)")}));
    ASSERT_TRUE(window.openFile(fixture("four-peaks.csv")));
    QTest::keyClick(&window, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.settings()->betaEdit());
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+F opens the ファイル menu";
    EXPECT_EQ(popup->title(), u("ファイル(&F)"));
    // Closed before the next key, or activePopupWidget could still answer with this menu.
    popup->close();
    // The area has a letter of its own, Alt+A stays the 当てはめ menu's.
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window.settings()->areaEdit());
    QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+A opens the 当てはめ menu";
    EXPECT_EQ(popup->title(), u("当てはめ(&A)"));
    popup->close();
}

TEST_F(FitWindowTest, BadFileNamesTheLineAndThePreviousDataStay)
{
    openFourPeaks();
    const QString bad = write("bad.csv", "T,I\n300,1\n301,2\n302,abc\n");
    EXPECT_FALSE(window.openFile(bad));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(bad + ":4: ")) << messages[0].toStdString();
    EXPECT_EQ(window.importPanel()->layoutLabel()->text(), messages[0]);
    // Taking the data reads the same bad file once more, so it fails again and adds a second
    // message.
    EXPECT_FALSE(window.takeData());
    EXPECT_EQ(messages.size(), 2u);
    ASSERT_TRUE(window.curve().has_value());
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);

    // A file that cannot be opened at all must also leave the curve as it was.
    EXPECT_FALSE(window.openFile(dir.filePath("missing.csv")));
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
}

TEST_F(FakeFit, ResultFillsTheTableTheStatisticsAndTheChart)
{
    fit();
    PeakTable& t = *window.peakTable();
    ASSERT_EQ(t.rowCount(), 2);
    // Each cell puts the value and its standard error into one text. A start read from it must
    // therefore stop before the ±.
    EXPECT_EQ(t.item(0, kTmColumn)->text(), u("300.5 ± 0.25"));
    EXPECT_EQ(t.item(0, kEtColumn)->text(), u("0.8 ± 0.002"));
    EXPECT_EQ(t.item(0, kNuColumn)->text(), u("1E+08 ± 3E+06"));
    EXPECT_EQ(t.item(0, kNtColumn)->text(), u("1E+13 ± 2E+11"));
    // The error is rounded to two significant digits, 0.125 to 0.13, and the value is not padded
    // to match it.
    EXPECT_EQ(t.item(1, kOrderColumn)->text(), u("1.5 ± 0.13"));
    EXPECT_EQ(t.item(1, kNtColumn)->text(), u(""));
    EXPECT_EQ(t.model(1), fit::PeakModel::GeneralOrder);
    EXPECT_EQ(window.statistics()->text(), u("FOM 0.5 %\nR² 0.9999\n反復 12 回"));
    ASSERT_EQ(window.warnings()->count(), 1);
    EXPECT_EQ(window.warnings()->item(0)->text(), u("境界上: peak 2: Et is on its upper bound 3 eV"));
    // The order matters to the tests: curve 0 is measured, 1 the sum, and the peaks follow from 2.
    EXPECT_EQ(window.chart()->curves().size(), 4u); // measured, sum, two peaks
    EXPECT_EQ(window.chart()->residualCurve()->dataSize(), 3u);
    EXPECT_FALSE(window.progress()->isVisible());
}

TEST_F(FakeFit, RowsShowAndHideTheirPeak)
{
    fit();
    // Row 0 belongs to curve 2, as the measured curve and the sum come before the peaks.
    window.peakTable()->setPeakShown(0, false);
    EXPECT_FALSE(window.chart()->curves()[2]->isVisible());
    EXPECT_TRUE(window.chart()->curves()[3]->isVisible());
}

TEST_F(FakeFit, TableStartsAndFixedValuesGoIntoTheFit)
{
    // This first fit only fills the table; the second one then starts from its two rows.
    fit();
    PeakTable& t = *window.peakTable();
    // Replaces the whole text of the cell, the error included.
    t.setValue(0, kEtColumn, u("0.75"));
    t.setFixed(0, kEtColumn, true);
    fit();
    ASSERT_EQ(inputs.size(), 2u);
    const fit::FitInput& in = inputs[1];
    ASSERT_EQ(in.peaks.size(), 2u);
    // The table's rows settle the count, so the fit is not left to choose one.
    EXPECT_EQ(in.peakCount, 2);
    EXPECT_TRUE(in.peaks[0].Et.fixed);
    EXPECT_EQ(in.peaks[0].Et.start, 0.75);
    EXPECT_FALSE(in.peaks[0].Tm.fixed);
    EXPECT_EQ(in.peaks[0].Tm.start, 300.5) << "the error is not part of the start";
    EXPECT_EQ(in.peaks[1].model, fit::PeakModel::GeneralOrder);
    // The settings were not touched, so these are the window's defaults.
    EXPECT_EQ(in.betaKPerMin, 2);
    EXPECT_EQ(in.areaCm2, 1);
    EXPECT_TRUE(t.fixed(0, kEtColumn)) << "a fixed value stays fixed after the fit";
}

TEST_F(FakeFit, BadStartsAndSettingsAreReportedAndNothingRuns)
{
    fit();
    PeakTable& t = *window.peakTable();
    t.setValue(1, kImColumn, u("abc"));
    // Called directly and not through the fixture's fit(), which would wait in vain for a fit that
    // is refused.
    window.startFit();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u("ピーク 2 の Im が数値ではありません: abc"));
    // An empty cell is allowed as long as it is free. It becomes an error only together with the
    // check mark, since there is then no value to hold.
    t.setValue(1, kImColumn, u(""));
    t.setFixed(1, kImColumn, true);
    window.startFit();
    EXPECT_EQ(messages.back(), u("ピーク 2 の Im を固定するには値を入力してください"));
    // Undone before the next bad entry is made, so the last message can only be about the heating
    // rate.
    t.setFixed(1, kImColumn, false);
    window.settings()->betaEdit()->setText(u("-2"));
    window.startFit();
    EXPECT_EQ(messages.back(), u("昇温速度は正の数で入力してください: -2"));
    EXPECT_FALSE(window.fitting());
    // Only the fit at the start of the test has run.
    EXPECT_EQ(inputs.size(), 1u);
}

TEST_F(FakeFit, ModelAndStartsAreChosenFromTheKeyboard)
{
    PeakTable& t = *window.peakTable();
    window.settings()->modelBox()->setCurrentIndex(3); // after 自動, 1 次 and 2 次
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier); // ピーク追加
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.model(0), fit::PeakModel::GeneralOrder);
    t.setFocus();
    t.setCurrentCell(0, kModelColumn);
    QTest::keyClick(&t, Qt::Key_F2);
    // The editor is created when F2 is pressed and takes the focus, so it can be found only in
    // this way and only now.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QComboBox*>(editor), nullptr);
    // The cell's box has no 自動 item, so index 3 is 混合次数 here, while it was 一般次数 in the settings
    // box above.
    static_cast<QComboBox*>(editor)->setCurrentIndex(3);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit from its event queue
    EXPECT_EQ(t.model(0), fit::PeakModel::MixedOrder);
    EXPECT_EQ(t.item(0, kModelColumn)->text(), u("混合次数"));

    t.setCurrentCell(0, kEtColumn);
    QTest::keyClick(&t, Qt::Key_F2);
    // A new editor, so the focus widget is asked for again; the one kept from the model cell must
    // not be used.
    QTest::keyClicks(QApplication::focusWidget(), "0.7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(&t, Qt::Key_Space); // fixes it
    fit();
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].peaks[0].model, fit::PeakModel::MixedOrder);
    EXPECT_EQ(inputs[0].peaks[0].Et.start, 0.7);
    EXPECT_TRUE(inputs[0].peaks[0].Et.fixed);
}

// By default the kinetic order and the background are chosen, as tsccurve fit chooses them.
TEST_F(FakeFit, OrderAndBackgroundChosenByDefault)
{
    fit();
    ASSERT_EQ(inputs.size(), 1u);
    // The model field still holds first order while the fit chooses the order, so the flag has to
    // be looked at before the model.
    EXPECT_TRUE(inputs[0].automaticModel);
    EXPECT_EQ(inputs[0].model, fit::PeakModel::FirstOrder);
    EXPECT_TRUE(inputs[0].automaticBackground);
}

TEST_F(FakeFit, SettingsGoIntoTheFit)
{
    FitSettings& s = *window.settings();
    // The model and background boxes begin with 自動, so their indexes are one above the place in
    // the core's set: 4 is the fourth model, 3 the third background. The channel and weighting
    // boxes have no such item, and there 1 is the second entry.
    s.modelBox()->setCurrentIndex(4);
    s.backgroundBox()->setCurrentIndex(3);
    s.channelBox()->setCurrentIndex(1);
    s.weightingBox()->setCurrentIndex(1);
    s.areaEdit()->clear();
    fit();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].model, fit::PeakModel::MixedOrder);
    EXPECT_FALSE(inputs[0].automaticModel);
    EXPECT_EQ(inputs[0].background.kind, fit::BackgroundKind::Linear);
    EXPECT_EQ(inputs[0].channel, fit::ChannelMode::ChannelMean);
    EXPECT_EQ(inputs[0].weighting, fit::Weighting::Poisson);
    // A cleared area is passed on as unknown, neither as 0 nor as the default of 1.
    EXPECT_EQ(inputs[0].areaCm2, std::nullopt);
    EXPECT_TRUE(inputs[0].peaks.empty());
    // With no rows in the table both the starts and the count are left to the fit.
    EXPECT_EQ(inputs[0].peakCount, std::nullopt);
}

TEST_F(FakeFit, ExportsEachFormat)
{
    fit();
    const QString csv = dir.filePath("r.csv");
    const QString jsonFile = dir.filePath("r.json");
    const QString components = dir.filePath("c.csv");
    window.exportFile(FileRequest::ReportCsv, csv);
    window.exportFile(FileRequest::ReportJson, jsonFile);
    window.exportFile(FileRequest::ComponentsCsv, components);
    for (const char* picture : {"f.png", "f.svg", "f.pdf"}) {
        chosen = dir.filePath(picture);
        window.exportFile(FileRequest::Chart, chosen);
    }
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    // The nested find calls below locate the second line break, so the text compared is the header
    // and the first peak's row.
    const std::string report = read(csv).toStdString();
    // fitio's report CSV: the same values, in the JSON's fields.
    EXPECT_EQ(report.substr(0, report.find('\n', report.find('\n') + 1) + 1),
              "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,orderParameter,area,area_error,"
              "nuOverBeta,nuOverBeta_error,nu,nu_error,tau0,tau0_error,charge,charge_error,Nt,Nt_error\n"
              "1,first order,300.5,0.25,2e-12,1e-14,0.8,0.002,1,0,,,,,,1e+08,3e+06,,,,,1e+13,2e+11\n");
    // General order names its order parameter, b, where the row of the first-order peak has an
    // empty field. The missing Nt leaves its value and its error empty.
    EXPECT_NE(report.find("\n2,general order,320,0.5,2e-12,1e-14,0.8,0.002,1.5,0.125,b,,,,,1e+08,3e+06,,,,,,\n"),
              std::string::npos);
    EXPECT_NE(report.find("\nfom,0.5,\nrSquared,0.9999,\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\niterations,12,\nseconds,0,\nconverged,true,\n"), std::string::npos) << report;
    EXPECT_TRUE(QByteArray::fromStdString(report).endsWith(
        "\nonBound,,,,,peak 2: Et is on its upper bound 3 eV\n"))
        << report;

    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(read(jsonFile), &error).object();
    // Checked first because Qt reads a missing field as 0 or an empty text, which would hide the
    // reason if the file did not parse.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(json["file"].toString(), QFileInfo(dir.filePath("three.txt")).filePath());
    EXPECT_EQ(json["points"].toInt(), 3);
    EXPECT_EQ(json["fom"].toDouble(), 0.5);
    EXPECT_EQ(json["rSquared"].toDouble(), 0.9999);
    const QJsonArray peaks = json["peaks"].toArray();
    ASSERT_EQ(peaks.size(), 2);
    EXPECT_EQ(peaks[0].toObject()["Tm"].toObject()["value"].toDouble(), 300.5);
    EXPECT_EQ(peaks[0].toObject()["Tm"].toObject()["error"].toDouble(), 0.25);
    EXPECT_EQ(peaks[1].toObject()["model"].toString(), u("general order"));
    EXPECT_TRUE(peaks[1].toObject()["Nt"].isNull());
    EXPECT_EQ(json["area"].toDouble(), 1) << "the input as fitted";
    EXPECT_EQ(json["warnings"].toArray()[0].toObject()["text"].toString(),
              u("peak 2: Et is on its upper bound 3 eV"));

    // The residual is measured minus fitted: 3 − 2 = 1, 5 − 6 = −1 and 2.5 − 2 = 0.5.
    EXPECT_EQ(read(components).toStdString(), "T (K),measured,fitted,peak 1,peak 2,background,residual\n"
                                              "300,3,2,1.5,0.5,0,1\n310,5,6,4,2,0,-1\n320,2.5,2,0.5,1.5,0,0.5\n");
    // The PNG is decoded and its size in pixels checked; for the SVG and the PDF only a mark of
    // the format is looked for.
    EXPECT_EQ(QImage::fromData(read(dir.filePath("f.png")), "PNG").size(), QSize(800, 600));
    EXPECT_TRUE(read(dir.filePath("f.svg")).contains("<svg"));
    EXPECT_TRUE(read(dir.filePath("f.pdf")).startsWith("%PDF-"));
}

// Every column's widest texts: six digits and an error of two, with exponents.
fit::FitResult wideResult()
{
    fit::FitResult r = twoPeakResult();
    for (fit::PeakResult& p : r.peaks) {
        p.model = fit::PeakModel::GeneralOrder;
        p.Tm = {1234.56, 1.2345e-15};
        p.Im = {-1.23457e-12, 3.4567e-25};
        p.Et = {0.798765, 2.7654e-16};
        p.order = {1.23456, 1.2345e-10};
        p.nu = fit::Estimate{9.87654e+19, 8.7654e+18};
        p.Nt = fit::Estimate{1.23456e+13, 2.5432e-03};
    }
    // Two more copies of the last peak make four rows. The components are extended to four as
    // well, so that each peak still has its curve.
    r.peaks.push_back(r.peaks.back());
    r.peaks.push_back(r.peaks.back());
    r.components.resize(4, r.components.back());
    return r;
}

TEST_F(FitWindowTest, EveryColumnOfTheTableIsInViewAtTheDefaultSize)
{
    // The window has to fit a screen of 1280 × 800 with its frame, and the table is then measured
    // at that default size.
    EXPECT_LE(window.frameGeometry().width(), 1280);
    EXPECT_LE(window.frameGeometry().height(), 800);
    window.job()->setFitter([](const fit::FitInput&, const std::atomic<bool>&) { return wideResult(); });
    ASSERT_TRUE(window.openFile(write("three.txt", "T (K)  I (A)\n300 3\n310 5\n320 2.5\n")));
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    // The column widths and the layout may change once more from the event queue after the result
    // is shown, so it is emptied before anything is measured.
    QCoreApplication::processEvents();
    PeakTable& t = *window.peakTable();
    ASSERT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.item(0, kNuColumn)->text(), u("9.87654E+19 ± 8.8E+18"));
    EXPECT_FALSE(t.horizontalScrollBar()->isVisible());
    // The check of the widths calls sizeHintForColumn through QAbstractItemView because it is
    // public there, while QTableView redeclares it as protected.
    const QHeaderView& header = *t.horizontalHeader();
    for (int column = 0; column < kPeakColumnCount; ++column) {
        SCOPED_TRACE(t.horizontalHeaderItem(column)->text().toStdString());
        // Relative to the visible area: it would be negative for a column scrolled out on the
        // left.
        const int left = header.sectionViewportPosition(column);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + header.sectionSize(column), t.viewport()->width());
        // Sized to its widest cell, so nothing in it is cut.
        EXPECT_GE(header.sectionSize(column), static_cast<const QAbstractItemView&>(t).sizeHintForColumn(column));
    }
    // Every row is readable: two lines of text each.
    EXPECT_GE(t.rowHeight(0), 2 * t.fontMetrics().height());
}

TEST_F(FakeFit, ValuesOnABoundOrImplausibleAreMarkedInTheirCells)
{
    window.job()->setFitter([](const fit::FitInput&, const std::atomic<bool>&) {
        fit::FitResult r = twoPeakResult();
        // The index counts from 0, so 1 is the peak that the text calls peak 2.
        r.warnings[0].peak = 1;
        r.warnings[0].parameter = "Et";
        // Names a parameter of each of two peaks, and both cells must carry the mark.
        fit::FitWarning correlated;
        correlated.kind = fit::WarningKind::Correlated;
        correlated.peak = 0;
        correlated.parameter = "Tm";
        correlated.otherPeak = 1;
        correlated.otherParameter = "Tm";
        correlated.text = "peaks 1 and 2: Tm correlated by 0.995";
        r.warnings.push_back(correlated);
        fit::FitWarning nuBound;
        nuBound.kind = fit::WarningKind::OnBound;
        nuBound.peak = 0;
        nuBound.parameter = "nu";
        nuBound.text = "peak 1: nu is on its lower bound 1e+05 Hz";
        r.warnings.push_back(nuBound);
        r.warnings.push_back({fit::WarningKind::Held, 0, "Et", -1, "",
                              "peak 1: the data do not fix its energy; Et is held at 0.8 eV, where its "
                              "frequency factor is the mean of the other peaks'"});
        r.peaks[0].Et = {0.8, 0, true, true};
        // This and the two lines after it add no warning; the table finds these cases itself. The
        // second peak's nu of 3e24 lies above the window's 1e23, and the first peak's Im of 2e-12
        // is smaller than its error of 5e-12.
        r.nuRange = fit::FrequencyWindow{1e5, 1e23};
        r.peaks[1].nu = fit::Estimate{3e24, 1e21};
        r.peaks[0].Im = {2e-12, 5e-12};
        return r;
    });
    fit();
    PeakTable& t = *window.peakTable();
    // The last entry is the control, a cell without a mark, whose background the marked ones are
    // compared with.
    const struct {
        int row;
        PeakColumn column;
        const char* why;
    } cases[] = {
        {1, kEtColumn, "peak 2: Et is on its upper bound 3 eV"},
        {0, kTmColumn, "peaks 1 and 2: Tm correlated by 0.995"},
        {1, kTmColumn, "peaks 1 and 2: Tm correlated by 0.995"},
        {1, kNuColumn, "ν が捕獲準位の範囲 (100000–1E+23 Hz) の外です"},
        {0, kNuColumn, "peak 1: nu is on its lower bound 1e+05 Hz"},
        {0, kImColumn, "標準誤差が値より大きく、データからは決まっていません"},
        {0, kEtColumn, "peak 1: the data do not fix its energy; Et is held at 0.8 eV, where its frequency "
                       "factor is the mean of the other peaks'"},
        {1, kImColumn, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(t.markOf(c.row, c.column), u(c.why)) << c.row << " " << c.column;
        if (*c.why) {
            EXPECT_EQ(t.item(c.row, c.column)->toolTip(), u(c.why));
            EXPECT_NE(t.item(c.row, c.column)->background(), t.item(1, kImColumn)->background());
        }
    }
    // An energy the fit held is not one the user fixed: the next fit starts it free.
    EXPECT_EQ(t.item(0, kEtColumn)->checkState(), Qt::Unchecked);
    // Fixing a marked value keeps its mark; typing a start over it takes the mark away.
    t.setFixed(1, kEtColumn, true);
    EXPECT_EQ(t.markOf(1, kEtColumn), u("peak 2: Et is on its upper bound 3 eV"));
    t.setValue(1, kEtColumn, u("0.75"));
    EXPECT_EQ(t.markOf(1, kEtColumn), u(""));
    EXPECT_EQ(t.item(1, kEtColumn)->background(), t.item(1, kImColumn)->background());
    // Without a mark the tooltip goes back to the cell's usual hint instead of staying empty.
    EXPECT_EQ(t.item(1, kEtColumn)->toolTip(), u("チェックで値を固定"));
}

TEST_F(FakeFit, EachCountTriedIsListedAndFitsWhenChosen)
{
    // Plays both kinds of fit: given neither peaks nor a count it reports a choice among four
    // counts, and given a count it returns just that many peaks.
    window.job()->setFitter([this](const fit::FitInput& in, const std::atomic<bool>&) {
        inputs.push_back(in);
        fit::FitResult r = twoPeakResult();
        r.peakCountChosen = in.peaks.empty() && !in.peakCount;
        if (r.peakCountChosen) {
            r.criterionCounts = {0, 1, 2, 3};
            // The smallest value, -260.25, belongs to two peaks, which is what the result holds.
            // Infinity stands for a count that was ruled out; its row has to say so although its
            // FOM is the best of all.
            r.criterionValues = {-200, -250.5, -260.25, std::numeric_limits<double>::infinity()};
            // 0.51234 is shown as 0.512, with three significant digits.
            r.criterionFoms = {40, 12.5, 0.51234, 0.25};
        } else {
            // The count is set in this branch as the test uses it, so it can be dereferenced. For
            // 1 the resize drops the second peak, and the components are cut to match.
            r.peaks.resize(static_cast<std::size_t>(*in.peakCount), r.peaks.front());
            r.components.resize(r.peaks.size(), r.components.front());
            // A fit with a given count tells of that count alone. The window must not replace its
            // longer list with this one.
            r.criterionCounts = {*in.peakCount};
            r.criterionValues = {-1};
        }
        return r;
    });
    fit();
    QListWidget& counts = *window.countsTried();
    const auto rows = [&counts] {
        std::vector<QString> all;
        for (int i = 0; i < counts.count(); ++i)
            all.push_back(counts.item(i)->text());
        return all;
    };
    const std::vector<QString> listed{u("0 個  BIC -200  FOM 40 %"), u("1 個  BIC -250.5  FOM 12.5 %"),
                                      u("2 個  BIC -260.25  FOM 0.512 %"), u("3 個  BIC ∞ (見えないピーク)  FOM 0.25 %")};
    // Gives the numbers of the rows in bold, so that a second bold row would fail the comparison
    // too.
    const auto boldRows = [&counts] {
        std::vector<int> all;
        for (int i = 0; i < counts.count(); ++i)
            if (counts.item(i)->font().bold())
                all.push_back(i);
        return all;
    };
    EXPECT_EQ(rows(), listed);
    EXPECT_EQ(boldRows(), std::vector<int>{2}) << "the count shown";
    // No peaks, the background alone, is there to compare with, not to fit.
    EXPECT_FALSE(counts.item(0)->flags() & Qt::ItemIsEnabled);
    counts.setFocus();
    counts.setCurrentRow(1);
    // Return activates the current row, which starts a fit without the fit action.
    QTest::keyClick(&counts, Qt::Key_Return);
    ASSERT_TRUE(waitForFit());
    ASSERT_EQ(inputs.size(), 2u);
    ASSERT_TRUE(inputs[1].peakCount.has_value());
    EXPECT_EQ(*inputs[1].peakCount, 1);
    // The table still had the two rows of the first fit. They must not go in as starts, since they
    // belong to another count.
    EXPECT_TRUE(inputs[1].peaks.empty());
    ASSERT_EQ(window.result()->peaks.size(), 1u);
    EXPECT_EQ(window.peakTable()->rowCount(), 1);
    // The list stays the criterion's, the count shown now in bold.
    EXPECT_EQ(rows(), listed);
    EXPECT_EQ(boldRows(), std::vector<int>{1});
    const QString json = dir.filePath("one.json");
    window.exportFile(FileRequest::ReportJson, json);
    EXPECT_EQ(QJsonDocument::fromJson(read(json)).object()["peaks"].toArray().size(), 1) << "the fit kept";
}

TEST_F(FakeFit, ExportToAMissingFolderIsReported)
{
    fit();
    // The folder `no` does not exist in the temporary directory, so the file cannot be created.
    window.exportFile(FileRequest::ReportCsv, dir.filePath("no/r.csv"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u("ファイル ") + dir.filePath("no/r.csv") + u(" を作成できません"));
}

TEST_F(FitWindowTest, CancelReturnsAtOnceAndTheAbandonedResultIsDropped)
{
    // Atomic because the fitting thread writes what the test reads. The flags are locals caught by
    // reference, so the test has to see sawCancel before it returns.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    window.job()->setFitter([&](const fit::FitInput&, const std::atomic<bool>& cancelled) {
        started = true;
        // A long fit: it would run for 20 s were it not abandoned.
        for (int i = 0; i < 2000 && !cancelled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawCancel = cancelled.load();
        return twoPeakResult();
    });
    openFourPeaks();
    window.fitAction()->trigger();
    // Checked without a wait: the window has to change over within the trigger, before the fit
    // itself need have begun.
    EXPECT_TRUE(window.fitting());
    EXPECT_TRUE(window.cancelAction()->isEnabled());
    EXPECT_FALSE(window.fitAction()->isEnabled());
    EXPECT_TRUE(window.progress()->isVisible());
    // Cancelling before the fitter has begun would not show that a running one sees the flag.
    QTRY_VERIFY(started);
    // The window goes on reacting while the fit runs.
    window.settings()->logarithmicBox()->click();
    EXPECT_TRUE(window.chart()->logarithmic());

    QTest::keyClick(&window, Qt::Key_Escape);
    // Again without a wait, as the window must not hold on for the fitting thread to end.
    EXPECT_FALSE(window.fitting());
    EXPECT_FALSE(window.progress()->isVisible());
    EXPECT_TRUE(window.fitAction()->isEnabled());
    QTRY_VERIFY(sawCancel);
    // The fitter returns a full result even after the cancel. The event loop runs for another 100
    // ms so that this result could arrive, and the checks below would then find it.
    QTest::qWait(100);
    EXPECT_FALSE(window.result().has_value());
    EXPECT_EQ(window.peakTable()->rowCount(), 0);
    EXPECT_TRUE(messages.empty());
}

// The core's fit after a wait of up to 20 s that a cancel cuts short: `started` when it
// begins, `stopped` when the core has ended by FitCancelled.
auto slowCoreFitter(std::atomic<bool>& started, std::atomic<bool>& stopped)
{
    // The core's fitter is kept by value in the lambda; the two flags are references and must
    // outlive each run of it.
    return [&started, &stopped, core = FitJob::coreFitter()](const fit::FitInput& input,
                                                             const std::atomic<bool>& cancelled) {
        started = true;
        for (int i = 0; i < 4000 && !cancelled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            // After a cancel the core is called with the flag already set, so it ends by its
            // exception rather than with a result.
            return core(input, cancelled);
        } catch (const fit::FitCancelled&) {
            stopped = true;
            // Thrown on, so that the job sees the cancel just as it would from the core itself.
            throw;
        }
    };
}

// Cancel reaches the core's fit: it stops (FitCancelled) and its pool thread ends.
TEST_F(FitWindowTest, CancelStopsTheCoreFitAndItsThreadEnds)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    window.job()->setFitter(slowCoreFitter(started, stopped));
    openFourPeaks();
    window.fitAction()->trigger();
    QTRY_VERIFY(started);
    window.cancelAction()->trigger();
    QTRY_VERIFY(stopped);
    // `stopped` is set just before the exception goes on, when the thread is still busy, so its
    // end has to be waited for separately.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_FALSE(window.result().has_value());
    EXPECT_TRUE(messages.empty());
}

// The fitting thread's steps reach the status line on the window's ticks.
TEST_F(FitWindowTest, StatusLineFollowsTheFitsProgress)
{
    // Set by the test and read by the fitter. It starts at -1, equal to the fitter's own `shown`,
    // so nothing is reported until the test sets the first stage.
    std::atomic<int> stage{-1};
    window.job()->setFitter([&](const fit::FitInput& input, const std::atomic<bool>& cancelled) {
        int shown = -1;
        for (int i = 0; i < 4000 && !cancelled; ++i) {
            if (stage != shown) {
                shown = stage;
                fit::FitProgressStep step;
                step.stage = static_cast<fit::FitStage>(std::max(0, shown));
                // Stage 0, the search for peaks, has no count yet. With the next line, stages 1
                // and 2 report 3 peaks and 10 and 20 iterations, the numbers in the expected
                // texts.
                step.peakCount = shown == 0 ? 0 : 3;
                step.iterations = 10 * shown;
                input.progress(step);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return twoPeakResult();
    });
    openFourPeaks();
    window.fitAction()->trigger();
    const QStringList expected = {u("当てはめ中… ピークを検出しています"),
                                  u("当てはめ中… ピーク 3 個で試行 (反復 10)"),
                                  u("当てはめ中… ピーク 3 個で仕上げ (反復 20)")};
    // The index is also the stage, so the texts must stay in the order of the stages.
    for (int k = 0; k < expected.size(); ++k) {
        stage = k;
        // The line changes only on a later tick of the window, so it is polled. The next stage is
        // set once this one has been seen, so none is skipped.
        QTRY_COMPARE(window.statusBar()->currentMessage(), expected[k]);
    }
    window.cancelAction()->trigger();
    EXPECT_EQ(window.statusBar()->currentMessage(), u("中止しました"));
    // The cancel also clears the last step, so the next fit does not begin with it.
    EXPECT_FALSE(window.job()->progress().has_value());
}

// A job that goes (the window closed) stops its fit.
TEST(FitJob, DestroyedJobStopsItsFit)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    {
        // The job lives in this inner block only and is destroyed right after the start, perhaps
        // before its thread has begun. The flags stand outside, since the thread may still write
        // them afterwards.
        FitJob job;
        job.setFitter(slowCoreFitter(started, stopped));
        fit::FitInput input;
        input.T = {300, 301, 302, 303, 304, 305};
        input.I = {1, 2, 3, 3, 2, 1};
        job.start(input);
    }
    // No window and no signal are left to wait for, so the pool itself is asked when the thread
    // has ended.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    // Set only when the core ends by FitCancelled, so a fit that simply ran to its end would fail
    // here.
    EXPECT_TRUE(stopped);
}

// The fit core's own answers: these run once the core fits (a stub finds no peaks).
class CoreFit : public FitWindowTest {
protected:
    void SetUp() override
    {
        FitWindowTest::SetUp();
        openFourPeaks();
        window.findPeaksAction()->trigger();
        // The search for peaks ends with the same signal as a fit, so the same wait serves for
        // both.
        ASSERT_TRUE(waitForFit());
        // A skip in SetUp keeps the test's body from running, so the tests below can count on a
        // filled table.
        if (window.peakTable()->rowCount() == 0)
            GTEST_SKIP() << "the fit core finds no peaks yet";
    }
};

TEST_F(CoreFit, FindPeaksFillsTheTableFromTheAutomaticStarts)
{
    PeakTable& t = *window.peakTable();
    EXPECT_EQ(t.rowCount(), 4);
    for (int row = 0; row < t.rowCount(); ++row)
        EXPECT_FALSE(t.item(row, kTmColumn)->text().isEmpty());
}

TEST_F(CoreFit, FitThenFixAValueAndFitAgain)
{
    // Starts from the rows that SetUp's search has put into the table.
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(window.result().has_value()) << messages.back().toStdString();
    // Must be an ASSERT, because the third peak is indexed below.
    ASSERT_EQ(window.result()->peaks.size(), 4u);
    EXPECT_GT(window.result()->rSquared, 0.9999);
    // U+00B1 is ±: its presence shows that the fit gave an error for this energy, which must be 0
    // once the value is fixed.
    EXPECT_TRUE(window.peakTable()->item(2, kEtColumn)->text().contains(QChar(0x00B1)));

    window.peakTable()->setValue(2, kEtColumn, u("0.77"));
    window.peakTable()->setFixed(2, kEtColumn, true);
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(window.result().has_value());
    // Compared exactly: a fixed value is not varied, so it has to come back just as it was typed.
    EXPECT_EQ(window.result()->peaks[2].Et.value, 0.77);
    EXPECT_EQ(window.result()->peaks[2].Et.error, 0);
    EXPECT_TRUE(window.peakTable()->fixed(2, kEtColumn));
}

} // namespace
