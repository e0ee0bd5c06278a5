// Qt's own texts in the window's language, and the save dialog as Qt's dialog shows it.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "support/QtTestSupport.h"
#include "platform/QtJapanese.h"
#include "platform/TMemo.h"
#include "platform/TSaveDialog.h"

namespace {

// Separators are left out, so an empty result means a menu without a single entry to check, and
// first() is its first entry.
QStringList actionTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

TEST(QtTexts, ContextMenusOfTheFieldsAndTheListingAreJapanese)
{
    ASSERT_TRUE(testApplication().QtTextsTranslated()) << "qttranslations5-l10n";
    QLineEdit field;
    // The caller owns a menu made by createStandardContextMenu(). Each unique_ptr is declared
    // after its widget, so the menu is deleted first, while the widget still exists.
    std::unique_ptr<QMenu> fieldMenu(field.createStandardContextMenu());
    TMemo memo(nullptr);
    std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
    for (QMenu* menu : {fieldMenu.get(), memoMenu.get()}) {
        const QStringList texts = actionTexts(*menu);
        // With no texts the loops below would pass without checking anything, and first() would
        // have nothing to return.
        ASSERT_FALSE(texts.isEmpty());
        // The texts are compared by their start because Qt may append a tab and the shortcut, as
        // in "&Undo\tCtrl+Z".
        for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete",
                                       "Select All"})
            for (const QString& text : texts)
                EXPECT_FALSE(text.startsWith(english)) << text.toStdString();
        EXPECT_TRUE(texts.first().contains(QString::fromUtf8("元に戻す")))
            << texts.first().toStdString();
    }
}

// The one translator every window program installs: tsccalc's application object holds
// it, and installing it again (as tscfit does on its own application) finds it too.
TEST(QtTexts, JapaneseTranslatorIsInstalledByItsOwnFunction)
{
    ASSERT_TRUE(testApplication().QtTextsTranslated()) << "qttranslations5-l10n";
    EXPECT_TRUE(tsc::installQtJapanese(testApplication()));
    // translate() gives back the source text when no translator knows it, so a missing translation
    // shows up here as "&Undo".
    EXPECT_TRUE(QCoreApplication::translate("QLineEdit", "&Undo").contains(QString::fromUtf8("元に戻す")))
        << QCoreApplication::translate("QLineEdit", "&Undo").toStdString();
}

// What the save dialog shows when it opens; it is then cancelled.
struct DialogLook {
    QString title;
    QString nameLabel;
    QString acceptButton;
    // The starting values here are ones the test rejects: a filter that was never looked at counts
    // as shown, and a sidebar that was not found has width 0.
    bool typeFilterShown = true;
    int sidebarWidth = 0;
    int widestPlace = 0;
};

// Qt's dialog restores the width of its places from the user's Qt settings; here it finds
// a narrow one, in settings of this test program's own.
void storeNarrowSidebar()
{
    // Static, so that the folder outlives this call: the dialog reads the settings after the
    // function has returned.
    static QTemporaryDir settingsHome;
    ASSERT_TRUE(settingsHome.isValid());
    // setPath() affects only QSettings objects made after it, so it has to come before the one
    // below.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.setValue(QStringLiteral("FileDialog/sidebarWidth"), 40);
    settings.setValue(QStringLiteral("FileDialog/shortcuts"),
                      QStringList{QStringLiteral("file:"),
                                  QUrl::fromLocalFile(QDir::homePath()).toString()});
}

// The runner takes the place of the dialog's modal run: it shows the dialog, copies what is
// visible into look and returns Rejected, which Execute() reports as false.
DialogLook openAndCancel()
{
    storeNarrowSidebar();
    DialogLook look;
    TSaveDialog dialog;
    dialog.setRunner([&](QFileDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        look.title = d.windowTitle();
        if (auto* label = d.findChild<QLabel*>("fileNameLabel"))
            look.nameLabel = label->text();
        // The accept button is recognised by being the default button, not by its text, which is
        // what is under test.
        for (auto* button : d.findChildren<QPushButton*>())
            if (button->isDefault())
                look.acceptButton = button->text();
        auto* combo = d.findChild<QWidget*>("fileTypeCombo");
        auto* label = d.findChild<QWidget*>("fileTypeLabel");
        look.typeFilterShown = (combo && combo->isVisible()) || (label && label->isVisible());
        if (auto* sidebar = d.findChild<QListView*>("sidebar")) {
            // The viewport leaves out frame and scroll bar, so this is the width really left for
            // the names; the column's size hint is what the widest of them needs.
            look.sidebarWidth = sidebar->viewport()->width();
            look.widestPlace = sidebar->sizeHintForColumn(0);
        }
        d.hide();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dialog.Execute());
    return look;
}

TEST(QtTexts, SaveDialogIsJapaneseWithoutATypeFilterAndWithTheWholePlaceNames)
{
    ASSERT_TRUE(testApplication().QtTextsTranslated()) << "qttranslations5-l10n";
    const DialogLook look = openAndCancel();
    EXPECT_EQ(look.title, QString::fromUtf8("名前を付けて保存"));
    EXPECT_EQ(look.nameLabel, QString::fromUtf8("ファイル名(&N):"));
    EXPECT_EQ(look.acceptButton, QString::fromUtf8("保存(&S)"));
    EXPECT_FALSE(look.typeFilterShown);
    EXPECT_GT(look.widestPlace, 0);
    // The settings asked for a width of 40, so with names wider than that this holds only if the
    // stored width was not simply taken over.
    EXPECT_GE(look.sidebarWidth, look.widestPlace);
}

} // namespace
