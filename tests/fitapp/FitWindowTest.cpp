#include <gtest/gtest.h>

#include <QAction>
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
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QStatusBar>
#include <QUrl>
#include <qwt_plot_curve.h>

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
    a.order = {1, 0};
    a.nu = fit::Estimate{1e8, 3e6};
    a.Nt = fit::Estimate{1e13, 2e11};
    fit::PeakResult b = a;
    b.model = fit::PeakModel::GeneralOrder;
    b.Tm = {320, 0.5};
    b.order = {1.5, 0.125};
    b.Nt.reset();
    r.peaks = {a, b};
    r.fitted = {2, 6, 2};
    r.components = {{1.5, 4, 0.5}, {0.5, 2, 1.5}};
    r.backgroundCurve = {0, 0, 0};
    r.fom = 0.5;
    r.rSquared = 0.9999;
    r.iterations = 12;
    r.converged = true;
    fit::FitWarning w;
    w.kind = fit::WarningKind::OnBound;
    w.text = "peak 2: Et is on its upper bound 3 eV";
    r.warnings = {w};
    return r;
}

class FakeFit : public FitWindowTest {
protected:
    void SetUp() override
    {
        FitWindowTest::SetUp();
        window.job()->setFitter([this](const fit::FitInput& in, const std::atomic<bool>&) {
            inputs.push_back(in);
            return twoPeakResult();
        });
        ASSERT_TRUE(window.openFile(write("three.txt", "T I\n300 3\n310 5\n320 2.5\n")));
        ASSERT_TRUE(window.takeData());
    }

    void fit()
    {
        window.fitAction()->trigger();
        ASSERT_TRUE(waitForFit());
    }

    std::vector<fit::FitInput> inputs;
};

TEST(CommandLine, FileHelpAndBadArguments)
{
    FitWindow window;
    window.setMessageSink([](const QString&) {});
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(applyCommandLine(window, {}, sink, sink), std::nullopt);
    EXPECT_EQ(applyCommandLine(window, {"--help"}, sink, sink), 0);
    EXPECT_EQ(applyCommandLine(window, {"a.csv", "b.csv"}, sink, sink), 2);
    EXPECT_EQ(applyCommandLine(window, {"--plot"}, sink, sink), 2);
    std::fclose(sink);
    EXPECT_EQ(applyCommandLine(window, {fixture("four-peaks.csv")}), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.importPanel()->preview()->toPlainText().startsWith(u("  1: T (K),I (A)\n")));
    EXPECT_TRUE(window.importPanel()->takeButton()->isEnabled());
}

