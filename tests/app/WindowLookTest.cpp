// How the window and the boxes it raises look: faces, colours, the empty chart.

#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "support/QtTestSupport.h"
#include "app/Unit1.h"
#include "platform/PointLegend.h"
#include "platform/StopBox.h"

namespace {

class WindowLook : public ::testing::Test {
protected:
    WindowLook() : form(std::make_unique<TForm1>(testApplication())) {}

    std::unique_ptr<TForm1> form;
};

// The real error box, read while it is up and then closed with OK.
TEST_F(WindowLook, ErrorBoxShowsItsTextInTheWindowsFace)
{
    const tsc::StopBoxFunction recorder = tsc::replaceStopBox({});
    QString family;
    int pixels = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        family = QFontInfo(label->font()).family();
        pixels = QFontInfo(label->font()).pixelSize();
        box->accept();
    });
    tsc::showStopBox("Tsccalc", "'abc' is not a valid floating point value.");
    tsc::replaceStopBox(recorder);
    EXPECT_EQ(family.toStdString(), QFontInfo(form->font()).family().toStdString());
    EXPECT_EQ(pixels, 12);
}

TEST_F(WindowLook, SaveDialogShowsItsTextInTheWindowsFace)
{
    QString family;
    form->SaveDialog1->setRunner([&](QFileDialog& dialog) {
        if (auto* label = dialog.findChild<QLabel*>("fileNameLabel"))
            family = QFontInfo(label->font()).family();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(form->SaveDialog1->Execute());
    EXPECT_EQ(family.toStdString(), QFontInfo(form->font()).family().toStdString());
}

TEST_F(WindowLook, TabCaptionsTakeTheWindowsFont)
{
    EXPECT_EQ(form->Pagecontrols->tabBar()->font(), form->font());
    EXPECT_EQ(QFontInfo(form->Pagecontrols->tabBar()->font()).pixelSize(), 12);
}

TEST_F(WindowLook, PagesShowTheWindowsBackground)
{
    const QColor window = form->palette().color(QPalette::Window);
    for (QWidget* page : {form->TabSheet1, form->TabSheet2}) {
        EXPECT_TRUE(page->autoFillBackground()) << page->objectName().toStdString();
        EXPECT_EQ(page->palette().color(page->backgroundRole()), window)
            << page->objectName().toStdString();
    }
    EXPECT_FALSE(form->Chart1->autoFillBackground()) << "the chart shows the page";
    EXPECT_EQ(form->Chart1->canvasBackground().color(), window);
}

struct AxesLook {
    QwtInterval temperatures;
    QwtInterval currents;
    bool legendEmpty;
};

AxesLook axesOf(TForm1& form)
{
    form.Chart1->refresh();
    return {form.Chart1->axisScaleDiv(QwtPlot::xBottom).interval(),
            form.Chart1->axisScaleDiv(QwtPlot::yLeft).interval(),
            form.Chart1->pointLegend()->isEmpty()};
}

TEST_F(WindowLook, RunWithoutPointsShowsTheEmptyChartOfTheStart)
{
    const AxesLook atStart = axesOf(*form);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const AxesLook defaultRun = axesOf(*form);
    EXPECT_EQ(defaultRun.temperatures, QwtInterval(200, 400));
    EXPECT_FALSE(defaultRun.legendEmpty);

    form->Edit1->setText("100");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(form->Series1->values().count(), 0u);
    const AxesLook empty = axesOf(*form);
    EXPECT_EQ(empty.temperatures, atStart.temperatures);
    EXPECT_EQ(empty.currents, atStart.currents);
    EXPECT_TRUE(empty.legendEmpty);
}

// Run also with QT_SCALE_FACTOR=1.5 and with QT_FONT_DPI=144 (tests/app/CMakeLists.txt),
// which TSC_EXPECTED_PIXEL_RATIO names: Qt scales the controls and the font, the window
// keeps its designed place and size in the screen's pixels.
double expectedRatio()
{
    const QByteArray ratio = qgetenv("TSC_EXPECTED_PIXEL_RATIO");
    return ratio.isEmpty() ? 1.0 : ratio.toDouble();
}

TEST_F(WindowLook, ScalingGrowsTheControlsAndKeepsTheWindowsPlaceAndSize)
{
    const double ratio = expectedRatio();
    ASSERT_DOUBLE_EQ(form->devicePixelRatioF(), ratio);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();

    // The window, in the screen's pixels, frame included (the offscreen platform has one
    // of 2 pixels): at 1.5 Qt's whole scaled pixels give 740 for 739.
    const QRect outer = form->frameGeometry();
    ASSERT_NE(outer.size(), form->size()) << "the platform tells a frame";
    EXPECT_EQ(qRound(outer.x() * ratio), 198);
    EXPECT_EQ(qRound(outer.y() * ratio), 318);
    EXPECT_NEAR(outer.width() * ratio, 739, 1);
    EXPECT_NEAR(outer.height() * ratio, 546, 1);
    // The controls and the font keep their designed sizes in scaled pixels.
    EXPECT_EQ(form->Edit9->geometry(), QRect(16, 24, 57, 20));
    EXPECT_EQ(form->Memo1->geometry(), QRect(280, 40, 257, 409));
    EXPECT_EQ(form->Chart1->size(), QSize(593, 465));
    EXPECT_EQ(QFontInfo(form->Edit9->font()).pixelSize(), 12);
    // Grown past the client area, the page control scrolls.
    auto* area = qobject_cast<QScrollArea*>(form->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->horizontalScrollBar()->isVisible(), ratio > 1);
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), ratio > 1);
}

} // namespace
