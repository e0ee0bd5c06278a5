#include "TFastLineSeries.h"

#include <cmath>

#include "SeriesPlotData.h"
#include "TChart.h"

TFastLineSeries::TFastLineSeries()
{
    setData(new tsc::SeriesPlotData(points_));
    // The chart's legend lists the points itself (tsc::PointLegend), not the items.
    setItemAttribute(QwtPlotItem::Legend, false);
}

void TFastLineSeries::Clear()
{
    points_.Clear();
    changed();
}

int TFastLineSeries::AddXY(double x, double y, std::string_view label, std::uint32_t color)
{
    const int index = points_.AddXY(x, y, label, color);
    changed();
    return index;
}

void TFastLineSeries::setSeriesColor(const QColor& color)
{
    seriesColor_ = color;
    changed();
}

QColor TFastLineSeries::pointColor(std::size_t index) const
{
    const std::uint32_t color = points_.color(index);
    if (color == tsc::kDefaultColor)
        return seriesColor_;
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void TFastLineSeries::changed()
{
    if (auto* chart = dynamic_cast<TChart*>(plot()))
        chart->markForRepaint();
}

void TFastLineSeries::drawSeries(QPainter* painter, const QwtScaleMap& xMap,
                                 const QwtScaleMap& yMap, const QRectF& canvasRect, int from,
                                 int to) const
{
    const int last = to < 0 ? static_cast<int>(points_.count()) - 1 : to;
    // Qwt joins every pair of neighbours; a point it cannot map (-inf) would drag the
    // line off the canvas. Each run of drawable points is drawn as a line of its own.
    int runStart = -1;
    for (int i = from; i <= last + 1; ++i) {
        const bool drawable = i <= last && std::isfinite(points_.xValue(static_cast<std::size_t>(i))) &&
                              std::isfinite(points_.yValue(static_cast<std::size_t>(i)));
        if (drawable && runStart < 0) {
            runStart = i;
        } else if (!drawable && runStart >= 0) {
            QwtPlotCurve::drawSeries(painter, xMap, yMap, canvasRect, runStart, i - 1);
            runStart = -1;
        }
    }
}