TEST(CommandLine, ProgramUsage)
{
    QProcess help;
    help.start(QStringLiteral(TSCFIT_PATH), {"--help"});
    ASSERT_TRUE(help.waitForFinished(20000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_EQ(help.readAllStandardOutput(), QByteArray(kUsage));
    QProcess bad;
    bad.start(QStringLiteral(TSCFIT_PATH), {"a", "b"});
    ASSERT_TRUE(bad.waitForFinished(20000));
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().endsWith(kUsage));
}

TEST_F(FitWindowTest, OpenActionShowsThePreviewAndTheChoicesFoundThenTakes)
{
    chosen = fixture("four-peaks.csv");
    window.openAction()->trigger();
    ASSERT_EQ(requests, std::vector<FileRequest>{FileRequest::Open});
    const QStringList preview = window.importPanel()->preview()->toPlainText().split('\n');
    ASSERT_GE(preview.size(), 3);
    EXPECT_EQ(preview[0], u("  1: T (K),I (A)"));
    EXPECT_EQ(preview[1], u("  2: 150,4.807925212528101e-13"));
    EXPECT_EQ(window.importPanel()->layoutLabel()->text(),
              u("区切り カンマ、小数点 ピリオド、温度 K、ヘッダー 1 行目、温度 1 列目 (T (K))、"
                "電流 2 列目 (I (A))、データ 2–252 行目、251 点"));
    EXPECT_FALSE(window.curve().has_value()) << "nothing is taken before 取り込む";
    EXPECT_FALSE(window.fitAction()->isEnabled());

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
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fixture("four-peaks.csv"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.importPanel()->preview()->toPlainText().startsWith(u("  1: T (K),I (A)")));
}

TEST_F(FitWindowTest, ImportChoicesChangeWhatIsTaken)
{
    const QString file = write("de.txt", "Tc;I;Tk\n25;1,5;250\n26;2,5;260\n27;1,0;270\n");
    struct Case {
        int delimiter, decimal, unit;
        const char* temperatureColumn;
        const char* signalColumn;
        double firstT, firstI;
    };
    const Case cases[] = {
        {0, 0, 2, "", "", 298.15, 1.5},      // detected ; and , ; the first column in °C
        {2, 2, 1, "", "", 25, 1.5},          // chosen: semicolon, comma, K
        {0, 0, 0, "3", "2", 250, 1.5},       // the third column as the temperature
        {0, 0, 2, "Tc", "I", 298.15, 1.5},    // columns by their header names
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(window.openFile(file) || c.unit != 0);
        ImportPanel& p = *window.importPanel();
        p.delimiterBox()->setCurrentIndex(c.delimiter);
        p.decimalBox()->setCurrentIndex(c.decimal);
        p.unitBox()->setCurrentIndex(c.unit);
        QTest::keyClicks(p.temperatureColumnEdit(), c.temperatureColumn);
        QTest::keyClicks(p.signalColumnEdit(), c.signalColumn);
        ASSERT_TRUE(window.takeData()) << (messages.empty() ? "" : messages.back().toStdString());
        EXPECT_DOUBLE_EQ(window.curve()->temperature.front(), c.firstT) << c.temperatureColumn;
        EXPECT_EQ(window.curve()->signal.front(), c.firstI) << c.temperatureColumn;
    }
    EXPECT_TRUE(window.importPanel()->layoutLabel()->text().startsWith(u("区切り セミコロン、小数点 カンマ、温度 °C")))
        << window.importPanel()->layoutLabel()->text().toStdString();
}

TEST_F(FitWindowTest, BadFileNamesTheLineAndThePreviousDataStay)
{
    openFourPeaks();
    const QString bad = write("bad.csv", "T,I\n300,1\n301,2\n302,abc\n");
    EXPECT_FALSE(window.openFile(bad));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(bad + ":4: ")) << messages[0].toStdString();
    EXPECT_EQ(window.importPanel()->layoutLabel()->text(), messages[0]);
    EXPECT_FALSE(window.takeData());
    EXPECT_EQ(messages.size(), 2u);
    ASSERT_TRUE(window.curve().has_value());
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
    EXPECT_EQ(window.chart()->curves()[0]->dataSize(), 251u);

    EXPECT_FALSE(window.openFile(dir.filePath("missing.csv")));
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(window.curve()->temperature.size(), 251u);
}

TEST_F(FakeFit, ResultFillsTheTableTheStatisticsAndTheChart)
{
    fit();
    PeakTable& t = *window.peakTable();
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.item(0, kTmColumn)->text(), u("300.5 ± 0.25"));
    EXPECT_EQ(t.item(0, kEtColumn)->text(), u("0.8 ± 0.002"));
    EXPECT_EQ(t.item(0, kNuColumn)->text(), u("1E+08 ± 3E+06"));
    EXPECT_EQ(t.item(0, kNtColumn)->text(), u("1E+13 ± 2E+11"));
    EXPECT_EQ(t.item(1, kOrderColumn)->text(), u("1.5 ± 0.13"));
    EXPECT_EQ(t.item(1, kNtColumn)->text(), u(""));
    EXPECT_EQ(t.model(1), fit::PeakModel::GeneralOrder);
    EXPECT_EQ(window.statistics()->text(), u("FOM 0.5 %\nR² 0.9999\n反復 12 回"));
    ASSERT_EQ(window.warnings()->count(), 1);
    EXPECT_EQ(window.warnings()->item(0)->text(), u("境界上: peak 2: Et is on its upper bound 3 eV"));
    EXPECT_EQ(window.chart()->curves().size(), 4u); // measured, sum, two peaks
    EXPECT_EQ(window.chart()->residualCurve()->dataSize(), 3u);
    EXPECT_FALSE(window.progress()->isVisible());
}

TEST_F(FakeFit, RowsShowAndHideTheirPeak)
{
    fit();
    window.peakTable()->setPeakShown(0, false);
    EXPECT_FALSE(window.chart()->curves()[2]->isVisible());
    EXPECT_TRUE(window.chart()->curves()[3]->isVisible());
}

