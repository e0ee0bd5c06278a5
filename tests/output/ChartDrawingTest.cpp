/*
 * Checks what the chart draws, by reading pixels of a rendered image, the text of a vector
 * picture, widget widths and the number of paint events. The image tests render first and then use
 * the canvas geometry and scale maps which that layout left behind to go between pixels and
 * temperatures. The legend tests look at which rows are drawn and what width they claim. The last
 * two show the chart in a window and count canvas paints, calling settle() to let pending events
 * run before each count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include "ChartFixture.h"
#include "output/ChartRenderer.h"
#include "platform/PointLegend.h"
#include "support/PaintCounter.h"

namespace {

using tsc::test::Chart1Fixture;

// Leaves some room for blending at the line's edge, but red mixed half with white, about (255,
// 128, 128), does not count.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

QImage render(TChart& chart, const QTemporaryDir& dir)
{
    // The size is that of the stored chart, so positions in the widget and in the image agree. A
    // file that cannot be read gives a null image of size 0 x 0.
    const QString path = dir.filePath("chart.png");
    tsc::renderChart(chart, path.toStdString(), QSize(593, 465));
    return QImage(path);
}

// Image column of temperature `t` on the chart as last laid out.
int columnOf(const TChart& chart, double t)
{
    // The map counts from the canvas's left edge, so the canvas offset is added to get an image
    // column. Call it after render, since the map belongs to the last layout.
    return chart.canvas()->geometry().x() +
           static_cast<int>(std::lround(chart.canvasMap(QwtPlot::xBottom).transform(t)));
}

TEST(ChartDrawing, RenderedDefaultRunPeaksNear378Kelvin)
{
    Chart1Fixture f;
    f.calculate(tsc::initialParameterTexts());
    QTemporaryDir dir;
    const QImage image = render(f.chart, dir);
    ASSERT_EQ(image.size(), QSize(593, 465));

    const QRect canvas = f.chart.canvas()->geometry();
    int peakX = -1;
    // Rows are searched from the top, so the first red pixel found belongs to the peak. The break
    // leaves only the inner loop; the test on peakX ends the outer one.
    for (int y = canvas.top(); y <= canvas.bottom() && peakX < 0; ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x)
            if (isRed(image.pixel(x, y))) {
                peakX = x;
                break;
            }
    ASSERT_GE(peakX, 0) << "no red curve on the canvas";
    const double t = f.chart.canvasMap(QwtPlot::xBottom).invTransform(peakX - canvas.x());
    // The points lie 2 K apart, so the tolerance is one step.
    EXPECT_NEAR(t, 378, 2);
}

TEST(ChartDrawing, BreaksTheLineAtANonFiniteCurrentAndScalesWithoutIt)
{
    Chart1Fixture f;
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [t, i] : {std::pair{200.0, 1e-9}, {202.0, 2e-9}, {203.0, -inf},
                               {204.0, 2e-9}, {206.0, 1e-9}})
        f.series->AddXY(t, i, "", tsc::kDefaultColor);
    QTemporaryDir dir;
    const QImage image = render(f.chart, dir);

    const QwtInterval current = f.chart.axisInterval(QwtPlot::yLeft);
    // An infinite current taken into the autoscaling would make a limit infinite and leave no
    // usable scale.
    EXPECT_TRUE(std::isfinite(current.minValue()) && std::isfinite(current.maxValue()));
    EXPECT_LE(current.minValue(), 1e-9);
    EXPECT_GE(current.maxValue(), 2e-9);

    const QRect canvas = f.chart.canvas()->geometry();
    auto redInColumn = [&](int x) {
        // The two outermost rows at the top and bottom are left out, so that the canvas edge has
        // no part in the result.
        for (int y = canvas.top() + 2; y < canvas.bottom() - 1; ++y)
            if (isRed(image.pixel(x, y)))
                return true;
        return false;
    };
    // 201 lies on the piece from 200 to 202 and 205 on the piece from 204 to 206; both have finite
    // ends and must be drawn.
    EXPECT_TRUE(redInColumn(columnOf(f.chart, 201)));
    EXPECT_TRUE(redInColumn(columnOf(f.chart, 205)));
    // The point at 203 is lost, and with it both pieces that touch it. Two pixels at each end
    // allow for the width of the line drawn up to 202 and from 204.
    for (int x = columnOf(f.chart, 202) + 2; x <= columnOf(f.chart, 204) - 2; ++x)
        EXPECT_FALSE(redInColumn(x)) << "column " << x;
}

TEST(ChartDrawing, WritesNoNonFiniteCoordinateIntoAVectorPicture)
{
    Chart1Fixture f;
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [t, i] : {std::pair{200.0, 1e-9}, {202.0, -inf}, {204.0, 2e-9},
                               {206.0, 1e-9}})
        f.series->AddXY(t, i, "", tsc::kDefaultColor);
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.svg");
    tsc::renderChart(f.chart, path.toStdString(), QSize(593, 465));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lower case lets one search find "nan" in any spelling; the title is searched for as "tchart"
    // for the same reason.
    const QByteArray svg = file.readAll().toLower();
    // Unmappable points reach the file as "nan" coordinates.
    EXPECT_FALSE(svg.contains("nan"));
    // The legend row of the -inf point.
    EXPECT_TRUE(svg.contains("-inf "));
    EXPECT_TRUE(svg.contains("tchart"));
}

// Red marks (runs of red pixels) down the legend's mark column.
int legendMarks(const tsc::PointLegend& legend, int height)
{
    QImage image(200, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        legend.renderLegend(&painter, QRectF(0, 0, 200, height), true);
    }
    int marks = 0;
    bool inMark = false;
    for (int y = 0; y < height; ++y) {
        const bool red = isRed(image.pixel(10, y));
        // Counts only the step from not red to red: white, red, red, white is one mark.
        marks += red && !inMark;
        inMark = red;
    }
    EXPECT_FALSE(inMark) << "a mark cut by the legend's edge";
    return marks;
}

TEST(ChartDrawing, LegendListsOnlyTheRowsThatFit)
{
    Chart1Fixture f;
    f.calculate(tsc::initialParameterTexts());
    const int small = legendMarks(*f.chart.pointLegend(), 100);
    const int large = legendMarks(*f.chart.pointLegend(), 400);
    EXPECT_GE(small, 4);
    // Four times the height should hold about four times the rows; asking for more than three
    // times leaves room for margins and a part row.
    EXPECT_GT(large, 3 * small);
    // Fewer marks than the 101 points shows that the list was cut off and not squeezed in.
    EXPECT_LT(large, 101);
}

// Rows below the legend's last visible one claim no width: with nu -1e13 the rows shown
// all read 0 like the default run's, and the currents of -1e200 and beyond further down
// the list would otherwise take half the chart.
TEST(ChartDrawing, LegendIsAsWideAsTheRowsItShows)
{
    struct Layout {
        int legend;
        int canvas;
    };
    const auto layoutOf = [](const tsc::ParameterTexts& texts) {
        Chart1Fixture f;
        f.calculate(texts);
        // The chart is never shown here, so refresh() brings the layout up to date before the
        // widths are read.
        f.chart.refresh();
        return Layout{f.chart.pointLegend()->geometry().width(),
                      f.chart.canvas()->geometry().width()};
    };
    const Layout normal = layoutOf(tsc::initialParameterTexts());
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit5 = "-1e13";
    const Layout huge = layoutOf(texts);
    EXPECT_EQ(huge.legend, normal.legend);
    EXPECT_LT(normal.legend, 60);
    EXPECT_GT(huge.canvas, 400) << "the plot keeps its room; the axis labels are wider";

    // A wide row that is shown widens the legend.
    Chart1Fixture f;
    // With two points both rows are visible, so the long text of -1e30 has to count towards the
    // width.
    f.chart.Series(0)->AddXY(200, 0, "", tsc::kDefaultColor);
    f.chart.Series(0)->AddXY(202, -1e30, "", tsc::kDefaultColor);
    f.chart.refresh();
    const QFontMetrics metrics(f.chart.pointLegend()->font());
    EXPECT_GE(f.chart.pointLegend()->geometry().width(),
              metrics.horizontalAdvance(f.chart.pointLegend()->rowText(1)));
}

using tsc::testing::PaintCounter;
using tsc::testing::settle;

TEST(ChartDrawing, DrawsOnceAfterTheCalculationNotPerPoint)
{
    Chart1Fixture f;
    f.chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.chart));
    // Lets the paints caused by showing the window finish, so that the counter starts from a quiet
    // chart.
    settle();
    PaintCounter counter;
    f.chart.canvas()->installEventFilter(&counter);

    f.calculate(tsc::initialParameterTexts());
    // Adding points only schedules the drawing; nothing is painted until the event loop runs, and
    // then the 101 additions share one paint.
    EXPECT_EQ(counter.paints, 0);
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(f.chart.axisInterval(QwtPlot::xBottom).minValue(), 200);
    EXPECT_EQ(f.chart.axisInterval(QwtPlot::xBottom).maxValue(), 400);
}

TEST(ChartDrawing, DrawsAHiddenChartWhenItIsShown)
{
    // Declared before the fixture so that it is destroyed after it: the chart then leaves its
    // parent first. The other way round, the parent would delete a chart that is a member of the
    // fixture.
    QWidget tab;
    Chart1Fixture f;
    f.chart.setParent(&tab);
    // An explicit hide() keeps the chart hidden when its parent is shown; otherwise tab.show()
    // would show it too.
    f.chart.hide();
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    settle();
    PaintCounter counter;
    f.chart.canvas()->installEventFilter(&counter);

    f.calculate(tsc::initialParameterTexts());
    settle();
    EXPECT_EQ(counter.paints, 0);
    f.chart.show();
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(f.chart.axisInterval(QwtPlot::xBottom).maxValue(), 400);
}

} // namespace
