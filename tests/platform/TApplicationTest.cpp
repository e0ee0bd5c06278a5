/*
 * Checks the application object: the title it derives from the program path, how failures become
 * error boxes, what Run returns, when the decimal separator is reread and whether a real error box
 * fits the screen. Failures enter through HandleException, Dispatch or Run. Where a
 * StopBoxRecorder is in scope, the tests read the boxes from it; showRealErrorBox goes without one
 * and closes the box from a timer. The tests share the object returned by testApplication(), so a
 * test that replaces something in it has to put it back.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/QtTestSupport.h"
#include "calc/Exceptions.h"
#include "platform/ErrorBoxText.h"

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

TEST(TApplication, TitleFromProgramPath)
{
    // The title is what follows the last slash or backslash, cut at its first dot, with the first
    // character kept and the rest in lower case. So "curve.new.exe" gives "curve", dots in folder
    // names do not count, and ".hidden" leaves nothing.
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
    // A full stop is added when the last character's code is above that of '.' (0x2E): '/' (0x2F),
    // digits, ':' and letters get one, while '-' (0x2D), ',' and ')' do not. The Japanese full
    // stop lies above it too and so gets a second one. An empty message stays empty.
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
        // A new recorder for each case, so that the count of one box belongs to this message
        // alone.
        StopBoxRecorder recorder;
        testApplication().HandleException(tsc::Exception(c.message));
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.message;
        EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8(c.text)) << c.message;
        EXPECT_EQ(recorder.boxes[0].caption, testApplication().Title()) << c.message;
    }
}

// Shows that classes derived from EAbort are silent too, not just EAbort itself.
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
    // The handler counts before it throws: Dispatch does not undo what was done up to the failure,
    // and the next Dispatch works as usual without another box.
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
    // The return type is spelled out because the body only throws, from which the compiler would
    // deduce void. The failure comes before any window exists, so MainForm() is still null
    // afterwards.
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
        // The timer fires once the event loop runs, by which time the window should be visible.
        // The raw pointer is captured because form itself is moved out by the return, and the
        // references stay valid because Run returns only after the loop has ended.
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
        // Thrown from a timer callback inside the event loop, not from the function that makes the
        // form, so the exception has to pass through Qt before Run can show it.
        QTimer::singleShot(0, form.get(), [] { throw tsc::EOverflow(); });
        return form;
    });
    // Restored before the checks, because a failing ASSERT leaves the function at once and would
    // keep later Qt messages silent.
    qInstallMessageHandler(previous);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("浮動小数点数のオーバーフロー."));
}

TEST(TApplication, LocaleChangeRereadsTheDecimalSeparator)
{
    TApplication& application = testApplication();
    const std::string atStart = application.DecimalSeparator();
    // Replacing the reader changes nothing yet; the separators are read again when a LocaleChange
    // event arrives.
    application.ReplaceLocaleReader([] { return tsc::LocaleSeparators{",", "."}; });
    EXPECT_EQ(application.DecimalSeparator(), atStart) << "read only when announced";
    QEvent change(QEvent::LocaleChange);
    // sendEvent() delivers before it returns, so the result can be checked on the next line. It
    // does not take over the event, which is why the same one can be sent again below.
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(application.DecimalSeparator(), ",");
    // Puts the real reader back and has it read, so that later tests find the separator they
    // started with.
    application.ReplaceLocaleReader(tsc::userLocaleSeparators);
    QCoreApplication::sendEvent(&application, &change);
    EXPECT_EQ(application.DecimalSeparator(), atStart);
}

// What the real error box showed: whether it and its OK button lay within the screen's
// free area, and the text of its label.
struct ShownErrorBox {
    bool seen = false;
    bool boxOnScreen = false;
    bool okOnScreen = false;
    bool textFits = false; // the label's text takes no more than the label
    QString text;
};

// HandleException blocks while its modal box is open, so the timer has to be started first. It
// polls every 10 ms from inside the box's own event loop, measures the box once it is visible and
// closes it.
ShownErrorBox showRealErrorBox(const std::string& message)
{
    ShownErrorBox shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up yet; the timer keeps running and looks again.
        if (!box || !box->isVisible())
            return;
        watcher.stop();
        shown.seen = true;
        const QRect screen = box->screen()->availableGeometry();
        shown.boxOnScreen = screen.contains(box->frameGeometry());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // A button's position is relative to its parent, so it is mapped to the screen before the
        // comparison.
        shown.okOnScreen =
            ok && ok->isVisible() && screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            // Zero-width spaces are invisible break points; they are removed so that the text can
            // be compared with the plain message.
            shown.text = label->text().remove(QChar(0x200B));
            shown.textFits = label->heightForWidth(label->width()) <= label->height();
        }
        // Ends the modal loop, which lets HandleException return below.
        box->accept();
    });
    watcher.start(10);
    testApplication().HandleException(tsc::EConvertError::notAFloat(message));
    return shown;
}

TEST(TApplication, ErrorBoxFitsTheScreenWithItsOkButton)
{
    // 3,000 pasted junk bytes, and 8,000 characters without a space
    std::string junk;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(11);
    // The upper bound is exclusive: the bytes run from 1 to 255, without a zero byte.
    for (int i = 0; i < 3000; ++i)
        junk += static_cast<char>(random.bounded(1, 256));
    const std::string unbroken(8000, 'x');
    for (const std::string& text : {junk, unbroken}) {
        const ShownErrorBox shown = showRealErrorBox(text);
        ASSERT_TRUE(shown.seen);
        EXPECT_TRUE(shown.boxOnScreen);
        EXPECT_TRUE(shown.okOnScreen);
        EXPECT_TRUE(shown.textFits);
        // cut in the middle: the start and the end of the message are there
        EXPECT_TRUE(shown.text.startsWith(QString::fromUtf8(tsc::escapedText("'" + text.substr(0, 8)).c_str())));
        EXPECT_TRUE(shown.text.endsWith(QString::fromUtf8("' は浮動小数点数ではありません.")));
        // U+2026 is the ellipsis that stands for the part cut out.
        EXPECT_TRUE(shown.text.contains(QChar(0x2026)));
    }
    // A short message is shown whole, as plain text.
    const ShownErrorBox shortOne = showRealErrorBox("<b>1,5</b>");
    EXPECT_EQ(shortOne.text, QString::fromUtf8("'<b>1,5</b>' は浮動小数点数ではありません."));
}

TEST(TApplication, ErrorBoxShowsControlCharactersEscaped)
{
    StopBoxRecorder recorder;
    testApplication().HandleException(tsc::EConvertError::notAFloat("\x1b[31mRED\n"));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    // Control characters appear as \x and two lower-case hex digits: escape as \x1b and line feed
    // as \x0a. The printable "[31m" stays as it is.
    EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8("'\\x1b[31mRED\\x0a' は浮動小数点数ではありません."));
}

} // namespace