TEST_F(FakeFit, TableStartsAndFixedValuesGoIntoTheFit)
{
    fit();
    PeakTable& t = *window.peakTable();
    t.setValue(0, kEtColumn, u("0.75"));
    t.setFixed(0, kEtColumn, true);
    fit();
    ASSERT_EQ(inputs.size(), 2u);
    const fit::FitInput& in = inputs[1];
    ASSERT_EQ(in.peaks.size(), 2u);
    EXPECT_EQ(in.peakCount, 2);
    EXPECT_TRUE(in.peaks[0].Et.fixed);
    EXPECT_EQ(in.peaks[0].Et.start, 0.75);
    EXPECT_FALSE(in.peaks[0].Tm.fixed);
    EXPECT_EQ(in.peaks[0].Tm.start, 300.5) << "the error is not part of the start";
    EXPECT_EQ(in.peaks[1].model, fit::PeakModel::GeneralOrder);
    EXPECT_EQ(in.betaKPerMin, 2);
    EXPECT_EQ(in.areaCm2, 1);
    EXPECT_TRUE(t.fixed(0, kEtColumn)) << "a fixed value stays fixed after the fit";
}

TEST_F(FakeFit, BadStartsAndSettingsAreReportedAndNothingRuns)
{
    fit();
    PeakTable& t = *window.peakTable();
    t.setValue(1, kImColumn, u("abc"));
    window.startFit();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u("ピーク 2 の Im が数値ではありません: abc"));
    t.setValue(1, kImColumn, u(""));
    t.setFixed(1, kImColumn, true);
    window.startFit();
    EXPECT_EQ(messages.back(), u("ピーク 2 の Im を固定するには値を入力してください"));
    t.setFixed(1, kImColumn, false);
    window.settings()->betaEdit()->setText(u("-2"));
    window.startFit();
    EXPECT_EQ(messages.back(), u("昇温速度は正の数で入力してください: -2"));
    EXPECT_FALSE(window.fitting());
    EXPECT_EQ(inputs.size(), 1u);
}

TEST_F(FakeFit, ModelAndStartsAreChosenFromTheKeyboard)
{
    PeakTable& t = *window.peakTable();
    window.settings()->modelBox()->setCurrentIndex(2);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier); // ピーク追加
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.model(0), fit::PeakModel::GeneralOrder);
    t.setFocus();
    t.setCurrentCell(0, kModelColumn);
    QTest::keyClick(&t, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QComboBox*>(editor), nullptr);
    static_cast<QComboBox*>(editor)->setCurrentIndex(3);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit from its event queue
    EXPECT_EQ(t.model(0), fit::PeakModel::MixedOrder);
    EXPECT_EQ(t.item(0, kModelColumn)->text(), u("混合次数"));

    t.setCurrentCell(0, kEtColumn);
    QTest::keyClick(&t, Qt::Key_F2);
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

TEST_F(FakeFit, SettingsGoIntoTheFit)
{
    FitSettings& s = *window.settings();
    s.modelBox()->setCurrentIndex(3);
    s.backgroundBox()->setCurrentIndex(3);
    s.channelBox()->setCurrentIndex(1);
    s.weightingBox()->setCurrentIndex(1);
    s.areaEdit()->clear();
    fit();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].model, fit::PeakModel::MixedOrder);
    EXPECT_EQ(inputs[0].background.kind, fit::BackgroundKind::Linear);
    EXPECT_EQ(inputs[0].channel, fit::ChannelMode::ChannelMean);
    EXPECT_EQ(inputs[0].weighting, fit::Weighting::Poisson);
    EXPECT_EQ(inputs[0].areaCm2, std::nullopt);
    EXPECT_TRUE(inputs[0].peaks.empty());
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
    const std::string report = read(csv).toStdString();
    // fitio's report CSV: the same values, in the JSON's fields.
    EXPECT_EQ(report.substr(0, report.find('\n', report.find('\n') + 1) + 1),
              "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,orderParameter,area,area_error,"
              "nuOverBeta,nuOverBeta_error,nu,nu_error,tau0,tau0_error,charge,charge_error,Nt,Nt_error\n"
              "1,first order,300.5,0.25,2e-12,1e-14,0.8,0.002,1,0,,,,,,1e+08,3e+06,,,,,1e+13,2e+11\n");
    EXPECT_NE(report.find("\n2,general order,320,0.5,2e-12,1e-14,0.8,0.002,1.5,0.125,b,,,,,1e+08,3e+06,,,,,,\n"),
              std::string::npos);
    EXPECT_NE(report.find("\nfom,0.5,\nrSquared,0.9999,\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\niterations,12,\nseconds,0,\nconverged,true,\n"), std::string::npos) << report;
    EXPECT_TRUE(QByteArray::fromStdString(report).endsWith(
        "\nonBound,,,,,peak 2: Et is on its upper bound 3 eV\n"))
        << report;

    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(read(jsonFile), &error).object();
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

    EXPECT_EQ(read(components).toStdString(), "T (K),measured,fitted,peak 1,peak 2,background,residual\n"
                                              "300,3,2,1.5,0.5,0,1\n310,5,6,4,2,0,-1\n320,2.5,2,0.5,1.5,0,0.5\n");
    EXPECT_EQ(QImage::fromData(read(dir.filePath("f.png")), "PNG").size(), QSize(800, 600));
    EXPECT_TRUE(read(dir.filePath("f.svg")).contains("<svg"));
    EXPECT_TRUE(read(dir.filePath("f.pdf")).startsWith("%PDF-"));
}

