// The save dialog, driven from the keyboard as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/QStringPrinter.h"
#include "platform/TSaveDialog.h"

namespace {

class SaveDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (qApp)
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tsc_save_dialog_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

// What the dialog showed when it opened.
struct Opened {
    QString directory;
    QString nameField;
    bool nameFieldHasFocus = false;
    bool askedBeforeReplacing = false;
};

// Shows the dialog, types keys into the widget that has the focus and presses finish.
// A question box the dialog may put up would block; it is noted and closed instead.
TSaveDialog::Runner typing(const QString& keys, Qt::Key finish, Opened* opened = nullptr)
{
    return [=](QFileDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* nameField = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (opened) {
            opened->directory = dialog.directory().absolutePath();
            opened->nameField = nameField ? nameField->text() : "(none)";
            opened->nameFieldHasFocus = nameField && QApplication::focusWidget() == nameField;
        }
        bool asked = false;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->reject();
            }
        });
        guard.start(10);
        QTest::keyClicks(QApplication::focusWidget(), keys);
        QTest::keyClick(QApplication::focusWidget(), finish);
        if (opened)
            opened->askedBeforeReplacing = asked;
        dialog.hide();
        return dialog.result();
    };
}

TEST_F(SaveDialog, ConfirmedNameIsTheFullPathExactlyAsTyped)
{
    // A missing folder is no reason to refuse: saving reports it.
    for (const QString name : {"run1", "run1.", "run 1.dat", "missing/run1"}) {
        TSaveDialog dialog;
        dialog.setRunner(typing(path(name), Qt::Key_Return));
        EXPECT_TRUE(dialog.Execute()) << name.toStdString();
        EXPECT_EQ(dialog.FileName, path(name));
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(SaveDialog, ExistingFileIsChosenWithoutAQuestion)
{
    // run10 beside it: the name field offers both while run1 is typed.
    for (const QString name : {"run1", "run10"}) {
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    TSaveDialog dialog;
    Opened opened;
    dialog.setRunner(typing(path("run1"), Qt::Key_Return, &opened));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(opened.askedBeforeReplacing);
    EXPECT_EQ(dialog.FileName, path("run1"));
}

TEST_F(SaveDialog, CancelKeepsTheNameConfirmedLast)
{
    TSaveDialog dialog;
    dialog.setRunner(typing(path("run1"), Qt::Key_Return));
    ASSERT_TRUE(dialog.Execute());
    dialog.setRunner(typing(path("run2"), Qt::Key_Escape));
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, path("run1"));
}

TEST_F(SaveDialog, NextDialogOpensOnTheNameConfirmedLast)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("results"));
    TSaveDialog dialog;
    Opened first;
    dialog.setRunner(typing(path("results/run1"), Qt::Key_Return, &first));
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(first.nameField, "");
    EXPECT_TRUE(first.nameFieldHasFocus);

    Opened second;
    dialog.setRunner(typing("", Qt::Key_Return, &second));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(second.directory, path("results"));
    EXPECT_EQ(second.nameField, "run1");
    EXPECT_TRUE(second.nameFieldHasFocus);
    EXPECT_EQ(dialog.FileName, path("results/run1"));
}

TEST_F(SaveDialog, RunsModallyAndTakesTheNameFromTheKeyboard)
{
    TSaveDialog dialog;
    const QString name = path("run1");
    // Once the running dialog has the focus, the name is typed into whatever holds it. A
    // dialog whose name field lacks the focus, or one that never gets it, is cancelled, so
    // nothing waits for a user.
    constexpr int kPolls = 500;
    int polls = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* focus = QApplication::focusWidget();
        if (modal && focus && modal->isAncestorOf(focus)) {
            driver.stop();
            if (!qobject_cast<QLineEdit*>(focus)) {
                modal->close();
                return;
            }
            QTest::keyClicks(focus, name);
            QTest::keyClick(focus, Qt::Key_Return);
        } else if (++polls == kPolls) {
            driver.stop();
            if (modal)
                modal->close();
        }
    });
    driver.start(10);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, name);
}

} // namespace
