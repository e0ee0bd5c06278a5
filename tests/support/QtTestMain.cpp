// The main of the widget tests: one application object for all tests, offscreen at 96
// pixels per inch unless the caller chose a platform and a resolution.

#include <QtGlobal>

#include <gtest/gtest.h>

#include "platform/TApplication.h"

namespace {

QtMessageHandler qtDefault = nullptr;

// The offscreen platform's notices about what it cannot do, and the missing runtime folder
// of a bare test machine, say nothing about the code under test.
void dropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg && (text.startsWith("This plugin does not support") ||
                               text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtDefault(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The screen of the design, 96 pixels per inch (the offscreen platform's own is 100),
    // unless the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    qtDefault = qInstallMessageHandler(dropPlatformNotices);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