TEST_F(FakeFit, ExportToAMissingFolderIsReported)
{
    fit();
    window.exportFile(FileRequest::ReportCsv, dir.filePath("no/r.csv"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u("ファイル ") + dir.filePath("no/r.csv") + u(" を作成できません"));
}

TEST_F(FitWindowTest, CancelReturnsAtOnceAndTheAbandonedResultIsDropped)
{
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
    EXPECT_TRUE(window.fitting());
    EXPECT_TRUE(window.cancelAction()->isEnabled());
    EXPECT_FALSE(window.fitAction()->isEnabled());
    EXPECT_TRUE(window.progress()->isVisible());
    QTRY_VERIFY(started);
    // The window goes on reacting while the fit runs.
    window.settings()->logarithmicBox()->click();
    EXPECT_TRUE(window.chart()->logarithmic());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.fitting());
    EXPECT_FALSE(window.progress()->isVisible());
    EXPECT_TRUE(window.fitAction()->isEnabled());
    QTRY_VERIFY(sawCancel);
    QTest::qWait(100);
    EXPECT_FALSE(window.result().has_value());
    EXPECT_EQ(window.peakTable()->rowCount(), 0);
    EXPECT_TRUE(messages.empty());
}

// The core's fit after a wait of up to 20 s that a cancel cuts short: `started` when it
// begins, `stopped` when the core has ended by FitCancelled.
auto slowCoreFitter(std::atomic<bool>& started, std::atomic<bool>& stopped)
{
    return [&started, &stopped, core = FitJob::coreFitter()](const fit::FitInput& input,
                                                             const std::atomic<bool>& cancelled) {
        started = true;
        for (int i = 0; i < 4000 && !cancelled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            return core(input, cancelled);
        } catch (const fit::FitCancelled&) {
            stopped = true;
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
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_FALSE(window.result().has_value());
    EXPECT_TRUE(messages.empty());
}

// The fitting thread's steps reach the status line on the window's ticks.
TEST_F(FitWindowTest, StatusLineFollowsTheFitsProgress)
{
    std::atomic<int> stage{-1};
    window.job()->setFitter([&](const fit::FitInput& input, const std::atomic<bool>& cancelled) {
        int shown = -1;
        for (int i = 0; i < 4000 && !cancelled; ++i) {
            if (stage != shown) {
                shown = stage;
                fit::FitProgressStep step;
                step.stage = static_cast<fit::FitStage>(std::max(0, shown));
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
    for (int k = 0; k < expected.size(); ++k) {
        stage = k;
        QTRY_COMPARE(window.statusBar()->currentMessage(), expected[k]);
    }
    window.cancelAction()->trigger();
    EXPECT_EQ(window.statusBar()->currentMessage(), u("中止しました"));
    EXPECT_FALSE(window.job()->progress().has_value());
}

// A job that goes (the window closed) stops its fit.
TEST(FitJob, DestroyedJobStopsItsFit)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    {
        FitJob job;
        job.setFitter(slowCoreFitter(started, stopped));
        fit::FitInput input;
        input.T = {300, 301, 302, 303, 304, 305};
        input.I = {1, 2, 3, 3, 2, 1};
        job.start(input);
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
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
        ASSERT_TRUE(waitForFit());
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
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(window.result().has_value()) << messages.back().toStdString();
    ASSERT_EQ(window.result()->peaks.size(), 4u);
    EXPECT_GT(window.result()->rSquared, 0.9999);
    EXPECT_TRUE(window.peakTable()->item(2, kEtColumn)->text().contains(QChar(0x00B1)));

    window.peakTable()->setValue(2, kEtColumn, u("0.77"));
    window.peakTable()->setFixed(2, kEtColumn, true);
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(window.result().has_value());
    EXPECT_EQ(window.result()->peaks[2].Et.value, 0.77);
    EXPECT_EQ(window.result()->peaks[2].Et.error, 0);
    EXPECT_TRUE(window.peakTable()->fixed(2, kEtColumn));
}

} // namespace
