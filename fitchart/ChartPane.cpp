/*
 * Makes a QwtPlot with the look the fit's panes share; with automatic replotting off, a caller has
 * to replot after its own changes.
 */
#include "ChartPane.h"

#include <QColor>
#include <qwt_plot.h>
#include <qwt_plot_grid.h>

#include "output/Chart1.h"

namespace tsc::fitchart {

QwtPlot* newChartPane(QWidget* parent)
{
    auto* pane = new QwtPlot(parent);
    pane->setAutoReplot(false);
    pane->setCanvasBackground(Qt::white);
    // Once attached, the grid is deleted with the pane.
    auto* grid = new QwtPlotGrid;
    grid->setPen(QColor(0xD0, 0xD0, 0xD0), 0, Qt::DotLine);
    grid->attach(pane);
    const QFont font = chartFont();
    for (const QwtPlot::Axis axis : {QwtPlot::yLeft, QwtPlot::xBottom})
        pane->setAxisFont(axis, font);
    return pane;
}

} // namespace tsc::fitchart
