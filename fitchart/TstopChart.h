#pragma once
// The Tstop method's chart: above, the first remaining peak's Tm against the preheat
// temperature Tstop with its standard errors as bars and the line Tm = Tstop dashed; below,
// sharing the Tstop axis, the initial-rise energy against Tstop. A staircase above, with
// steps in the energy below, tells discrete traps; a steady rise, a distribution. Axis
// labels "#,##0.###" with the locale's separators.
//
//   tsc::fitchart::TstopChart chart;
//   chart.setData({{200, 260, 300}, {283, 283, 361}, {1e-6, 1e-6, 1e-6},
//                  {0.699, 0.70, 0.89}, {0.001, 0.001, 0.002}});

#include <vector>

#include <QWidget>

#include "calc/UserLocale.h"

class QwtPlot;
class QwtPlotCurve;
class QwtPlotIntervalCurve;

namespace tsc::fitchart {

// One point per curve, in rising Tstop; an energy that is NaN is left out.
struct TstopChartData {
    std::vector<double> Tstop;   // K
    std::vector<double> Tm;      // K
    std::vector<double> TmError; // K
    std::vector<double> Et;      // eV, of the initial rise
    std::vector<double> EtError; // eV
};

class TstopChart : public QWidget {
    Q_OBJECT

public:
    explicit TstopChart(QWidget* parent = nullptr);

    void setData(const TstopChartData& data);
    void setSeparators(const LocaleSeparators& separators);

    QwtPlot* peakPane() const { return peakPane_; }
    QwtPlot* energyPane() const { return energyPane_; }

    // Everything replotted now: for pictures.
    void refresh();

private:
    void rebuild();

    TstopChartData data_;
    LocaleSeparators separators_;
    QwtPlot* peakPane_;
    QwtPlot* energyPane_;
    QwtPlotCurve* Tm_;
    QwtPlotIntervalCurve* TmBars_;
    QwtPlotCurve* diagonal_;
    QwtPlotCurve* Et_;
    QwtPlotIntervalCurve* EtBars_;
};

} // namespace tsc::fitchart
