#pragma once
// A chart on Qwt: a flat plot with a title, grid lines, the bottom (X) and left (Y) axes
// labelled by their value formats, a legend on the right listing the single series'
// points, zooming (tsc::ChartZoomer, left button) and panning (right button drag).
//
//   TChart chart;                      // axes in "#,##0.###", title "", no series
//   auto* s = new TFastLineSeries;
//   chart.AddSeries(s);                // chart.Series(0) == s, owned by the chart
//   s->AddXY(200, 1e-18, "", tsc::kDefaultColor);   // draws nothing yet
//   …                                  // drawn once, at the next paint while visible
//
// Changing points only marks the chart for repainting: the chart is drawn from its
// points after the code that changed them has returned to the event loop, and only while
// it is visible (or at once when it is shown).

#include <vector>

#include <qwt_plot.h>

#include "calc/UserLocale.h"

class TFastLineSeries;
class QwtPlotPanner;

namespace tsc {
class ChartZoomer;
class PointLegend;
}

class TChart : public QwtPlot {
    Q_OBJECT

public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // Takes ownership; the series is drawn against the bottom and left axes.
    void AddSeries(TFastLineSeries* series);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    TFastLineSeries* Series(int index) const { return series_.at(static_cast<std::size_t>(index)); }

    // The labels of `axis` by `format`, one of tsc::FormatFloat's ("#,##0.###" where
    // none is set).
    void setAxisValuesFormat(QwtPlot::Axis axis, const std::string& format);
    std::string axisValuesFormat(QwtPlot::Axis axis) const;

    // The locale's separators for axis labels and legend rows.
    const tsc::LocaleSeparators& separators() const { return separators_; }
    void setSeparators(const tsc::LocaleSeparators& separators);

    // Called when points change: asks for one drawing, later.
    void markForRepaint();
    // Axes, legend and zoom base brought up to the points, without drawing: for a picture
    // of the chart made now (QwtPlotRenderer), and before the chart paints.
    void refresh();

    tsc::ChartZoomer* zoomer() const { return zoomer_; }
    QwtPlotPanner* panner() const { return panner_; }
    tsc::PointLegend* pointLegend() const { return legend_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    std::vector<TFastLineSeries*> series_;
    tsc::LocaleSeparators separators_;
    tsc::ChartZoomer* zoomer_;
    QwtPlotPanner* panner_;
    tsc::PointLegend* legend_;
    bool stale_ = false;
    bool repaintPosted_ = false;
};
