/*
 * Checks the chart that setUpChart1 builds: first its settings while the series is empty, then its
 * fonts and axis label formats, and last the points a calculation stores in it. Chart1Fixture
 * makes the chart and series afresh in each test, so no state passes from one to the next. The
 * calculating tests compare the points that calculate returns, in computed order, with the series'
 * value lists, which hold them in rising temperature.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QFontInfo>
#include <qwt_plot_layout.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include "ChartFixture.h"
#include "calc/Exceptions.h"
#include "output/ListingLine.h"
#include "platform/PointLegend.h"

namespace {

using tsc::test::Chart1Fixture;

// Compares the bytes, so a difference in the last binary digit counts, as does 0.0 against -0.0,
// which == takes as equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Chart1, HoldsTheStoredSettings)
{
    Chart1Fixture f;
    EXPECT_EQ(f.chart.size(), QSize(593, 465));
    EXPECT_EQ(f.chart.SeriesCount(), 1);
    EXPECT_EQ(f.chart.Series(0), f.series);
    EXPECT_EQ(f.chart.title().text(), "TChart");
    EXPECT_EQ(f.chart.title().color(), QColor(Qt::blue));
    EXPECT_EQ(f.chart.canvasBackground(), f.chart.palette().brush(QPalette::Window)) << "the wall unfilled";
    EXPECT_EQ(f.chart.axisValuesFormat(QwtPlot::yLeft), "#.##E+00");
    EXPECT_EQ(f.chart.axisValuesFormat(QwtPlot::xBottom), "#,##0.###");
    EXPECT_EQ(f.chart.plotLayout()->legendPosition(), QwtPlot::RightLegend);
    for (const auto axis : {QwtPlot::yLeft, QwtPlot::xBottom})
        EXPECT_TRUE(f.chart.axisTitle(axis).isEmpty()) << axis;

    EXPECT_EQ(f.series->SeriesColor(), QColor(Qt::red));
    EXPECT_EQ(f.series->pen().color(), QColor(Qt::red));
    EXPECT_EQ(f.series->pen().widthF(), 1.0);
    EXPECT_EQ(f.series->pen().style(), Qt::SolidLine);
    EXPECT_EQ(f.series->symbol(), nullptr);
    EXPECT_EQ(f.series->xAxis(), QwtPlot::xBottom);
    EXPECT_EQ(f.series->yAxis(), QwtPlot::yLeft);
    EXPECT_EQ(f.series->values().count(), 0u);
}

TEST(Chart1, DrawsLabelsAndLegendInMinchoTwelvePixelsBlack)
{
    Chart1Fixture f;
    // QFontInfo reports the face the system really matched, where QFont::family() would only
    // repeat the name asked for.
    const QString face = QFontInfo(tsc::chartFont()).family();
    EXPECT_TRUE(face == QStringLiteral("ＭＳ Ｐ明朝") || face == "IPAPMincho") << face.toStdString();
    for (const auto axis : {QwtPlot::yLeft, QwtPlot::xBottom}) {
        const QFont font = f.chart.axisWidget(axis)->font();
        EXPECT_EQ(QFontInfo(font).family(), face) << axis;
        // pixelSize() is -1 for a font sized in points, so this also shows that the size was set
        // in pixels.
        EXPECT_EQ(font.pixelSize(), 12) << axis;
        EXPECT_EQ(f.chart.axisWidget(axis)->palette().color(QPalette::Text), QColor(Qt::black));
    }
    EXPECT_EQ(QFontInfo(f.chart.pointLegend()->font()).family(), face);
    EXPECT_EQ(f.chart.pointLegend()->font().pixelSize(), 12);
}

TEST(Chart1, LabelsTheAxesWithTheLocaleSeparators)
{
    Chart1Fixture f;
    const QwtScaleDraw* left = f.chart.axisScaleDraw(QwtPlot::yLeft);
    const QwtScaleDraw* bottom = f.chart.axisScaleDraw(QwtPlot::xBottom);
    EXPECT_EQ(left->label(2.5e-10).text(), "2.5E-10");
    EXPECT_EQ(left->label(0).text(), "0E+00");
    // Three decimals at most, rounded: 1234.5678 becomes 1234.568, then the group separator goes
    // in.
    EXPECT_EQ(bottom->label(1234.5678).text(), "1,234.568");
    // The decimal separator comes first, the group separator second. The scale draws fetched above
    // are used again below, so the change has to reach the existing objects.
    f.chart.setSeparators({",", "."});
    EXPECT_EQ(left->label(2.5e-10).text(), "2,5E-10");
    EXPECT_EQ(bottom->label(1234.5678).text(), "1.234,568");
}

TEST(Chart1, HoldsTheDefaultRunsPointsAsTheListingShowsThem)
{
    Chart1Fixture f;
    const auto computed = f.calculate(tsc::initialParameterTexts());
    const tsc::SeriesValueLists& points = f.series->values();
    // 200 to 400 in steps of 2, both ends included: 200 / 2 + 1 = 101.
    ASSERT_EQ(points.count(), 101u);
    for (std::size_t i = 0; i < points.count(); ++i) {
        EXPECT_TRUE(sameBits(points.xValue(i), computed[i].Temp)) << i;
        EXPECT_TRUE(sameBits(points.yValue(i), computed[i].Current)) << i;
        EXPECT_EQ(points.xValue(i), 200.0 + 2.0 * static_cast<double>(i)) << i;
        EXPECT_EQ(points.color(i), tsc::kDefaultColor);
        EXPECT_EQ(points.label(i), "");
    }
    EXPECT_EQ(tsc::ListingLine({points.xValue(0), points.yValue(0)}, "."),
              "200       1.09217606917006E-18");
    // Row 89 is 200 + 2 * 89 = 378, the temperature where the curve peaks.
    EXPECT_EQ(tsc::ListingLine({points.xValue(89), points.yValue(89)}, "."),
              "378       1.37183003969862E-9");
    // Currents near 1e-18 and 1e-9 both come out as 0 in the legend's number format, unlike in the
    // listing.
    EXPECT_EQ(f.chart.pointLegend()->rowText(0), "0 ");
    EXPECT_EQ(f.chart.pointLegend()->rowText(89), "0 ");
}

TEST(Chart1, PutsFallingTemperaturesLowestFirst)
{
    Chart1Fixture f;
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit6 = "-2";  // β
    texts.Edit1 = "100"; // Te
    const auto computed = f.calculate(texts);
    const tsc::SeriesValueLists& points = f.series->values();
    // From 200 down to 100 in steps of 2: 100 / 2 + 1 = 51 points, so computed[k] sits at row 50 -
    // k.
    ASSERT_EQ(points.count(), 51u);
    ASSERT_EQ(computed.front().Temp, 200);
    EXPECT_EQ(points.xValue(0), 100);
    EXPECT_EQ(points.xValue(50), 200);
    for (std::size_t i = 0; i < points.count(); ++i) {
        EXPECT_TRUE(sameBits(points.xValue(i), computed[50 - i].Temp)) << i;
        EXPECT_TRUE(sameBits(points.yValue(i), computed[50 - i].Current)) << i;
    }
}

TEST(Chart1, SecondCalculationReplacesTheFirstAndABadTextLeavesItEmpty)
{
    Chart1Fixture f;
    f.calculate(tsc::initialParameterTexts());
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit1 = "204";
    f.calculate(texts);
    // 200, 202 and 204; without the clearing there would be 101 + 3 points.
    EXPECT_EQ(f.series->values().count(), 3u);
    texts.Edit4 = "0.8x";
    EXPECT_THROW(f.calculate(texts), tsc::EConvertError);
    // calculate clears the series before it reads the texts, so the old curve is gone by the time
    // the bad text throws.
    EXPECT_EQ(f.series->values().count(), 0u);
}

} // namespace
