#pragma once
// Qwt's view of a series' points: sample i is (X, Y) of point i, read from the value
// lists at each call, with nothing copied. The bounding rectangle, which Qwt scales the
// axes by, covers the points with a finite current only.
//   points (200, 1e-18) (202, -inf) (204, 3e-18) -> boundingRect x 200…204, y 1e-18…3e-18
//   no point with a finite current               -> an invalid rectangle: no autoscaling

#include <cstdint>

#include <qwt_series_data.h>

#include "SeriesValueLists.h"

namespace tsc {

class SeriesPlotData : public QwtSeriesData<QPointF> {
public:
    explicit SeriesPlotData(const SeriesValueLists& points);

    size_t size() const override;
    QPointF sample(size_t index) const override;
    QRectF boundingRect() const override;

private:
    const SeriesValueLists& points_;
    mutable std::uint64_t boundsRevision_;
};

} // namespace tsc
