// tscfit: the window for fitting measured curves (see CommandLine.h for its arguments).
// Exit status 0 at every orderly end, 2 for a bad command line.

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "CommandLine.h"
#include "FitWindow.h"
#include "JapaneseFont.h"
#include "platform/QtJapanese.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tscfit"));
    QApplication::setDesktopFileName(QStringLiteral("tscfit"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/TSCFITICON")));
    tsc::fitapp::useJapaneseFont(application);
    tsc::installQtJapanese(application);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    tsc::fitapp::FitWindow window;
    if (const auto status = tsc::fitapp::applyCommandLine(window, arguments))
        return *status;
    window.show();
    return application.exec();
}
