#pragma once
// One pane of the fit's charts: white canvas, a dotted light grey grid, the chart font on
// the left and bottom axes; nothing replots until asked.

class QWidget;
class QwtPlot;

namespace tsc::fitchart {

QwtPlot* newChartPane(QWidget* parent);

} // namespace tsc::fitchart
