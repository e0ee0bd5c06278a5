#pragma once
// A tscfit window on the offscreen platform whose messages and file dialogs are recorded
// and answered by the test, with helpers to wait for a fit and to write small files.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "fitapp/FitJob.h"
#include "fitapp/FitWindow.h"

namespace tsc::fitapp::testing {

inline QString fixture(const char* name)
{
    return QStringLiteral(FITAPP_FIXTURES "/") + QString::fromUtf8(name);
}

class FitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setMessageSink([this](const QString& text) { messages.push_back(text); });
        window.setFileChooser([this](FileRequest request) {
            requests.push_back(request);
            if (!chosenFiles.isEmpty())
                return chosenFiles;
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString write(const char* name, const char* contents)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contents);
        return path;
    }

    QByteArray read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Opens and takes the four-peak curve.
    void openFourPeaks()
    {
        ASSERT_TRUE(window.openFile(fixture("four-peaks.csv")));
        ASSERT_TRUE(window.takeData());
    }

    // Drags the files onto the window and drops them there; returns whether the window
    // took the drag, and runs the event loop until what was dropped is opened.
    bool dropFiles(const QStringList& files)
    {
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QCoreApplication::processEvents();
        return enter.isAccepted();
    }

    // Runs the event loop until the running fit or peak search is shown.
    bool waitForFit(int milliseconds = 60000)
    {
        QSignalSpy spy(&window, &FitWindow::fitFinished);
        return spy.wait(milliseconds) || spy.count() > 0;
    }

    QTemporaryDir dir;
    FitWindow window;
    std::vector<QString> messages;
    std::vector<FileRequest> requests;
    QString chosen;
    QStringList chosenFiles; // several files chosen at once, in place of `chosen`
};

} // namespace tsc::fitapp::testing
