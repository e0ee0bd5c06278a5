/*
 * Sends mouse events straight to the chart's canvas and checks how the temperature axis answers to
 * zooming, panning and double clicks. The fixture shows the chart, runs the default calculation
 * and stores the resulting axis interval as the full view, against which the tests compare the
 * current one. Events have to be processed after each gesture before the axis is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "ChartFixture.h"
#include "platform/ChartZoomer.h"

namespace {

using tsc::test::Chart1Fixture;

void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Follows Qt's convention: a release no longer counts its button as held, and a move names no
    // button of its own but reports the one held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, button, from);
    mouse(w, QEvent::MouseMove, button, (from + to) / 2);
    mouse(w, QEvent::MouseMove, button, to);
    mouse(w, QEvent::MouseButtonRelease, button, to);
    // Lets work queued by the gesture run, so that the caller reads the axis as it is afterwards.
    QCoreApplication::processEvents();
}

class ChartMouse : public testing::Test {
protected:
    void SetUp() override
    {
        f.chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.chart));
        f.calculate(tsc::initialParameterTexts());
        // The axis takes its range from the points only once the event loop runs, so this must
        // come before the full view is stored.
        QCoreApplication::processEvents();
        full = f.chart.axisInterval(QwtPlot::xBottom);
        ASSERT_EQ(full.minValue(), 200);
        ASSERT_EQ(full.maxValue(), 400);
    }

    QwtInterval temperatures() const { return f.chart.axisInterval(QwtPlot::xBottom); }

    Chart1Fixture f;
    QwtInterval full;
};

TEST_F(ChartMouse, DragDownRightZoomsAndUpLeftReturnsToTheFullView)
{
    QWidget* canvas = f.chart.canvas();
    drag(canvas, Qt::LeftButton, {100, 100}, {250, 250});
    EXPECT_GT(temperatures().minValue(), full.minValue());
    EXPECT_LT(temperatures().maxValue(), full.maxValue());

    drag(canvas, Qt::LeftButton, {250, 250}, {100, 100});
    EXPECT_EQ(temperatures(), full);
}

// No coordinate readout beside the rubber band: at these currents it read 0.0000.
TEST_F(ChartMouse, ZoomDragShowsTheRectangleAndNoReadout)
{
    QWidget* canvas = f.chart.canvas();
    mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    mouse(canvas, QEvent::MouseMove, Qt::LeftButton, {200, 200});
    EXPECT_TRUE(f.chart.zoomer()->isActive());
    // The corner pressed and the corner the pointer is at now; the button is still down, so the
    // selection is open.
    EXPECT_EQ(f.chart.zoomer()->selection().size(), 2);
    EXPECT_TRUE(f.chart.zoomer()->trackerRect(canvas->font()).isEmpty());
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, {200, 200});
}

TEST_F(ChartMouse, DoubleClickReturnsToTheFullView)
{
    QWidget* canvas = f.chart.canvas();
    drag(canvas, Qt::LeftButton, {100, 100}, {250, 250});
    // A second zoom inside the first, so that going back a single step would not pass for the full
    // view.
    drag(canvas, Qt::LeftButton, {50, 50}, {150, 150});
    ASSERT_LT(temperatures().width(), full.width());
    mouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, {120, 120});
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, {120, 120});
    mouse(canvas, QEvent::MouseButtonDblClick, Qt::LeftButton, {120, 120});
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, {120, 120});
    QCoreApplication::processEvents();
    EXPECT_EQ(temperatures(), full);
}

TEST_F(ChartMouse, RightDragPansAndDoesNotZoom)
{
    QWidget* canvas = f.chart.canvas();
    drag(canvas, Qt::RightButton, {200, 200}, {300, 200});
    const QwtInterval panned = temperatures();
    // Dragging to the right brings lower temperatures into view; the width stays, since both ends
    // move by the same amount.
    EXPECT_LT(panned.minValue(), full.minValue());
    EXPECT_DOUBLE_EQ(panned.width(), full.width());

    // Panning is undone in the same way, though no zoom came before it.
    mouse(canvas, QEvent::MouseButtonDblClick, Qt::LeftButton, {120, 120});
    mouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, {120, 120});
    QCoreApplication::processEvents();
    EXPECT_EQ(temperatures(), full);
}

} // namespace
