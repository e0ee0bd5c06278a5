#include "TStrings.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TStrings::TStrings(QPlainTextEdit& box) : box_(box) {}

void TStrings::Clear()
{
    gathered_.clear();
    box_.clear();
}

void TStrings::Add(const std::string& line)
{
    const bool insideLine = gathered_.empty() ? textEndsInsideLine() : gathered_.back() != '\n';
    const std::string piece = insideLine ? "\n" + line : line + "\n";
    if (updateCount_ > 0)
        gathered_ += piece;
    else
        insertAtEnd(QString::fromStdString(piece));
}

std::string TStrings::Text()
{
    if (!gathered_.empty()) {
        insertAtEnd(QString::fromStdString(gathered_));
        gathered_.clear();
    }
    // The document holds a line break as a paragraph separator between blocks, or, after
    // Shift+Enter, as a line separator inside one; both are a CR LF in the text.
    QString text = box_.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text.toStdString();
}

void TStrings::BeginUpdate()
{
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0 && !gathered_.empty()) {
        insertAtEnd(QString::fromStdString(gathered_));
        gathered_.clear();
    }
}

bool TStrings::textEndsInsideLine() const
{
    // An empty last block is an empty text or one that ends with a line break.
    const QString last = box_.document()->lastBlock().text();
    return !last.isEmpty() && last.back() != QChar::LineSeparator;
}

void TStrings::insertAtEnd(const QString& text)
{
    // An appended line cannot be undone, as in the platform's own text box; keeping an
    // undo record per line would also double the time and memory of a long listing.
    QTextDocument* document = box_.document();
    // Into an empty box the text goes as a whole, which lays out a long listing faster.
    if (document->isEmpty()) {
        box_.setPlainText(text);
        box_.moveCursor(QTextCursor::End);
        return;
    }
    const bool undoable = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    document->setUndoRedoEnabled(undoable);
    box_.setTextCursor(cursor);
}
