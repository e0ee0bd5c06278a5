#include "StopBox.h"

#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace tsc {
namespace {

std::optional<QFont>& boxFont()
{
    static std::optional<QFont> font;
    return font;
}

// A message longer than this is cut in the middle before it is laid out at all: no screen
// shows more, and laying out a megabyte of pasted text would take seconds.
constexpr int kMostCharacters = 10000;
// The fewest characters an elided message keeps, so that its start and end still show.
constexpr int kFewestCharacters = 80;
// The longest run of characters without a place to break the line: about half the width
// of a box on the smallest screens.
constexpr int kLongestRun = 40;
// The share of the screen's free height the box may take; the rest is left to the window
// frame's title bar, which is not known before the box is on the screen.
constexpr int kScreenPercent = 90;

// `keep` characters of text, half from its start and half from its end, joined by "…";
// a character outside the BMP (two UTF-16 units) is not split.
QString elidedInTheMiddle(const QString& text, int keep)
{
    if (text.size() <= keep)
        return text;
    int head = keep / 2;
    int tailStart = text.size() - (keep - head);
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tailStart < text.size() && text.at(tailStart).isLowSurrogate())
        ++tailStart;
    return text.left(head) + QChar(0x2026) + text.mid(tailStart);
}

// Qt wraps a label's text only where a line may break; a long file name or a pasted line
// without spaces would run off the box's right edge. A zero-width space after every
// kLongestRun characters without a break lets it wrap there too, invisibly.
QString breakable(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run >= kLongestRun && !c.isHighSurrogate() && i + 1 < text.size() && !text.at(i + 1).isSpace()) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

// The error box grows with its message (Qt wraps a long text, also one without spaces);
// a few thousand pasted bytes made it taller than the screen, its OK button out of reach.
// Once laid out for the screen, a box that would not fit shows its message cut in the middle.
class StopBox : public QMessageBox {
public:
    StopBox(const QString& caption, const QString& text)
        : QMessageBox(QMessageBox::Critical, caption, QString(), QMessageBox::Ok), text_(text)
    {
        // The text is what the user typed, shown as it is: no markup of theirs is obeyed.
        setTextFormat(Qt::PlainText);
        setText(breakable(elidedInTheMiddle(text_, kMostCharacters)));
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // QMessageBox fixes its size for the text here.
        QMessageBox::showEvent(event);
        const QScreen* const shown = screen();
        if (!shown)
            return;
        const QRect free = shown->availableGeometry();
        const int mostWidth = free.width() * kScreenPercent / 100;
        const int mostHeight = free.height() * kScreenPercent / 100;
        // On a screen up to 1024 pixels wide Qt makes the box as wide as the screen, its
        // frame beyond the edges.
        const auto narrow = [&] {
            if (width() > mostWidth)
                setFixedSize(mostWidth, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(mostWidth)
                                                                      : height());
        };
        narrow();
        int keep = std::min<int>(text_.size(), kMostCharacters);
        while (height() > mostHeight && keep > kFewestCharacters) {
            keep = std::max(kFewestCharacters, keep * 3 / 4);
            setText(breakable(elidedInTheMiddle(text_, keep)));
            narrow();
        }
        adjustPosition(parentWidget());
    }

private:
    QString text_;
};

void showMessageBox(const QString& caption, const QString& text)
{
    // Without a parent the box belongs to no window; application-modal, every window of
    // the application is disabled while it is up and the one active before gets the
    // activation back after OK.
    StopBox box(caption, text);
    box.setWindowModality(Qt::ApplicationModal);
    if (boxFont())
        box.setFont(*boxFont());
    box.exec();
}

StopBoxFunction& currentBox()
{
    static StopBoxFunction box = showMessageBox;
    return box;
}

} // namespace

void setStopBoxFont(const QFont& font)
{
    boxFont() = font;
}

void showStopBox(const QString& caption, const QString& text)
{
    currentBox()(caption, text);
}

StopBoxFunction replaceStopBox(StopBoxFunction box)
{
    if (!box)
        box = showMessageBox;
    return std::exchange(currentBox(), std::move(box));
}

} // namespace tsc
