/*
 * Drives a fit chart through its public methods and checks what its curves, axes and saved
 * pictures hold. Most tests hand fixed data to setData and then read the Qwt curves back by
 * position, so the order of the chart's curve lists is part of what is checked. The later tests
 * save charts into a temporary folder and examine the bytes written there. A test builds its own
 * chart, so nothing carries over from one test to the next. The charts are Qt widgets, so a
 * QApplication must exist before the first of them is built.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include "calc/Exceptions.h"
#include "fitchart/FitChart.h"
#include "fitchart/FitChartRenderer.h"
#include "platform/ChartZoomer.h"

namespace {

using tsc::fitchart::FitChart;
using tsc::fitchart::FitChartData;

// Three points, two peaks, a constant background, and a fit that misses by 1, -1, 0.5.
FitChartData twoPeaks()
{
    FitChartData d;
    d.T = {300, 310, 320};
    d.I = {3, 5, 2.5};
    // Each fitted value is the sum of both peaks and the background at its point: 1 + 0.5 + 0.5 =
    // 2, 4 + 1.5 + 0.5 = 6, 0.5 + 1 + 0.5 = 2. The numbers are exact in binary, so the tests can
    // compare doubles with ==. Keep both properties when changing a value here.
    d.fitted = {2, 6, 2};
    // One inner list per peak, with one value per temperature in d.T.
    d.components = {{1, 4, 0.5}, {0.5, 1.5, 1}};
    d.background = {0.5, 0.5, 0.5};
    d.peakNames = {"ピーク 1", "ピーク 2"};
    d.signalUnit = "A";
    return d;
}

// Keeps the order of curves(), so comparing the result checks the order of the legend entries as
// well as their texts.
std::vector<QString> titles(const FitChart& chart)
{
    std::vector<QString> all;
    for (const QwtPlotCurve* c : chart.curves())
        all.push_back(c->title().text());
    return all;
}

// Reads the samples back from the Qwt curve, so a test sees the points the curve holds after any
// filtering, not the numbers that went in.
std::vector<double> ys(const QwtPlotCurve* curve)
{
    std::vector<double> y;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        y.push_back(curve->sample(i).y());
    return y;
}

TEST(FitChart, LegendNamesMeasuredFittedEachPeakAndBackground)
{
    FitChart chart;
    chart.setData(twoPeaks());
    const std::vector<QString> expected{QString::fromUtf8("測定値"), QString::fromUtf8("当てはめ"),
                                        QString::fromUtf8("ピーク 1"), QString::fromUtf8("ピーク 2"),
                                        QString::fromUtf8("バックグラウンド")};
    EXPECT_EQ(titles(chart), expected);
    // The positions used from here on: 0 measured, 1 fitted, 2 and 3 the peaks, 4 the background.
    const auto curves = chart.curves();
    EXPECT_NE(curves[2]->pen().color(), curves[3]->pen().color());
    // peakColor counts peaks from 0, so peak 0 is the curve at position 2.
    EXPECT_EQ(curves[2]->pen().color(), tsc::fitchart::peakColor(0));
    // A peak is drawn by itself, without the background under it; with the background added these
    // would be 1, 2 and 1.5.
    EXPECT_EQ(ys(curves[3]), (std::vector<double>{0.5, 1.5, 1}));
}

// The two peak names stay in the data here. No peak curve may come from them, as there are no
// components to draw.
TEST(FitChart, MeasuredCurveAloneBeforeAFit)
{
    FitChart chart;
    FitChartData d = twoPeaks();
    d.fitted.clear();
    d.components.clear();
    d.background.clear();
    chart.setData(d);
    EXPECT_EQ(titles(chart), std::vector<QString>{QString::fromUtf8("測定値")});
    // The residual curve exists even without a fit and is then empty, so callers may use the
    // pointer.
    EXPECT_EQ(chart.residualCurve()->dataSize(), 0u);
}

TEST(FitChart, SignalAxisTitleFromTheHeadersNameAndUnit)
{
    // The title is the name followed by the unit in brackets. A name that equals its unit apart
    // from case stands alone, in its own spelling, and "arbitrary" or an empty unit both read
    // 任意単位. An empty name is replaced by 信号.
    const struct {
        const char* name;
        const char* unit;
        const char* title;
    } cases[] = {
        {"I", "A", "I (A)"},
        {"counts", "counts", "counts"},
        {"Counts", "counts", "Counts"},
        {"Signal", "pA", "Signal (pA)"},
        {"TL", "arbitrary", "TL (任意単位)"},
        {"", "arbitrary", "信号 (任意単位)"},
        {"", "", "信号 (任意単位)"},
        {"", "A", "信号 (A)"},
    };
    // One chart serves all cases, so each setData must also replace the title the case before it
    // left.
    FitChart chart;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FitChartData d = twoPeaks();
        d.signalName = c.name;
        d.signalUnit = c.unit;
        chart.setData(d);
        EXPECT_EQ(chart.curvePane()->axisTitle(QwtPlot::yLeft).text(), QString::fromUtf8(c.title));
    }
}

TEST(FitChart, ResidualPaneShowsMeasuredMinusFitted)
{
    FitChart chart;
    chart.setData(twoPeaks());
    // 3 - 2 = 1, 5 - 6 = -1, 2.5 - 2 = 0.5: a positive residual means the fit lies below the
    // measurement.
    EXPECT_EQ(ys(chart.residualCurve()), (std::vector<double>{1, -1, 0.5}));
}

// Two files of a series, the second fitted 0.5 low at each of its points, on the one
// curve's data (which the series' curves replace).
FitChartData twoFiles()
{
    FitChartData d = twoPeaks();
    // Each entry is a file's name, temperatures, signal and fitted values. The files differ in
    // length and in temperatures, the first has no fit, and the second ends on a negative signal,
    // which the logarithmic check relies on.
    d.overlay = {{"b1.csv", {300, 310}, {1, 2}, {}}, {"b2.csv", {305, 315, 325}, {3, 4, -1}, {2.5, 3.5, -1.5}}};
    return d;
}

TEST(FitChart, SeriesOverlaysEachFileInItsColourInPlaceOfTheOneCurve)
{
    FitChart chart;
    chart.setData(twoFiles());
    EXPECT_EQ(titles(chart), (std::vector<QString>{"b1.csv", "b2.csv"}));
    ASSERT_EQ(chart.overlayPoints().size(), 2u);
    EXPECT_EQ(ys(chart.overlayPoints()[1]), (std::vector<double>{3, 4, -1}));
    EXPECT_EQ(chart.overlayPoints()[1]->sample(2).x(), 325);
    EXPECT_NE(chart.overlayPoints()[0]->pen().color(), chart.overlayPoints()[1]->pen().color());
    // A file's fitted curve and residual in its colour; one without a fit has neither.
    ASSERT_EQ(chart.overlayFits().size(), 1u);
    ASSERT_EQ(chart.overlayResiduals().size(), 1u);
    // The list of fits skips files without one, so its index 0 belongs to file 1 here. Positions
    // in overlayFits and overlayPoints must not be paired.
    EXPECT_EQ(chart.overlayFits()[0]->pen().color(), chart.overlayPoints()[1]->pen().color());
    EXPECT_EQ(ys(chart.overlayResiduals()[0]), (std::vector<double>{0.5, 0.5, 0.5}));
    // The fitted curve stays out of the legend, so a file has one entry there, that of its points.
    EXPECT_FALSE(chart.overlayFits()[0]->testItemAttribute(QwtPlotItem::Legend));
    EXPECT_FALSE(chart.residualCurve()->isVisible());
    // Walks over every curve attached to the pane, not just those the chart's lists return, so a
    // leftover of the single curve would be found. Such curves may stay attached but must be
    // hidden.
    for (QwtPlotItem* item : chart.curvePane()->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const bool series = std::count(chart.overlayPoints().begin(), chart.overlayPoints().end(), item) +
                            std::count(chart.overlayFits().begin(), chart.overlayFits().end(), item);
        EXPECT_TRUE(series || !item->isVisible())
            << item->title().text().toStdString() << " of the one curve drawn with a series";
    }

    // On a logarithmic axis the value that is not positive is left out, as for one curve.
    chart.setLogarithmic(true);
    EXPECT_EQ(ys(chart.overlayPoints()[1]), (std::vector<double>{3, 4}));
    // The one curve again: the series' curves go.
    chart.setData(twoPeaks());
    EXPECT_TRUE(chart.overlayPoints().empty());
    EXPECT_TRUE(chart.residualCurve()->isVisible());
    // Measured, fitted, two peaks and the background.
    EXPECT_EQ(chart.curves().size(), 5u);
}

TEST(FitChart, HidingAPeakLeavesTheOthersAndTheSum)
{
    FitChart chart;
    chart.setData(twoPeaks());
    // The argument is the peak's index from 0, so peak 1 is the curve at position 3.
    chart.setPeakShown(1, false);
    const auto curves = chart.curves();
    // Position 1 is the fitted sum. It keeps showing the hidden peak's share, because hiding
    // changes what is visible and not the fit.
    EXPECT_TRUE(curves[1]->isVisible());
    EXPECT_TRUE(curves[2]->isVisible());
    EXPECT_FALSE(curves[3]->isVisible());
    chart.setPeakShown(1, true);
    EXPECT_TRUE(chart.curves()[3]->isVisible());
}

TEST(FitChart, LogarithmicAxisLeavesOutValuesThatAreNotPositive)
{
    FitChart chart;
    FitChartData d = twoPeaks();
    // One value of each sign; only 1e-12 has a logarithm.
    d.I = {1e-12, 0, -1e-13};
    chart.setData(d);
    EXPECT_EQ(chart.curves()[0]->dataSize(), 3u);
    chart.setLogarithmic(true);
    EXPECT_NE(dynamic_cast<QwtLogScaleEngine*>(chart.curvePane()->axisScaleEngine(QwtPlot::yLeft)), nullptr);
    EXPECT_EQ(ys(chart.curves()[0]), std::vector<double>{1e-12});
    // The residual keeps its sign on its own linear axis.
    EXPECT_EQ(chart.residualCurve()->dataSize(), 3u);
}

TEST(FitChart, AxisLabelsInTheToolsFormsWithTheLocalesSeparators)
{
    struct Case {
        tsc::LocaleSeparators separators;
        double current;
        const char* currentLabel;
        double temperature;
        const char* temperatureLabel;
    };
    // Separators are given as decimal mark, then thousands mark. Currents are rounded to two
    // decimals with a two-digit exponent, so 1.37183e-9 gives 1,37E-09. Temperatures are grouped
    // in thousands and rounded to three decimals, so 1234.5678 gives 1.234,568. Trailing zeros are
    // dropped, as in 2.5E-10.
    const Case cases[] = {
        {{".", ","}, 2.5e-10, "2.5E-10", 1234.5, "1,234.5"},
        {{",", "."}, 1.37183e-9, "1,37E-09", 1234.5678, "1.234,568"},
    };
    for (const Case& c : cases) {
        FitChart chart;
        chart.setSeparators(c.separators);
        // The label is asked of the scale directly, so neither data nor a visible window is
        // needed.
        const QwtScaleDraw* current = chart.curvePane()->axisScaleDraw(QwtPlot::yLeft);
        const QwtScaleDraw* temperature = chart.residualPane()->axisScaleDraw(QwtPlot::xBottom);
        EXPECT_EQ(current->label(c.current).text().toStdString(), c.currentLabel);
        EXPECT_EQ(temperature->label(c.temperature).text().toStdString(), c.temperatureLabel);
    }
}

TEST(FitChart, ResidualPaneFollowsTheZoomAndTheFullView)
{
    FitChart chart;
    chart.resize(600, 500);
    chart.show();
    chart.setData(twoPeaks());
    // Lets Qt handle the pending show and layout events before the zoom.
    QCoreApplication::processEvents();
    // The rectangle is in axis values: temperature across, signal upwards.
    chart.zoomer()->zoom(QRectF(QPointF(305, 0), QPointF(315, 6)));
    QCoreApplication::processEvents();
    const QwtInterval upper = chart.curvePane()->axisInterval(QwtPlot::xBottom);
    EXPECT_EQ(upper.minValue(), 305);
    EXPECT_EQ(upper.maxValue(), 315);
    EXPECT_EQ(chart.residualPane()->axisInterval(QwtPlot::xBottom), upper);
    chart.zoomer()->showFullView();
    QCoreApplication::processEvents();
    // The full view runs from the first to the last temperature of the data, 300 to 320.
    EXPECT_EQ(chart.residualPane()->axisInterval(QwtPlot::xBottom).minValue(), 300);
    EXPECT_EQ(chart.residualPane()->axisInterval(QwtPlot::xBottom).maxValue(), 320);
}

// Gives each test a new temporary folder, which QTemporaryDir deletes with its contents when the
// test ends.
class FitChartFiles : public testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QByteArray contents(const QString& name) const
    {
        QFile f(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. If the file does not open, the bytes come back empty and the
        // caller's check fails too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(FitChartFiles, EachFormatByItsExtension)
{
    FitChart chart;
    chart.setData(twoPeaks());
    tsc::fitchart::saveFitChart(chart, path("fit.png"), {640, 480});
    // The upper-case extension shows that case does not matter. No size is passed here, so the 800
    // by 600 in the viewBox below is the default.
    tsc::fitchart::saveFitChart(chart, path("fit.SVG"));
    tsc::fitchart::saveFitChart(chart, path("fit.pdf"));

    const QImage png = QImage::fromData(contents(path("fit.png")), "PNG");
    EXPECT_EQ(png.size(), QSize(640, 480));
    const QByteArray svg = contents(path("fit.SVG"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("viewBox=\"0 0 800 600\"")) << svg.left(400).toStdString();
    EXPECT_TRUE(contents(path("fit.pdf")).startsWith("%PDF-"));
    // Exactly the three pictures: saving leaves no working file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(FitChartFiles, UnknownExtensionIsRefusedAndNothingWritten)
{
    FitChart chart;
    try {
        // A bare name keeps the temporary folder's path out of the message compared below.
        tsc::fitchart::saveFitChart(chart, "fit.gif");
        FAIL() << "no error";
    } catch (const tsc::fitchart::FitChartError& e) {
        EXPECT_STREQ(e.what(), "cannot tell the picture format of 'fit.gif': use .png, .svg or .pdf");
    }
    EXPECT_FALSE(QFile::exists("fit.gif"));
}

TEST_F(FitChartFiles, AFolderThatIsMissingIsTheResultFilesError)
{
    FitChart chart;
    // The extension is a known one, so the failure comes from creating the file and has another
    // type than the refusal of a format.
    EXPECT_THROW(tsc::fitchart::saveFitChart(chart, path("no/such/fit.png")), tsc::EFCreateError);
}

TEST_F(FitChartFiles, AnOldFileIsReplacedWhole)
{
    QFile old(path("fit.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    // Closed first, so the old bytes are on disk before the chart is saved over them.
    old.close();
    FitChart chart;
    chart.setData(twoPeaks());
    tsc::fitchart::saveFitChart(chart, path("fit.png"), {200, 150});
    EXPECT_EQ(QImage::fromData(contents(path("fit.png")), "PNG").size(), QSize(200, 150));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(FitChartFiles, PlotFromDataAloneForTheCommandLine)
{
    // Takes the data and a path as std::string; the caller needs no chart of its own.
    tsc::fitchart::renderFitPlot(twoPeaks(), path("plot.pdf").toStdString(), {400, 300});
    EXPECT_TRUE(contents(path("plot.pdf")).startsWith("%PDF-"));
    EXPECT_THROW(tsc::fitchart::renderFitPlot(twoPeaks(), path("plot.bmp").toStdString()),
                 tsc::fitchart::FitChartError);
    tsc::fitchart::renderFitPlot(twoFiles(), path("series.png").toStdString(), {400, 300});
    EXPECT_EQ(QImage::fromData(contents(path("series.png")), "PNG").size(), QSize(400, 300));
}

} // namespace
