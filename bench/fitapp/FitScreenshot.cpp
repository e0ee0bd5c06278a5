// A picture of tscfit after a fit of the four-peak sample (the README's come from
// scripts/screenshots.sh, on a measured curve).
// Run (one line):
//   xvfb-run -a build/bench/fitapp/tsc_fitapp_screenshot docs/tscfit.png
//       tests/fitapp/fixtures/four-peaks.csv

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include "fitapp/FitSettings.h"
#include "fitapp/FitWindow.h"
#include "fitapp/JapaneseFont.h"
#include "platform/QtJapanese.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: tsc_fitapp_screenshot OUT.png FILE\n", stderr);
        return 2;
    }
    tsc::fitapp::useJapaneseFont(application);
    tsc::installQtJapanese(application);
    tsc::fitapp::FitWindow window;
    window.setMessageSink([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    window.resize(1280, 860);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (!window.openFile(QString::fromLocal8Bit(argv[2])) || !window.takeData())
        return 1;
    // The sample was made at 1 K/min.
    window.settings()->betaEdit()->setText(QStringLiteral("1"));
    for (QAction* step : {window.findPeaksAction(), window.fitAction()}) {
        QSignalSpy done(&window, &tsc::fitapp::FitWindow::fitFinished);
        step->trigger();
        if (!done.wait(120000))
            return 1;
    }
    QTest::qWait(300);
    return window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
