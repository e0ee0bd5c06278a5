// tscfit's series view: several files opened at once overlaid, each with its rate, fitted
// together, the result shown and exported; files that cannot be read left out by name.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QThreadPool>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include "FitWindowFixture.h"
#include "fit/ExactCurves.h"
#include "fitapp/CommandLine.h"
#include "fitapp/PeakTable.h"
#include "fitapp/SeriesTable.h"
#include "fitchart/FitChart.h"
#include "support/QStringPrinter.h"

namespace {

using namespace tsc::fitapp;
using tsc::fitapp::testing::FitWindowTest;
namespace fit = tsc::fit;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// One trap (0.8 eV, 1e8 Hz) at three rates, as tsccurve --integral exact prints it.
const char* const kRates[] = {"0.5", "1", "2"};

class SeriesView : public FitWindowTest {
protected:
    // The exact curve at `beta` K/min written as "T (K),I (A)" with every digit.
    QString writeRate(const char* beta)
    {
        const auto curve = tsc::fit::testing::exactCurve({{"0.8", "1e8", "10e12"}}, "200", "420", beta);
        std::string contents = "T (K),I (A)\n";
        char line[64];
        for (std::size_t i = 0; i < curve.T.size(); ++i) {
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", curve.T[i], curve.I[i]);
            contents += line;
        }
        const std::string name = std::string("b") + beta + ".csv";
        return write(name.c_str(), contents.c_str());
    }

    QStringList writeSeries()
    {
        QStringList files;
        for (const char* beta : kRates)
            files << writeRate(beta);
        return files;
    }

    // Each file's rate typed in the series table.
    void typeRates()
    {
        for (int row = 0; row < 3; ++row)
            window.seriesTable()->setBeta(row, QString::fromUtf8(kRates[row]));
    }

    std::vector<QString> legend() const
    {
        std::vector<QString> names;
        for (const QwtPlotCurve* c : window.chart()->curves())
            names.push_back(c->title().text());
        return names;
    }
};

TEST_F(SeriesView, ThreeFilesChosenTogetherAreOverlaidEachInItsColour)
{
    chosenFiles = writeSeries();
    window.openAction()->trigger();
    ASSERT_EQ(window.series().size(), 3u);
    EXPECT_TRUE(messages.empty());
    const tsc::fitchart::FitChart& chart = *window.chart();
    ASSERT_EQ(chart.overlayPoints().size(), 3u);
    EXPECT_EQ(legend(), (std::vector<QString>{u("b0.5.csv"), u("b1.csv"), u("b2.csv")}));
    // The step is β in K: 441, 221 and 111 points from 200 to 420 K.
    const std::size_t points[] = {441, 221, 111};
    std::set<QRgb> colours;
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(chart.overlayPoints()[k]->dataSize(), points[k]) << k;
        colours.insert(chart.overlayPoints()[k]->pen().color().rgb());
    }
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_TRUE(chart.overlayFits().empty()) << "no fitted curves before the fit";
    const SeriesTable& table = *window.seriesTable();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(2, kFileColumn)->text(), u("b2.csv"));
    EXPECT_TRUE(table.isVisibleTo(&window));
    EXPECT_EQ(window.windowTitle(), u("tscfit — 系列 (3 ファイル)"));
    EXPECT_TRUE(window.fitAction()->isEnabled());

    // One file opened again leaves the series.
    ASSERT_TRUE(window.openFile(chosenFiles[0]));
    EXPECT_TRUE(window.series().empty());
    EXPECT_TRUE(window.chart()->overlayPoints().empty());
    EXPECT_FALSE(table.isVisibleTo(&window));
}

