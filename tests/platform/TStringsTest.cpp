/*
 * Checks a line list that works on a QPlainTextEdit handed to it. Add puts lines at the end of the
 * box at once, or gathers them between BeginUpdate and EndUpdate, and both ways must give the same
 * text. Text returns the box's content with CR LF after each line break, handing over gathered
 * lines first. The tests look at the box itself wherever the moment of handing over matters.
 */
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/TStrings.h"

namespace {

struct AppendCase {
    const char* name;
    QString boxText; // as the box holds it, "\n" between lines
    std::vector<std::string> lines;
    std::string text;
};

// What the box ends with decides where the break goes. After "x" without a break, the break comes
// before the new line and the end stays open: "x", "a" give x CRLF a. Adding "" to "x" yields x
// CRLF, which is an ended line, so the "a" after it gets its own break.
const AppendCase kAppendCases[] = {
    {"EmptyBoxNoLine", "", {}, ""},
    {"EmptyBoxOneLine", "", {"a"}, "a\r\n"},
    {"EmptyBoxTwoLines", "", {"a", "b"}, "a\r\nb\r\n"},
    {"OneEmptyLine", "\n", {}, "\r\n"},
    {"AfterOneEmptyLine", "\n", {"a"}, "\r\na\r\n"},
    {"AfterEndedLine", "x\n", {"a"}, "x\r\na\r\n"},
    {"AfterOpenLine", "x", {"a"}, "x\r\na"},
    {"AfterOpenLineTwoLines", "x", {"a", "b"}, "x\r\na\r\nb"},
    {"EmptyLineEndsOpenLine", "x", {"", "a"}, "x\r\na\r\n"},
    {"ListingLine", "", {"200       -3.5E-13"}, "200       -3.5E-13\r\n"},
};

void PrintTo(const AppendCase& c, std::ostream* out)
{
    *out << c.name;
}

class TStringsAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(TStringsAppend, OneByOne)
{
    QPlainTextEdit box(GetParam().boxText);
    TStrings lines(box);
    for (const std::string& line : GetParam().lines)
        lines.Add(line);
    EXPECT_EQ(lines.Text(), GetParam().text);
    // The cursor is expected at the end only if something was added; without a line it stays where
    // it was.
    EXPECT_TRUE(GetParam().lines.empty() || box.textCursor().atEnd());
}

TEST_P(TStringsAppend, GatheredGiveTheSameText)
{
    QPlainTextEdit box(GetParam().boxText);
    TStrings lines(box);
    lines.BeginUpdate();
    for (const std::string& line : GetParam().lines)
        lines.Add(line);
    // The box must not change while lines are being gathered.
    EXPECT_EQ(box.toPlainText(), GetParam().boxText) << "handed over before EndUpdate";
    lines.EndUpdate();
    EXPECT_EQ(lines.Text(), GetParam().text);
    EXPECT_TRUE(GetParam().lines.empty() || box.textCursor().atEnd());
}

INSTANTIATE_TEST_SUITE_P(Cases, TStringsAppend, ::testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TStrings, ClearEmptiesWhateverTheBoxHeld)
{
    QPlainTextEdit box("typed\nby hand");
    TStrings lines(box);
    lines.Clear();
    EXPECT_EQ(lines.Text(), "");
    lines.Add("a");
    EXPECT_EQ(lines.Text(), "a\r\n");
}

TEST(TStrings, ClearDropsGatheredLines)
{
    QPlainTextEdit box;
    TStrings lines(box);
    lines.BeginUpdate();
    lines.Add("a");
    // Clear drops the gathered "a" but does not end the update: "b" is still gathered and arrives
    // with EndUpdate.
    lines.Clear();
    lines.Add("b");
    lines.EndUpdate();
    EXPECT_EQ(lines.Text(), "b\r\n");
}

TEST(TStrings, NestedUpdatesHandOverAtTheLastEnd)
{
    QPlainTextEdit box;
    TStrings lines(box);
    lines.BeginUpdate();
    lines.BeginUpdate();
    lines.Add("a");
    lines.EndUpdate();
    // The inner EndUpdate leaves one update open, so nothing has reached the box yet.
    EXPECT_EQ(box.toPlainText(), "");
    lines.EndUpdate();
    EXPECT_EQ(box.toPlainText(), "a\n");
}

TEST(TStrings, TextHandsOverGatheredLines)
{
    QPlainTextEdit box;
    TStrings lines(box);
    lines.BeginUpdate();
    lines.Add("a");
    // Reading in the middle of an update hands over "a" early; the update goes on, and "a" must
    // not appear twice at its end.
    EXPECT_EQ(lines.Text(), "a\r\n");
    lines.Add("b");
    lines.EndUpdate();
    EXPECT_EQ(lines.Text(), "a\r\nb\r\n");
}

TEST(TStrings, TypedLineBreaksAreCrLf)
{
    QPlainTextEdit box;
    TStrings lines(box);
    QTest::keyClicks(&box, "a");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "b");
    // Shift+Return makes a line break inside the paragraph, not a new paragraph; both must read
    // back as CR LF.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(lines.Text(), "a\r\nb\r\n");
    lines.Add("c");
    EXPECT_EQ(lines.Text(), "a\r\nb\r\nc\r\n");
}

TEST(TStrings, TextKeepsTheCharactersAsHeld)
{
    // QPlainTextEdit::toPlainText() turns the no-break space U+00A0 into an ordinary one, so Text
    // has to keep it some other way.
    const QString held = QString::fromUtf8("Nt=1/ｃ㎡\u00a0\tx\n");
    QPlainTextEdit box(held);
    TStrings lines(box);
    EXPECT_EQ(lines.Text(), "Nt=1/ｃ㎡\u00a0\tx\r\n");
}

} // namespace
