// The application's icon: one 32 × 32 picture in 16 colours, on the window.

#include <QApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include "support/QtTestSupport.h"
#include "app/Unit1.h"

namespace {

// An Indexed8 image can hold up to 256 colours, so the size of its colour table is checked as
// well.
TEST(Icon, IsOne32By32PictureIn16Colours)
{
    const QImage image(QStringLiteral(":/MAINICON"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 16);
}

// The window is not shown: constructing the form is enough to set these. The list comparison also
// rules out further icon sizes.
TEST(Icon, TheWindowShowsIt)
{
    TForm1 form(testApplication());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_EQ(form.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(QGuiApplication::desktopFileName(), "tsccalc");
}

} // namespace
