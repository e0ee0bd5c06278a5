// How the window and the boxes it raises look: faces, colours, the empty chart.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "QtTestSupport.h"
#include "app/Unit1.h"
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

TEST_F(WindowLook, TabCaptionsTakeTheWindowsFont)
{
    EXPECT_EQ(form->Pagecontrols->tabBar()->font(), form->font());
    EXPECT_EQ(QFontInfo(form->Pagecontrols->tabBar()->font()).pixelSize(), 12);
}

} // namespace
