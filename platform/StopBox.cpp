#include "StopBox.h"

#include <QMessageBox>

#include <optional>
#include <utility>

namespace tsc {
namespace {

std::optional<QFont>& boxFont()
{
    static std::optional<QFont> font;
    return font;
}

void showMessageBox(const QString& caption, const QString& text)
{
    // Without a parent the box belongs to no window; application-modal, every window of
    // the application is disabled while it is up and the one active before gets the
    // activation back after OK.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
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
