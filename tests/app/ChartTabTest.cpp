// The graph tab: what Button1Click puts into Series1, and when the chart is drawn.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "calc/Calculation.h"
#include "output/ListingLine.h"
#include "platform/PointLegend.h"
#include "support/CurveRun.h"
#include "support/PaintCounter.h"
#include "support/QtTestSupport.h"
#include "support/SameBits.h"

namespace {

class ChartTab : public ::testing::Test {
protected:
    ChartTab() : form(std::make_unique<TForm1>(testApplication())) {}

    void calculate() { QTest::mouseClick(form->Button1, Qt::LeftButton); }

    std::vector<tsc::CurvePoint> seriesPoints() const
    {
        const tsc::SeriesValueLists& v = form->Chart1->Series(0)->values();
        std::vector<tsc::CurvePoint> points;
        for (std::size_t i = 0; i < v.count(); ++i)
            points.push_back({v.xValue(i), v.yValue(i)});
        return points;
    }

    StopBoxRecorder boxes;
    std::unique_ptr<TForm1> form;
};

using tsc::testing::runCurve;
using tsc::testing::sameBits;

void expectSamePoints(const std::vector<tsc::CurvePoint>& a, const std::vector<tsc::CurvePoint>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(sameBits(a[i].Temp, b[i].Temp)) << i;
        EXPECT_TRUE(sameBits(a[i].Current, b[i].Current)) << i;
    }
}

TEST_F(ChartTab, Chart1FillsTheGraphTab)
{
    EXPECT_EQ(form->Chart1->parentWidget(), form->TabSheet2);
    EXPECT_EQ(form->Chart1->geometry(), QRect(0, 0, 593, 465));
    ASSERT_EQ(form->Chart1->SeriesCount(), 1);
    EXPECT_EQ(form->Chart1->Series(0), form->Series1);
    EXPECT_EQ(form->Series1->values().count(), 0u);
}

TEST_F(ChartTab, DefaultCalculationGives101AscendingPoints)
{
    calculate();
    const std::vector<tsc::CurvePoint> points = seriesPoints();
    expectSamePoints(points, runCurve(tsc::initialParameterTexts()).points);
    EXPECT_EQ(points.front().Temp, 200);
    EXPECT_EQ(points.back().Temp, 400);
    const tsc::SeriesValueLists& values = form->Series1->values();
    for (std::size_t i = 0; i < values.count(); ++i) {
        EXPECT_EQ(values.xValue(i), 200.0 + 2.0 * static_cast<double>(i)) << i;
        EXPECT_EQ(values.color(i), tsc::kDefaultColor) << i;
        EXPECT_EQ(values.label(i), "") << i;
    }
    // As the listing shows them; the legend rows of currents this small read 0.
    EXPECT_EQ(tsc::listingLine(points[0], "."), "200       1.09217606917006E-18");
    EXPECT_EQ(tsc::listingLine(points[89], "."), "378       1.37183003969862E-9");
    EXPECT_EQ(form->Chart1->pointLegend()->rowText(0), "0 ");
    EXPECT_EQ(form->Chart1->pointLegend()->rowText(89), "0 ");
}

TEST_F(ChartTab, BadParameterLeavesTheSeriesEmpty)
{
    calculate();
    form->Edit7->setText("x");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 0u);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(ChartTab, FailurePartWayKeepsThePointsMadeBeforeIt)
{
    form->Edit5->setText("-1e13");
    form->Edit8->setText("0");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 60u);
}

TEST_F(ChartTab, FallingTemperaturesPutTheLowestFirst)
{
    form->Edit6->setText("-2");
    form->Edit1->setText("100");
    calculate();
    const std::vector<tsc::CurvePoint> points = seriesPoints();
    ASSERT_EQ(points.size(), 51u);
    EXPECT_EQ(points.front().Temp, 100);
    EXPECT_EQ(points.back().Temp, 200);
    std::vector<tsc::CurvePoint> computed = runCurve(tsc::testing::texts(
        {{&tsc::ParameterTexts::Edit6, "-2"}, {&tsc::ParameterTexts::Edit1, "100"}})).points;
    ASSERT_EQ(computed.front().Temp, 200);
    expectSamePoints(points, {computed.rbegin(), computed.rend()});
}

TEST_F(ChartTab, SecondCalculationReplacesTheFirst)
{
    calculate();
    form->Edit1->setText("300");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 51u);
    form->Edit1->setText("100");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 0u) << "no point: the previous curve is gone";
    form->Edit1->setText("204");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 3u);
    form->Edit4->setText("0.8x");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 0u) << "a bad text leaves the series empty";
}

TEST_F(ChartTab, AxisLabelsFollowALocaleChange)
{
    TApplication& application = testApplication();
    QEvent change(QEvent::LocaleChange);
    application.replaceLocaleReader([] { return tsc::LocaleSeparators{",", "."}; });
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(form->Chart1->separators().decimal, ",");
    EXPECT_EQ(form->Chart1->separators().thousands, ".");
    application.replaceLocaleReader(tsc::userLocaleSeparators);
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(form->Chart1->separators().decimal, application.separators().decimal);
}

using tsc::testing::PaintCounter;
using tsc::testing::settle;

TEST_F(ChartTab, DrawnOnceWhenTheGraphTabIsShown)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    settle();
    PaintCounter counter;
    form->Chart1->canvas()->installEventFilter(&counter);
    calculate();
    settle();
    EXPECT_EQ(counter.paints, 0) << "the settings tab is showing";
    form->Pagecontrols->setCurrentWidget(form->TabSheet2);
    settle();
    EXPECT_EQ(counter.paints, 1);
}

} // namespace
