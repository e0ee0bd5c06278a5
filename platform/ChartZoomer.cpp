#include "ChartZoomer.h"

#include <QMouseEvent>

namespace tsc {

ChartZoomer::ChartZoomer(QWidget* canvas) : QwtPlotZoomer(canvas, false)
{
    setMousePattern(MouseSelect2, Qt::NoButton);
    setMousePattern(MouseSelect3, Qt::NoButton);
    setMousePattern(MouseSelect6, Qt::NoButton);
    // Qwt's readout of the position beside the rubber band is left out: it shows both
    // coordinates to four decimals, and every current of a run reads 0.0000 there.
    setTrackerMode(AlwaysOff);
}

void ChartZoomer::showFullView()
{
    // zoom(0) does nothing when no zoom step was taken, yet a pan may have moved the axes.
    if (zoomRectIndex() == 0)
        rescale();
    else
        zoom(0);
}

bool ChartZoomer::end(bool ok)
{
    const QPolygon picked = selection();
    if (ok && picked.count() >= 2 && picked.last().x() < picked.first().x() &&
        picked.last().y() < picked.first().y()) {
        QwtPlotPicker::end(false);
        showFullView();
        return true;
    }
    return QwtPlotZoomer::end(ok);
}

void ChartZoomer::widgetMouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showFullView();
}

} // namespace tsc