TEST_F(SeriesView, AFileThatCannotBeReadIsNamedAndTheOthersStay)
{
    QStringList files = writeSeries();
    const QString bad = write("bad.csv", "T (K),I (A)\n300,1\n310,x\n");
    const QString missing = dir.filePath("missing.csv");
    files.insert(1, bad);
    files << missing;
    ASSERT_TRUE(window.openFiles(files));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(u("読み込めなかったファイル (2 個) を除きました:\n"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(bad + u(":3: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(missing)) << messages[0].toStdString();
    EXPECT_EQ(window.series().size(), 3u);
    EXPECT_EQ(legend(), (std::vector<QString>{u("b0.5.csv"), u("b1.csv"), u("b2.csv")}));

    // With one readable file left it opens alone; with none the series shown stays.
    messages.clear();
    ASSERT_TRUE(window.openFiles({bad, files[0]}));
    EXPECT_TRUE(window.series().empty());
    EXPECT_EQ(window.curve()->temperature.size(), 441u);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(window.openFiles({bad, missing}));
    EXPECT_EQ(window.curve()->temperature.size(), 441u);
}

TEST_F(SeriesView, CommandLineAndADropOpenASeries)
{
    const QStringList files = writeSeries();
    ASSERT_EQ(applyCommandLine(window, files), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.series().size(), 3u);

    EXPECT_TRUE(dropFiles({files[2], files[0]}));
    EXPECT_EQ(legend(), (std::vector<QString>{u("b2.csv"), u("b0.5.csv")}));
}

TEST_F(SeriesView, FittedTogetherEveryFileSharesOneEnergy)
{
    ASSERT_TRUE(window.openFiles(writeSeries()));
    typeRates();
    window.fitAction()->trigger();
    EXPECT_TRUE(window.fitting());
    ASSERT_TRUE(waitForFit());
    ASSERT_TRUE(window.seriesResult().has_value()) << (messages.empty() ? "" : messages.back().toStdString());
    const fit::SeriesResult& r = *window.seriesResult();
    ASSERT_EQ(r.peaks.size(), 1u);
    EXPECT_NEAR(r.peaks[0].Et.value, 0.8, 0.8e-6);
    EXPECT_NEAR(r.peaks[0].nu.value, 1e8, 1e8 * 1e-5);
    EXPECT_TRUE(r.warnings.empty());

    // One row of shared values: Et, ν and the order with their errors; Tm and Im differ per file.
    const PeakTable& peaks = *window.peakTable();
    ASSERT_EQ(peaks.rowCount(), 1);
    EXPECT_TRUE(peaks.item(0, kEtColumn)->text().startsWith(u("0.8"))) << peaks.item(0, kEtColumn)->text().toStdString();
    EXPECT_TRUE(peaks.item(0, kEtColumn)->text().contains(u(" ± ")));
    EXPECT_TRUE(peaks.item(0, kNuColumn)->text().contains(u(" ± ")));
    EXPECT_TRUE(peaks.item(0, kTmColumn)->text().isEmpty());
    // Per file its FOM, its own fit's, and the peak's charge.
    const SeriesTable& files = *window.seriesTable();
    ASSERT_EQ(files.columnCount(), kFirstChargeColumn + 1);
    EXPECT_EQ(files.horizontalHeaderItem(kFirstChargeColumn)->text(), u("Q1 (C)"));
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(files.item(row, kSeriesFomColumn)->text().isEmpty()) << row;
        EXPECT_FALSE(files.item(row, kAloneFomColumn)->text().isEmpty()) << row;
        EXPECT_TRUE(files.item(row, kFirstChargeColumn)->text().contains(u(" ± "))) << row;
    }
    EXPECT_TRUE(window.statistics()->text().startsWith(u("一括 FOM "))) << window.statistics()->text().toStdString();
    EXPECT_EQ(window.chart()->overlayFits().size(), 3u);
    EXPECT_EQ(window.chart()->overlayResiduals().size(), 3u);
    EXPECT_EQ(window.chart()->overlayResiduals()[1]->dataSize(), 221u);

    // The series' report as tsccurve fit --global writes it.
    const QString report = dir.filePath("series.txt");
    const QString json = dir.filePath("series.json");
    window.exportFile(FileRequest::SeriesReportText, report);
    window.exportFile(FileRequest::ReportJson, json);
    const QString table = QString::fromUtf8(read(report));
    // The criterion of a series fitted exactly is the logarithm of the residuals' rounding,
    // which the single fits' last bits move: the text around it is exact.
    EXPECT_TRUE(table.startsWith(u("series of 3 files fitted together: 773 points, 1 peak (chosen by joint BIC from 1 to 1: -")))
        << table.toStdString();
    EXPECT_TRUE(table.section(QLatin1Char('\n'), 0, 0).endsWith(u(") with Et, ν and order shared, 5 free parameters")))
        << table.toStdString();
    EXPECT_TRUE(table.contains(u("\nshared peak 1: first order\n  Et     0.8")));
    EXPECT_TRUE(table.contains(u("  ") + dir.filePath("b1.csv") + u(": β 1 K/min, FOM ")));
    const QJsonObject object = QJsonDocument::fromJson(read(json)).object();
    const QJsonObject series = object["series"].toObject();
    EXPECT_EQ(series["files"].toArray().size(), 3);
    EXPECT_EQ(series["files"].toArray()[2].toString(), dir.filePath("b2.csv"));
    EXPECT_NEAR(series["peaks"].toArray()[0].toObject()["Et"].toObject()["value"].toDouble(), 0.8, 0.8e-6);
    EXPECT_EQ(object["files"].toArray().size(), 3);
    // One curve's CSV tables have no series form.
    EXPECT_TRUE(messages.empty());
}

// The fit's input from the table's rates and the settings' one, and the core's warning
// about one file shown by its name.
TEST_F(SeriesView, RatesPerFileOrOneForAllAndTheWarningNamesItsFile)
{
    std::vector<fit::SeriesInput> inputs;
    window.job()->setSeriesFitter([&](const fit::SeriesInput& in, const std::atomic<bool>&) {
        inputs.push_back(in);
        fit::SeriesResult r;
        fit::SeriesPeak peak;
        peak.Et = {0.8, 0.0001};
        peak.nu = {1e8, 2e5};
        peak.order = {1, 0};
        r.peaks = {peak};
        for (const fit::FitInput& curve : in.curves) {
            fit::FitResult c;
            c.fitted = curve.I;
            c.fom = 0.25;
            fit::PeakResult p;
            p.charge = fit::Estimate{1.6e-6, 1e-9};
            c.peaks = {p};
            r.curves.push_back(c);
            r.singles.push_back(c);
        }
        r.curves[1].fom = 3;
        r.fom = 1.25;
        r.warnings = {{1, "curve 2: FOM 3 % with the shared parameters against 0.25 % fitted alone: "
                          "one set of parameters does not describe it"}};
        return r;
    });
    ASSERT_TRUE(window.openFiles(writeSeries()));
    window.seriesTable()->setBeta(1, u("4"));
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_EQ(inputs[0].curves.size(), 3u);
    // 2 K/min, the settings' rate, for the files without one of their own.
    EXPECT_EQ(inputs[0].curves[0].betaKPerMin, 2.0);
    EXPECT_EQ(inputs[0].curves[1].betaKPerMin, 4.0);
    EXPECT_EQ(inputs[0].curves[2].betaKPerMin, 2.0);
    EXPECT_EQ(inputs[0].curves[2].T.size(), 111u);
    EXPECT_FALSE(inputs[0].peakCount.has_value()) << "an empty peak table: the count is chosen";

    ASSERT_EQ(window.warnings()->count(), 1);
    EXPECT_EQ(window.warnings()->item(0)->text(),
              u("共通の値に合わないファイル: b1.csv: FOM 3 % with the shared parameters against 0.25 % "
                "fitted alone: one set of parameters does not describe it"));
    EXPECT_TRUE(window.seriesTable()->item(1, kSeriesFomColumn)->toolTip().startsWith(u("b1.csv: FOM 3 %")));
    EXPECT_TRUE(window.seriesTable()->item(0, kSeriesFomColumn)->toolTip().isEmpty());

    // A count from the table's rows, and a rate that is no number refused before any fit.
    window.peakTable()->setValue(0, kEtColumn, u("0.75"));
    window.fitAction()->trigger();
    ASSERT_TRUE(waitForFit());
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[1].peakCount, 1);
    EXPECT_EQ(inputs[1].curves[0].peaks.at(0).Et.start, 0.75);
    window.seriesTable()->setBeta(2, u("x"));
    window.fitAction()->trigger();
    EXPECT_FALSE(window.fitting());
    EXPECT_EQ(inputs.size(), 2u);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), u("b2.csv の昇温速度は正の数で入力してください: x"));
}

// Cancel reaches every file's own fit in the core: the series stops and its threads end.
TEST_F(SeriesView, CancelStopsTheSeriesFit)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    window.job()->setSeriesFitter([&, core = FitJob::coreSeriesFitter()](const fit::SeriesInput& in,
                                                                         const std::atomic<bool>& cancelled) {
        started = true;
        for (int i = 0; i < 4000 && !cancelled; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            return core(in, cancelled);
        } catch (const fit::FitError& e) {
            stopped = std::string(e.what()) == "curve 1: cancelled";
            throw;
        }
    });
    ASSERT_TRUE(window.openFiles(writeSeries()));
    typeRates();
    window.fitAction()->trigger();
    EXPECT_TRUE(window.fitting());
    EXPECT_EQ(window.statusBar()->currentMessage(), u("一括当てはめ中…"));
    QTRY_VERIFY(started);
    window.cancelAction()->trigger();
    EXPECT_FALSE(window.fitting());
    EXPECT_TRUE(window.fitAction()->isEnabled());
    QTRY_VERIFY(stopped);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.seriesResult().has_value());
    EXPECT_TRUE(messages.empty());
}

} // namespace
