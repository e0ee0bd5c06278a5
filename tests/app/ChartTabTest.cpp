// The graph tab: what Button1Click puts into Series1, and when the chart is drawn.

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/QtTestSupport.h"
#include "app/Unit1.h"
#include "support/PaintCounter.h"
#include "calc/Calculation.h"

namespace {

// Each test gets a form of its own. The form is declared after boxes, so it is destroyed first and
// the recorder outlives it.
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

// The expected curve, computed without the form from the same texts, with "." as the decimal
// separator.
std::vector<tsc::CurvePoint> computed(const tsc::ParameterTexts& texts)
{
    tsc::CalculationState state;
    tsc::readParameters(state, texts, ".");
    std::vector<tsc::CurvePoint> points;
    tsc::computeCurve(state, [&](const tsc::CurvePoint& p) { points.push_back(p); }, {});
    return points;
}

// Values are compared exactly, with no tolerance. A size mismatch leaves this helper at once,
// before an index could run past the shorter list, but the calling test goes on.
void expectSamePoints(const std::vector<tsc::CurvePoint>& a, const std::vector<tsc::CurvePoint>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Temp, b[i].Temp) << i;
        EXPECT_EQ(a[i].Current, b[i].Current) << i;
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

// From 200 to 400 in steps of 2: (400 - 200) / 2 + 1 = 101 points.
TEST_F(ChartTab, DefaultCalculationGives101AscendingPoints)
{
    calculate();
    const std::vector<tsc::CurvePoint> points = seriesPoints();
    expectSamePoints(points, computed(tsc::initialParameterTexts()));
    EXPECT_EQ(points.front().Temp, 200);
    EXPECT_EQ(points.back().Temp, 400);
}

// The first calculation fills the series, so the zero count shows that the failed one emptied it.
// One box in all means that only the second calculation raised one.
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

// The run goes from 200 down to 100 by 2, which is 51 points, yet the series holds them by
// ascending X, so 100 comes first.
TEST_F(ChartTab, FallingTemperaturesPutTheLowestFirst)
{
    form->Edit6->setText("-2");
    form->Edit1->setText("100");
    calculate();
    const std::vector<tsc::CurvePoint> points = seriesPoints();
    ASSERT_EQ(points.size(), 51u);
    EXPECT_EQ(points.front().Temp, 100);
    EXPECT_EQ(points.back().Temp, 200);
}

// Ending at 300 gives (300 - 200) / 2 + 1 = 51 points, not 51 on top of the earlier 101. An end of
// 100 lies below the start while the step is still positive, so no point is made.
TEST_F(ChartTab, SecondCalculationReplacesTheFirst)
{
    calculate();
    form->Edit1->setText("300");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 51u);
    form->Edit1->setText("100");
    calculate();
    EXPECT_EQ(form->Series1->values().count(), 0u) << "no point: the previous curve is gone";
}

TEST_F(ChartTab, AxisLabelsFollowALocaleChange)
{
    TApplication& application = testApplication();
    QEvent change(QEvent::LocaleChange);
    application.ReplaceLocaleReader([] { return tsc::LocaleSeparators{",", "."}; });
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(form->Chart1->separators().decimal, ",");
    EXPECT_EQ(form->Chart1->separators().thousands, ".");
    // The application is not owned by this test: the reader is put back and the event sent again,
    // so that the changed separators do not carry over.
    application.ReplaceLocaleReader(tsc::userLocaleSeparators);
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(form->Chart1->separators().decimal, application.Separators().decimal);
}

using tsc::testing::PaintCounter;
using tsc::testing::settle;

TEST_F(ChartTab, DrawnOnceWhenTheGraphTabIsShown)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    settle();
    PaintCounter counter;
    // Installed only after the window has settled, so paints from opening it are not counted.
    form->Chart1->canvas()->installEventFilter(&counter);
    calculate();
    // The repaint request posted by the calculation finds the chart hidden and draws nothing, but
    // the chart stays stale. Its show event then draws all the new points in one go.
    settle();
    EXPECT_EQ(counter.paints, 0) << "the settings tab is showing";
    form->Pagecontrols->setCurrentWidget(form->TabSheet2);
    settle();
    EXPECT_EQ(counter.paints, 1);
}

} // namespace
