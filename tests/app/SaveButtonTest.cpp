// The save button: the dialog, SavedFileName and the file that the listing box's text
// becomes.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/QtTestSupport.h"
#include "app/Unit1.h"

namespace {

class SaveButton : public ::testing::Test {
protected:
    SaveButton() : form(std::make_unique<TForm1>(testApplication())) {}

    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // The dialog is shown, `name` typed over its name field and Enter pressed; records
    // what the dialog offered when it opened.
    void confirm(const QString& name)
    {
        // Nothing opens here: the runner is called when save() clicks the button, and it stays in
        // place for later saves until another replaces it.
        form->SaveDialog1->setRunner([this, name](QFileDialog& dialog) {
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* nameField = dialog.findChild<QLineEdit*>("fileNameEdit");
            EXPECT_TRUE(nameField);
            if (!nameField)
                return int(QDialog::Rejected);
            // Read before the typing below replaces it. A bare "run1" is joined to the dialog's
            // folder, while an absolute path is kept as it is.
            offered = QDir(dialog.directory()).filePath(nameField->text());
            nameField->selectAll();
            QTest::keyClicks(nameField, name);
            QTest::keyClick(nameField, Qt::Key_Return);
            dialog.hide();
            // Enter sets the result through the dialog's own accept; without that it is still
            // Rejected, and the save counts as cancelled.
            return dialog.result();
        });
    }

    // The marker keeps a file that cannot be opened apart from an empty one, which gives "".
    std::string fileBytes(const QString& name) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return "(missing)";
        return file.readAll().toStdString();
    }

    void save() { QTest::mouseClick(form->Button2, Qt::LeftButton); }

    QTemporaryDir dir;
    StopBoxRecorder boxes;
    std::unique_ptr<TForm1> form;
    QString offered;
};

TEST_F(SaveButton, BeforeAnyCalculationTheFileHoldsCrLf)
{
    confirm(path("run1"));
    save();
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(fileBytes("run1"), "\r\n");
    EXPECT_EQ(form->SavedFileName, path("run1"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"run1"}) << "no extension added";
}

TEST_F(SaveButton, AfterACalculationTheFileHoldsTheListing)
{
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    confirm(path("run1"));
    save();
    const std::string bytes = fileBytes("run1");
    EXPECT_EQ(bytes, form->Memo1->Lines.Text());
    // Searching backwards from position 0 can match only there, so this checks how the file
    // starts.
    EXPECT_EQ(bytes.rfind("200       1.09217606917006E-18\r\n", 0), 0u);
    // The last line is 10 + 20 characters plus CR LF, 32 bytes, so nothing follows it.
    EXPECT_EQ(bytes.size() - bytes.rfind("400       2.57068216275451E-10\r\n"), 32u);
}

// Only the Return becomes CR LF; the last line gets no line end. The second save runs the same
// runner again and replaces the file under the same name.
TEST_F(SaveButton, WhatTheUserTypedIsSavedAsTyped)
{
    form->Memo1->setPlainText("");
    QTest::keyClicks(form->Memo1, "a b");
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClicks(form->Memo1, "last");
    confirm(path("typed"));
    save();
    EXPECT_EQ(fileBytes("typed"), "a b\r\nlast");
    form->Memo1->setPlainText("");
    save();
    EXPECT_EQ(fileBytes("typed"), "") << "an emptied box gives zero bytes";
}

TEST_F(SaveButton, CancelTouchesNothing)
{
    confirm(path("run1"));
    save();
    form->SaveDialog1->setRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    // The listing changes before the cancelled save, so a file written by mistake would no longer
    // hold just CR LF.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    save();
    EXPECT_EQ(fileBytes("run1"), "\r\n");
    EXPECT_EQ(form->SavedFileName, path("run1"));
    EXPECT_TRUE(boxes.boxes.empty());
}

// The second dialog records its name field before "run2" is typed, so offered holds the path from
// the first save.
TEST_F(SaveButton, SecondSaveOffersThePathConfirmedFirst)
{
    confirm(path("run1"));
    save();
    confirm(path("run2"));
    save();
    EXPECT_EQ(offered, path("run1"));
    EXPECT_EQ(form->SavedFileName, path("run2"));
}

// The folders in the path do not exist, so creating the file fails after the dialog has confirmed
// the name. Both stored names keep the new path, and the listing stays as it was.
TEST_F(SaveButton, UncreatableFileShowsItsPathInTheErrorBox)
{
    const QString name = path("no/such/folder/run1");
    confirm(name);
    save();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, testApplication().Title());
    EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8("ファイル ") + name + QString::fromUtf8(" を作成できません."));
    EXPECT_EQ(form->SavedFileName, name) << "kept before the failure";
    EXPECT_EQ(form->SaveDialog1->FileName, name);
    EXPECT_EQ(form->Memo1->Lines.Text(), "\r\n");
}

} // namespace
