#pragma once
// The fit chart: the measured points (black), the fitted sum (red), each peak in its own
// colour, the background (grey, dashed) and, in a pane below sharing the temperature axis,
// the residual. Current labels "#.##E+00" on the left, temperature labels "#,##0.###"
// below, with the locale's separators; the current axis linear or logarithmic. Zoom and
// pan on the upper pane as on tsccalc's graph tab (tsc::ChartZoomer, right-button pan);
// the residual pane follows its temperature range. The legend names the curves.
// A series (FitChartData::overlay) is drawn instead as each file's points in a colour of
// its own, named by the file in the legend, its fitted curve in the same colour after the
// fit, and its residual in that colour below.
//
//   tsc::fitchart::FitChart chart;
//   chart.setData(data);           // drawn at the next paint
//   chart.setPeakShown(1, false);  // the second peak hidden, the sum unchanged

#include <vector>

#include <QWidget>

#include "calc/UserLocale.h"
#include "fitchart/FitChartData.h"

class QwtPlot;
class QwtPlotCurve;
class QwtPlotPanner;
class QwtPlotLegendItem;

namespace tsc {
class ChartZoomer;
}

namespace tsc::fitchart {

// The upper pane's share of the height.
inline constexpr double kCurvePaneShare = 0.72;

// The colours of the peaks, repeated after the tenth.
QColor peakColor(int index);

class FitChart : public QWidget {
    Q_OBJECT

public:
    explicit FitChart(QWidget* parent = nullptr);

    void setData(const FitChartData& data);
    const FitChartData& data() const { return data_; }

    void setLogarithmic(bool logarithmic);
    bool logarithmic() const { return data_.logarithmic; }
    void setPeakShown(int index, bool shown);

    void setSeparators(const LocaleSeparators& separators);

    QwtPlot* curvePane() const { return curvePane_; }
    QwtPlot* residualPane() const { return residualPane_; }
    ChartZoomer* zoomer() const { return zoomer_; }
    QwtPlotPanner* panner() const { return panner_; }

    // The curves of the upper pane in legend order: measured, fitted, peaks…, background
    // (only those with data); for a series, the files' points.
    std::vector<QwtPlotCurve*> curves() const;
    QwtPlotCurve* residualCurve() const { return residual_; }
    // A series' curves, one per overlay curve in its order: the points (upper pane, in the
    // legend), the fitted curves (upper pane, only after a fit) and the residuals (lower).
    const std::vector<QwtPlotCurve*>& overlayPoints() const { return overlayPoints_; }
    const std::vector<QwtPlotCurve*>& overlayFits() const { return overlayFits_; }
    const std::vector<QwtPlotCurve*>& overlayResiduals() const { return overlayResiduals_; }

    // Everything replotted now and the zoom base set to the data: for pictures.
    void refresh();

private:
    void rebuild();
    void rebuildOverlay(bool logarithmic);
    void alignPanes();
    void followTemperatureRange();

    FitChartData data_;
    LocaleSeparators separators_;
    QwtPlot* curvePane_;
    QwtPlot* residualPane_;
    ChartZoomer* zoomer_;
    QwtPlotPanner* panner_;
    QwtPlotLegendItem* legend_;
    QwtPlotCurve* measured_;
    QwtPlotCurve* fitted_;
    QwtPlotCurve* background_;
    QwtPlotCurve* residual_;
    std::vector<QwtPlotCurve*> peaks_;
    std::vector<QwtPlotCurve*> overlayPoints_;
    std::vector<QwtPlotCurve*> overlayFits_;
    std::vector<QwtPlotCurve*> overlayResiduals_;
};

} // namespace tsc::fitchart
