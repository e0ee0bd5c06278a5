#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/QtTestSupport.h"
#include "calc/Exceptions.h"

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

TEST(TApplication, TitleFromProgramPath)
{
    const TitleCase cases[] = {
        {"C:\\Program Files\\TSC\\TSCCALC.EXE", "Tsccalc"},
        {"/opt/tsc/TSCCALC.EXE", "Tsccalc"},
        {"C:\\tsc\\curve.new.exe", "curve"},
        {"/home/u/curve.new.exe", "curve"},
        {"D:\\itsc.exe", "itsc"},
        {"/usr/bin/itsc.exe", "itsc"},
        {"itsc.exe", "itsc"},
        {"/usr/local/bin/tsccalc", "tsccalc"},
        {"/a.b/c\\D.E/TscCalc", "Tsccalc"},
        {"C:\\tsc\\ÄRGER.EXE", "Ärger"},
        {"/tmp/.hidden", ""},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(TApplication::TitleFromProgramPath(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.title))
            << c.path;
}

TEST(TApplication, TitleIsTheApplicationName)
{
    EXPECT_EQ(testApplication().applicationName(), testApplication().Title());
}

struct MessageCase {
    const char* message;
    const char* text;
};

TEST(TApplication, ErrorBoxAppendsAFullStopAfterCharactersAboveIt)
{
    const MessageCase cases[] = {
        {"abc", "abc."},
        {"10", "10."},
        {"a/", "a/."},
        {"a:", "a:."},
        {"a?", "a?."},
        {"0 による浮動小数点数除算", "0 による浮動小数点数除算."},
        {"終わり。", "終わり。."},
        {"abc.", "abc."},
        {"(x)", "(x)"},
        {"a,", "a,"},
        {"a ", "a "},
        {"a-", "a-"},
        {"a!", "a!"},
        {"", ""},
    };
    for (const MessageCase& c : cases) {
        StopBoxRecorder recorder;
        testApplication().HandleException(tsc::Exception(c.message));
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.message;
        EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8(c.text)) << c.message;
        EXPECT_EQ(recorder.boxes[0].caption, testApplication().Title()) << c.message;
    }
}

class DerivedAbort : public tsc::EAbort {};

TEST(TApplication, AbortIsSilent)
{
    StopBoxRecorder recorder;
    testApplication().HandleException(tsc::EAbort());
    testApplication().HandleException(DerivedAbort());
    testApplication().Dispatch([] { throw tsc::EAbort(); });
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST(TApplication, DispatchShowsTheFailureAndKeepsWhatTheHandlerDid)
{
    StopBoxRecorder recorder;
    int done = 0;
    testApplication().Dispatch([&] {
        ++done;
        throw tsc::EZeroDivide();
    });
    EXPECT_EQ(done, 1);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("0 による浮動小数点数除算."));
    testApplication().Dispatch([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

TEST(TApplication, FailedStartUpIsShownAndEndsWithZero)
{
    StopBoxRecorder recorder;
    const int code = testApplication().Run([]() -> std::unique_ptr<QWidget> {
        throw tsc::Exception("TFORM1 リソースが見つかりません");
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("TFORM1 リソースが見つかりません."));
    EXPECT_EQ(testApplication().MainForm(), nullptr);
}

TEST(TApplication, ClosingTheMainWindowEndsWithZero)
{
    StopBoxRecorder recorder;
    bool shown = false;
    const int code = testApplication().Run([&] {
        auto form = std::make_unique<QWidget>();
        QTimer::singleShot(0, form.get(), [&, window = form.get()] {
            shown = window->isVisible();
            window->close();
        });
        return form;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(recorder.boxes.empty());
}

TEST(TApplication, FailureEscapingTheLoopIsShownAndEndsWithZero)
{
    StopBoxRecorder recorder;
    // Qt warns that it caught the exception; the warning is expected here.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int code = testApplication().Run([&] {
        auto form = std::make_unique<QWidget>();
        QTimer::singleShot(0, form.get(), [] { throw tsc::EOverflow(); });
        return form;
    });
    qInstallMessageHandler(previous);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("浮動小数点数のオーバーフロー."));
}

TEST(TApplication, LocaleChangeRereadsTheDecimalSeparator)
{
    TApplication& application = testApplication();
    const std::string atStart = application.DecimalSeparator();
    application.ReplaceLocaleReader([] { return tsc::LocaleSeparators{",", "."}; });
    EXPECT_EQ(application.DecimalSeparator(), atStart) << "read only when announced";
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(application.DecimalSeparator(), ",");
    application.ReplaceLocaleReader(tsc::userLocaleSeparators);
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(application.DecimalSeparator(), atStart);
}

} // namespace
