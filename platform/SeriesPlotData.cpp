/*
 * Gives Qwt the points of a SeriesValueLists through a reference, so the lists must outlive this
 * object. Size and samples are read afresh; the bounding rectangle is kept in d_boundingRect and
 * computed again when the lists' revision has changed.
 */
#include "SeriesPlotData.h"

#include <cmath>

namespace tsc {

// One off the current revision, so the first boundingRect call computes; at revision 0 the
// unsigned value wraps, which is well defined.
SeriesPlotData::SeriesPlotData(const SeriesValueLists& points)
    : points_(points), boundsRevision_(points.revision() - 1)
{
}

size_t SeriesPlotData::size() const { return points_.count(); }

QPointF SeriesPlotData::sample(size_t index) const
{
    return QPointF(points_.xValue(index), points_.yValue(index));
}

QRectF SeriesPlotData::boundingRect() const
{
    // Qwt asks at every axis update; the points only change between calculations.
    if (boundsRevision_ == points_.revision())
        return d_boundingRect;
    boundsRevision_ = points_.revision();
    bool any = false;
    double left = 0, right = 0, bottom = 0, top = 0;
    for (std::size_t i = 0; i < points_.count(); ++i) {
        const double x = points_.xValue(i);
        const double y = points_.yValue(i);
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        // The first finite point starts the bounds; starting from 0 would stretch the rectangle to
        // the origin.
        if (!any) {
            left = right = x;
            bottom = top = y;
            any = true;
        } else {
            left = std::fmin(left, x);
            right = std::fmax(right, x);
            bottom = std::fmin(bottom, y);
            top = std::fmax(top, y);
        }
    }
    // Qwt's mark for "no bounds": a rectangle of negative size.
    d_boundingRect = any ? QRectF(left, bottom, right - left, top - bottom)
                         : QRectF(1.0, 1.0, -2.0, -2.0);
    return d_boundingRect;
}

} // namespace tsc
