/*
 * Drives a real TForm1 with mouse clicks, key presses and resizes, then compares its widgets and
 * its listing box with the designed values. Expected listings come from listingOf, which sends the
 * same parameter texts straight through the calculation, so window and core are checked against
 * each other. The fixture builds a new form for each test, while the TApplication from
 * testApplication() outlives them; a test that alters the application has to put it back. Message
 * boxes land in a StopBoxRecorder, and a test that creates its own recorder reads the boxes from
 * that one. Tests about focus or scroll bars call showAndActivate first.
 */
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/QtTestSupport.h"
#include "app/Unit1.h"
#include "calc/Calculation.h"
#include "output/ListingLine.h"

namespace {

// The listing the core gives for the texts: one line per point, each ended by CR LF.
std::string listingOf(const tsc::ParameterTexts& texts, const std::string& separator)
{
    // The separator goes in twice, once to read the numbers in the texts and once to print the
    // points, so with "," a text such as "0,8" is read and the results come out with commas as
    // well.
    tsc::CalculationState state;
    tsc::readParameters(state, texts, separator);
    std::string listing;
    tsc::computeCurve(
        state,
        [&](const tsc::CurvePoint& point) {
            listing += tsc::ListingLine(point, separator);
            listing += tsc::kLineEnd;
        },
        {});
    return listing;
}

int lineCount(const std::string& text)
{
    // Counts line ends, not lines begun: "a\r\nb" gives 1 and an empty text gives 0. The search
    // resumes two bytes on, past the CR LF just found.
    int count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

class Unit1Test : public ::testing::Test {
protected:
    // Members are built in declaration order and destroyed in reverse, so the recorder declared
    // ahead of the form is in place before the form exists and is still there while the form is
    // torn down.
    Unit1Test() : form(std::make_unique<TForm1>(testApplication())) {}

    // Lines.Text() ends lines with CR LF, whereas toPlainText() on the same box separates them
    // with a bare LF; expected strings must match the call used.
    std::string listing() { return form->Memo1->Lines.Text(); }

    // Focus tests depend on this: QApplication::focusWidget() is null while no window of the
    // application is active, and the key clicks are sent to that widget. ASSERT_TRUE needs a
    // function returning void, and when it fails it leaves this helper only, not the calling test.
    void showAndActivate()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    StopBoxRecorder boxes;
    std::unique_ptr<TForm1> form;
};

// name and parent are keys into the map from componentsOf. A null text means the caption is not
// compared, as for Memo1.
struct Placement {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* text;
};

// The designed layout: positions relative to the parent's client area, sizes at the
// designed font.
const Placement kLayout[] = {
    {"Label2", "TabSheet1", {40, 8, 86, 12}, "Ts=開始温度（K）"},
    {"Edit9", "TabSheet1", {16, 24, 57, 20}, "200"},
    {"Label1", "TabSheet1", {40, 48, 86, 12}, "Te=終了温度（K）"},
    {"Edit1", "TabSheet1", {16, 64, 57, 20}, "400"},
    {"Label3", "TabSheet1", {16, 88, 133, 12}, "Et=活性化エネルギー(eV)"},
    {"Edit4", "TabSheet1", {16, 104, 57, 20}, "0.8"},
    {"Label8", "TabSheet1", {32, 128, 85, 12}, "脱出周波数（Hz）"},
    {"Edit5", "TabSheet1", {16, 144, 57, 20}, "1e8"},
    {"Label4", "TabSheet1", {24, 168, 117, 12}, "β=温度上昇率(K/min)"},
    {"Edit6", "TabSheet1", {16, 184, 57, 20}, "2"},
    {"Label5", "TabSheet1", {24, 208, 100, 12}, "S=試料断面積(ｃ㎡)"},
    {"Edit7", "TabSheet1", {16, 224, 57, 20}, "1"},
    {"Label9", "TabSheet1", {8, 248, 143, 12}, "Nt=トラップの面密度(1/ｃ㎡)"},
    {"Edit8", "TabSheet1", {16, 272, 57, 20}, "10e12"},
    {"Button1", "TabSheet1", {176, 24, 75, 25}, "計算"},
    {"Button2", "TabSheet1", {176, 72, 75, 25}, "保存"},
    {"Label10", "TabSheet1", {280, 24, 36, 12}, "結果（）"},
    {"Memo1", "TabSheet1", {280, 40, 257, 409}, nullptr},
};

// Looked up with at(), which throws for an absent key, so a control added to kLayout needs an
// entry here too. The pointers belong to the form and are good only while it lives.
std::map<std::string, QWidget*> componentsOf(TForm1& f)
{
    return {
        {"TabSheet1", f.TabSheet1}, {"TabSheet2", f.TabSheet2}, {"Edit1", f.Edit1},
        {"Edit4", f.Edit4},         {"Edit5", f.Edit5},         {"Edit6", f.Edit6},
        {"Button1", f.Button1},     {"Label1", f.Label1},       {"Label2", f.Label2},
        {"Label3", f.Label3},       {"Label4", f.Label4},       {"Label5", f.Label5},
        {"Label8", f.Label8},       {"Edit7", f.Edit7},         {"Label9", f.Label9},
        {"Edit8", f.Edit8},         {"Memo1", f.Memo1},         {"Edit9", f.Edit9},
        {"Pagecontrols", f.Pagecontrols}, {"Label10", f.Label10}, {"Button2", f.Button2},
    };
}

// Tries the widget types in turn; a widget that is none of the three yields an empty string, so
// give such a widget a null text in kLayout.
QString textOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    return {};
}

TEST_F(Unit1Test, ControlsStandAsDesigned)
{
    const auto components = componentsOf(*form);
    for (const Placement& p : kLayout) {
        QWidget* widget = components.at(p.name);
        EXPECT_EQ(widget->parentWidget(), components.at(p.parent)) << p.name;
        if (qobject_cast<QLabel*>(widget)) {
            // Labels size themselves to their captions; the designed sizes are those in
            // the designed font.
            EXPECT_EQ(widget->pos(), p.geometry.topLeft()) << p.name;
            // A label has to be exactly as large as its hint, so the width and height in its
            // kLayout row are not compared; only the position is.
            EXPECT_EQ(widget->size(), widget->sizeHint()) << p.name;
        } else {
            EXPECT_EQ(widget->geometry(), p.geometry) << p.name;
        }
        if (p.text) {
            EXPECT_EQ(textOf(widget), QString::fromUtf8(p.text)) << p.name;
        }
    }
}

TEST_F(Unit1Test, WindowAndPagesAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_EQ(form->pos(), QPoint(198, 318));
    EXPECT_EQ(form->size(), QSize(739, 546));
    EXPECT_EQ(form->Pagecontrols->geometry(), QRect(16, 8, 601, 489));
    ASSERT_EQ(form->Pagecontrols->count(), 2);
    EXPECT_EQ(form->Pagecontrols->widget(0), form->TabSheet1);
    EXPECT_EQ(form->Pagecontrols->widget(1), form->TabSheet2);
    EXPECT_EQ(form->Pagecontrols->tabText(0), QString::fromUtf8("Itscの設定"));
    EXPECT_EQ(form->Pagecontrols->tabText(1), QString::fromUtf8("Itsc-Tのグラフ"));
    EXPECT_EQ(form->Pagecontrols->currentWidget(), form->TabSheet1);
    EXPECT_EQ(form->SavedFileName, "");
}

// An untouched box reads as "\r\n", which differs from the "" left after a failed calculation.
// Other tests use this difference to show that no calculation was started.
TEST_F(Unit1Test, ListingBoxStartsWithOneEmptyLine)
{
    EXPECT_EQ(listing(), "\r\n");
}

TEST_F(Unit1Test, ListingBoxWrapsAndScrollsVerticallyOnly)
{
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(form->Memo1->isReadOnly());
}

TEST_F(Unit1Test, EveryControlTakesTheWindowFont)
{
    // QFontInfo describes the font actually in use, not the one asked for, which is why the family
    // may be one of the substitutes while the pixel size must still be 12.
    const QFontInfo font(form->font());
    EXPECT_EQ(font.pixelSize(), 12);
    const QStringList designedOrSubstitute{QString::fromUtf8("ＭＳ Ｐゴシック"), "MS PGothic",
                                           "IPAPGothic"};
    EXPECT_TRUE(designedOrSubstitute.contains(font.family())) << font.family().toStdString();
    for (const auto& [name, widget] : componentsOf(*form))
        EXPECT_EQ(widget->font(), form->font()) << name;
}

TEST_F(Unit1Test, EveryLabelShowsInFull)
{
    for (QLabel* label : {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5,
                          form->Label8, form->Label9, form->Label10}) {
        const QSize needed = label->fontMetrics().size(0, label->text());
        EXPECT_GE(label->width(), needed.width()) << label->text().toStdString();
        // The height is held to the ascent only, a looser bound than the full line height in
        // needed.
        EXPECT_GE(label->height(), label->fontMetrics().ascent()) << label->text().toStdString();
    }
}

TEST_F(Unit1Test, NoButtonIsTheDefault)
{
    for (QPushButton* button : {form->Button1, form->Button2}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST_F(Unit1Test, FocusStartsOnTheTabStrip)
{
    showAndActivate();
    EXPECT_EQ(QApplication::focusWidget(), form->Pagecontrols->tabBar());
}

TEST_F(Unit1Test, TabRunsThroughTheFieldsInDesignedOrder)
{
    showAndActivate();
    // The order is not the one on screen: Edit9 stands at the top of the page but comes after
    // Memo1. The tab strip closes the list because focus starts there and the eleventh Tab returns
    // to it.
    const std::vector<QWidget*> order{form->Edit1, form->Edit4,  form->Edit5, form->Edit6,
                                      form->Button1, form->Edit7, form->Edit8, form->Memo1,
                                      form->Edit9, form->Button2, form->Pagecontrols->tabBar()};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    // Focus is already on the strip, the last entry, so the way back begins one entry earlier, at
    // Button2, and ends at Edit1.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->objectName().toStdString();
    }
    EXPECT_EQ(listing(), "\r\n") << "Tab leaves the listing box without typing into it";
}

TEST_F(Unit1Test, OnTheGraphTabTheTabStripIsTheOnlyStop)
{
    showAndActivate();
    form->Pagecontrols->setCurrentIndex(1);
    form->Pagecontrols->tabBar()->setFocus();
    // With the second page showing, the fields of the first are hidden and cannot take focus, so
    // Tab comes round to the strip again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->Pagecontrols->tabBar());
}

TEST_F(Unit1Test, EnteringAFieldByKeyboardSelectsItsText)
{
    showAndActivate();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form->Edit1->selectedText(), "400");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(form->Edit4->selectedText(), "0.8");
    // Going back checks that a field entered a second time, and from the other side, has its text
    // selected too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(form->Edit1->selectedText(), "400");
}

TEST_F(Unit1Test, EnterInAFieldStartsNothing)
{
    showAndActivate();
    for (QLineEdit* field : {form->Edit9, form->Edit1, form->Edit8}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
    }
    // The starting empty line is still there, so neither key ran the calculation, which would have
    // replaced it.
    EXPECT_EQ(listing(), "\r\n");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Unit1Test, ScrollBarsWhenTheClientAreaIsSmallerThanThePageControl)
{
    showAndActivate();
    auto* area = qobject_cast<QScrollArea*>(form->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // The page control ends at x = 16 + 601 = 617 and y = 8 + 489 = 497. A width of 616 is one
    // pixel short, while the height of 546 leaves 49 pixels, enough for the horizontal bar without
    // calling up the vertical one.
    form->resize(616, 546);
    // Lets pending layout events run, so that the visibility read next belongs to the new size.
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // The same by height: 496 is one pixel short of 497, and the width of 739 leaves 122 pixels
    // beside the page control for the vertical bar.
    form->resize(739, 496);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());

    // The exact fit, 617 by 497, must show neither bar.
    form->resize(617, 497);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // Extra room must not stretch or move the controls; they keep their designed geometry.
    form->resize(1600, 1200);
    QApplication::processEvents();
    EXPECT_EQ(form->Pagecontrols->geometry(), QRect(16, 8, 601, 489));
    EXPECT_EQ(form->Memo1->geometry(), QRect(280, 40, 257, 409));
}

TEST_F(Unit1Test, CalculateGivesTheDefaultListing)
{
    // Text put in beforehand shows that a click replaces the contents: had it stayed, the
    // comparison of the whole text would fail.
    form->Memo1->Lines.Add("typed before");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const std::string text = listing();
    EXPECT_EQ(text, listingOf(tsc::initialParameterTexts(), "."));
    // From 200 K to 400 K in steps of 2 K, both ends included: (400 - 200) / 2 + 1 = 101.
    EXPECT_EQ(lineCount(text), 101);
    for (const char* line :
         {"200       1.09217606917006E-18\r\n", "202       1.72965578868028E-18\r\n",
          "300       5.754250593406E-12\r\n", "378       1.37183003969862E-9\r\n",
          "400       2.57068216275451E-10\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.rfind("200       ", 0), 0u);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Unit1Test, KeyboardOnlyFromTheStart)
{
    showAndActivate();
    // Five Tabs from the strip pass Edit1, Edit4, Edit5 and Edit6 and reach Button1. A change to
    // the tab order changes this count.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    QTest::keyClick(form->Button1, Qt::Key_Space);
    EXPECT_EQ(listing(), listingOf(tsc::initialParameterTexts(), "."));
}

struct FailureCase {
    const char* name;
    // A pointer to member rather than to a widget, so that one table row can be applied to
    // whichever form the loop has just built.
    QLineEdit* TForm1::*field;
    const char* text;
    const char* message;
};

TEST_F(Unit1Test, ParameterFailureLeavesTheListingEmpty)
{
    const FailureCase cases[] = {
        {"Et", &TForm1::Edit4, "abc", "'abc' は浮動小数点数ではありません."},
        {"Ts empty", &TForm1::Edit9, "", "'' は浮動小数点数ではありません."},
        {"Nt blanks", &TForm1::Edit8, "  ", "'  ' は浮動小数点数ではありません."},
        {"Te too large", &TForm1::Edit1, "1e400", "浮動小数点数のオーバーフロー."},
        {"Ts zero", &TForm1::Edit9, "0", "0 による浮動小数点数除算."},
        {"Beta zero", &TForm1::Edit6, "0", "0 による浮動小数点数除算."},
    };
    for (const FailureCase& c : cases) {
        // A new form per case keeps one bad text from spoiling the next case, and a new recorder
        // makes the expected count exactly one box each time.
        TForm1 fresh(testApplication());
        StopBoxRecorder recorder;
        (fresh.*c.field)->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(fresh.Button1, Qt::LeftButton);
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.name;
        EXPECT_EQ(recorder.boxes[0].caption, testApplication().Title()) << c.name;
        EXPECT_EQ(recorder.boxes[0].text, QString::fromUtf8(c.message)) << c.name;
        // Empty rather than "\r\n": the click cleared the box before the failure, even where the
        // text could not be read as a number.
        EXPECT_EQ(fresh.Memo1->Lines.Text(), "") << c.name;
    }
}

TEST_F(Unit1Test, FailurePartWayKeepsTheEarlierLinesAndTheNextClickWorks)
{
    // Nu -1e13 with no traps: from 320 K the exponential overflows, and +inf times the
    // zero prefactor is an invalid operation.
    form->Edit5->setText("-1e13");
    form->Edit8->setText("0");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // Two boxes from one click: the overflow is reported first and the calculation goes on, then
    // the invalid operation ends it.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "exp: OVERFLOW error");
    EXPECT_EQ(boxes.boxes[1].text, QString::fromUtf8("不正な浮動小数点数演算命令."));
    const std::string text = listing();
    // The points from 200 K to 318 K: (318 - 200) / 2 + 1 = 60.
    EXPECT_EQ(lineCount(text), 60);
    EXPECT_EQ(text.rfind("200       0\r\n", 0), 0u);
    // 13 is the length of the last line: 3 digits, 7 spaces, one 0 and the CR LF.
    EXPECT_EQ(text.substr(text.size() - 13), "318       0\r\n");

    form->Edit5->setText("1e8");
    form->Edit8->setText("10e12");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(listing(), listingOf(tsc::initialParameterTexts(), "."));
    // Still the two boxes of the first click, so the second one ran without a message.
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(Unit1Test, ExpOverflowBoxOnceWithTheLinesSoFarInTheBox)
{
    std::vector<QString> heldWhenShown;
    // The callback captures what the box holds at the moment a message is shown, which the final
    // listing could not tell. Its vector is declared first so that it outlives the recorder.
    StopBoxRecorder recorder([&] { heldWhenShown.push_back(form->Memo1->toPlainText()); });
    form->Edit5->setText("-1e13");
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    ASSERT_EQ(recorder.boxes.size(), 1u);
    // This box carries the program's file name as its caption, unlike the parameter failures,
    // which carry the application's title.
    EXPECT_EQ(recorder.boxes[0].caption, testApplication().ExeFileName());
    EXPECT_EQ(recorder.boxes[0].text, "exp: OVERFLOW error");
    ASSERT_EQ(heldWhenShown.size(), 1u);
    EXPECT_EQ(heldWhenShown[0].count('\n'), 60) << "the points up to 318 K";

    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit5 = "-1e13";
    const std::string text = listing();
    EXPECT_EQ(text, listingOf(texts, "."));
    // Unlike the run without traps, this one continues past the overflow to 400 K and prints -INF
    // for the point at 320 K.
    EXPECT_EQ(lineCount(text), 101);
    EXPECT_NE(text.find("320       -INF\r\n"), std::string::npos);
}

TEST_F(Unit1Test, CalculateFollowsTheDecimalSeparatorOfTheLocale)
{
    TApplication& application = testApplication();
    application.ReplaceLocaleReader([] { return tsc::LocaleSeparators{",", "."}; });
    QEvent change(QEvent::LocaleChange);
    // Replacing the reader is followed by a locale change event, and sendEvent delivers it before
    // returning, so the new separators apply by the time of the click.
    QCoreApplication::sendEvent(&application, &change);

    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // Among the default texts only 0.8 contains a point, so it is the one refused once the
    // separator is a comma.
    EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8("'0.8' は浮動小数点数ではありません."));
    EXPECT_EQ(listing(), "");

    form->Edit4->setText("0,8");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    tsc::ParameterTexts texts = tsc::initialParameterTexts();
    texts.Edit4 = "0,8";
    const std::string text = listing();
    EXPECT_EQ(text, listingOf(texts, ","));
    EXPECT_NE(text.find("300       5,754250593406E-12\r\n"), std::string::npos);

    // The application is shared with the other tests, which expect a point, so the user's reader
    // goes back in and the same event makes it take effect.
    application.ReplaceLocaleReader(tsc::userLocaleSeparators);
    QCoreApplication::sendEvent(&application, &change);
}

} // namespace
