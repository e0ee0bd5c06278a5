#pragma once
// Counts the paint events a widget receives while it is installed as its event filter,
// and lets posted events run, for tests of when a chart is drawn.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tsc::testing {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Runs what is posted until nothing more is: requested repaints included.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace tsc::testing
