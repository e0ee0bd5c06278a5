#pragma once
// The line list of a text box: a view on the box's text, not a copy of it. Texts are
// UTF-8; in the whole text every line ends with CR LF.
//
//   lines.Clear();      Text() -> ""
//   lines.Add("a");     Text() -> "a\r\n"
//   lines.Add("b");     Text() -> "a\r\nb\r\n"
// A text the user left without a final line end gets the line after a CR LF, and the new
// line has no line end of its own:
//   "x" + Add("a") -> "x\r\na"
//
// Between BeginUpdate and EndUpdate the lines are gathered and handed to the box at once
// when the last EndUpdate comes: the text is the same as after adding them one by one.

#include <QPlainTextEdit>

#include <string>

class TStrings {
public:
    explicit TStrings(QPlainTextEdit& box);

    // Empties the box.
    void Clear();

    // Appends `line` at the end of the text; the caret ends after it.
    void Add(const std::string& line);

    // The whole text, lines ended by CR LF: a box with the lines "a" and "" gives "a\r\n";
    // gathered lines are handed to the box first.
    std::string Text();

    void BeginUpdate();
    void EndUpdate();

    // Holds the updates for its own lifetime: BeginUpdate when made, EndUpdate when it
    // goes, also when a failure leaves the scope. Inside, a pair EndUpdate … BeginUpdate
    // hands the lines gathered so far to the box.
    class UpdateHold {
    public:
        explicit UpdateHold(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
        ~UpdateHold() { lines_.EndUpdate(); }
        UpdateHold(const UpdateHold&) = delete;
        UpdateHold& operator=(const UpdateHold&) = delete;

    private:
        TStrings& lines_;
    };

private:
    bool textEndsInsideLine() const;
    void insertAtEnd(const QString& text);

    QPlainTextEdit& box_;
    int updateCount_ = 0;
    std::string gathered_; // line ends as "\n", the box's own
};
