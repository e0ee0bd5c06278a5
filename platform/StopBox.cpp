#include "StopBox.h"

#include <QMessageBox>

#include <utility>

namespace tsc {
namespace {

void showMessageBox(const QString& caption, const QString& text)
{
    // Without a parent the box belongs to no window; application-modal, every window of
    // the application is disabled while it is up and the one active before gets the
    // activation back after OK.
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

StopBoxFunction& currentBox()
{
    static StopBoxFunction box = showMessageBox;
    return box;
}

} // namespace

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
