#pragma once
// A line series: its points in the four value lists, drawn by Qwt as one line through
// them in index order (ascending X). Changing the points draws nothing; the chart is
// marked for repainting and draws them when it next paints.
//
//   TFastLineSeries* s = …;          // in a TChart
//   s->Clear();
//   s->AddXY(200, 1.09e-18, "", tsc::kDefaultColor) -> 0
//
// A point whose X or Y is not finite (-inf after an exp overflow) is not drawn and not
// counted for the axes: the line breaks there, and goes on at the next finite point.

#include <cstdint>
#include <string_view>

#include <QColor>
#include <qwt_plot_curve.h>

#include "SeriesValueLists.h"

class TFastLineSeries : public QwtPlotCurve {
public:
    TFastLineSeries();

    void Clear();
    // The index at which the point was stored. An empty label stores none; the colour
    // tsc::kDefaultColor draws and lists the point in SeriesColor.
    int AddXY(double x, double y, std::string_view label, std::uint32_t color);

    const tsc::SeriesValueLists& values() const { return points_; }

    // The colour of legend marks and of points holding tsc::kDefaultColor.
    QColor SeriesColor() const { return seriesColor_; }
    void setSeriesColor(const QColor& color);

    // Point `index`'s colour: SeriesColor for tsc::kDefaultColor, else the stored
    // 0x00BBGGRR value.
    QColor pointColor(std::size_t index) const;

protected:
    void drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap,
                    const QRectF& canvasRect, int from, int to) const override;

private:
    void changed();

    tsc::SeriesValueLists points_;
    QColor seriesColor_ = Qt::black;
};
