/*
 * Draws two panes over one Tstop axis: peak temperatures with a diagonal above, energies below,
 * both with error bars. The constructor creates the panes and attaches every plot item once; later
 * changes only replace the samples and the scale draws. setData() and setSeparators() store their
 * argument and call rebuild(), which refills the items from data_ and ends in refresh(). refresh()
 * then scales both panes and copies the upper Tstop scale to the lower one.
 */
#include "TstopChart.h"

#include <algorithm>
#include <cmath>

#include <QPen>
#include <QVBoxLayout>
#include <qwt_interval_symbol.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_intervalcurve.h>
#include <qwt_scale_draw.h>
#include <qwt_symbol.h>

#include "ChartPane.h"
#include "output/Chart1.h"
#include "platform/FormatFloat.h"
#include "platform/ValueFormatScaleDraw.h"

namespace tsc::fitchart {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Points joined by a line, each a filled circle.
QwtPlotCurve* newPoints(QwtPlot* pane, const QColor& color)
{
    auto* curve = new QwtPlotCurve;
    curve->setPen(QPen(color, 1));
    // The curve takes ownership of the symbol, and the plot owns the curve once it is attached.
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(color), QPen(color, 1), QSize(6, 6)));
    curve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    // Items with a higher z are drawn later: the diagonal at 10, the bars at 20, the points at 30
    // on top.
    curve->setZ(30);
    curve->attach(pane);
    return curve;
}

QwtPlotIntervalCurve* newBars(QwtPlot* pane, const QColor& color)
{
    auto* bars = new QwtPlotIntervalCurve;
    // Without a curve style no band joins the intervals; only the bar symbols are drawn.
    bars->setStyle(QwtPlotIntervalCurve::NoCurve);
    auto* symbol = new QwtIntervalSymbol(QwtIntervalSymbol::Bar);
    symbol->setWidth(7);
    symbol->setPen(QPen(color, 1));
    bars->setSymbol(symbol);
    bars->setZ(20);
    bars->attach(pane);
    return bars;
}

// The finite points of y against Tstop, and their error bars where the error is finite.
void setPoints(QwtPlotCurve* curve, QwtPlotIntervalCurve* bars, const std::vector<double>& Tstop,
               const std::vector<double>& y, const std::vector<double>& error)
{
    QVector<QPointF> points;
    QVector<QwtIntervalSample> intervals;
    // The shortest vector sets the count, so vectors of unequal length are never read past their
    // end.
    const std::size_t n = std::min({Tstop.size(), y.size(), error.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(Tstop[i]) || !std::isfinite(y[i]))
            continue;
        points.push_back(QPointF(Tstop[i], y[i]));
        // A point whose error is NaN is still drawn, without a bar. An energy of 0.699 with error
        // 0.001 gets a bar from 0.698 to 0.700.
        if (std::isfinite(error[i]))
            intervals.push_back(QwtIntervalSample(Tstop[i], y[i] - error[i], y[i] + error[i]));
    }
    curve->setSamples(points);
    bars->setSamples(intervals);
}

} // namespace

TstopChart::TstopChart(QWidget* parent)
    : QWidget(parent), separators_(LocaleSeparators{".", ","})
{
    peakPane_ = newChartPane(this);
    energyPane_ = newChartPane(this);
    peakPane_->setObjectName(QStringLiteral("peakPane"));
    energyPane_->setObjectName(QStringLiteral("energyPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch factors give each pane half the height, the same split the picture renderer
    // uses.
    layout->addWidget(peakPane_, 1);
    layout->addWidget(energyPane_, 1);

    const QColor blue(0x1F, 0x77, 0xB4), green(0x2C, 0xA0, 0x2C);
    diagonal_ = new QwtPlotCurve;
    diagonal_->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    diagonal_->setZ(10);
    diagonal_->attach(peakPane_);
    Tm_ = newPoints(peakPane_, blue);
    TmBars_ = newBars(peakPane_, blue);
    Et_ = newPoints(energyPane_, green);
    EtBars_ = newBars(energyPane_, green);
    // Comes last because it ends in rebuild(), which uses all the items created above. It also
    // installs the first scale draws.
    setSeparators(separators_);
}

void TstopChart::setSeparators(const LocaleSeparators& separators)
{
    separators_ = separators;
    // The plot owns its scale draws, so each axis gets an object of its own. Since these replace
    // the earlier ones, the upper labels have to be switched off again after the loop.
    for (QwtPlot* pane : {peakPane_, energyPane_})
        for (const QwtPlot::Axis axis : {QwtPlot::yLeft, QwtPlot::xBottom})
            pane->setAxisScaleDraw(axis, new ValueFormatScaleDraw(std::string(kDefaultValueFormat), separators));
    // The upper pane's Tstop axis is ticks only, labelled below: the two canvases then
    // take the same width.
    peakPane_->axisScaleDraw(QwtPlot::xBottom)->enableComponent(QwtAbstractScaleDraw::Labels, false);
    rebuild();
}

void TstopChart::setData(const TstopChartData& data)
{
    data_ = data;
    rebuild();
}

void TstopChart::rebuild()
{
    peakPane_->setAxisTitle(QwtPlot::yLeft, text("Tm (K)"));
    energyPane_->setAxisTitle(QwtPlot::yLeft, text("初期上昇法 Et (eV)"));
    energyPane_->setAxisTitle(QwtPlot::xBottom, text("Tstop (K)"));
    setPoints(Tm_, TmBars_, data_.Tstop, data_.Tm, data_.TmError);
    setPoints(Et_, EtBars_, data_.Tstop, data_.Et, data_.EtError);

    // Tm = Tstop over the Tstop range: a peak at or below it is a remnant of the preheat.
    double low = INFINITY, high = -INFINITY;
    // With no finite Tstop, `low` stays above `high` and the diagonal gets no points. Tstop values
    // 200, 260 and 300 give a line from (200, 200) to (300, 300).
    for (double T : data_.Tstop)
        if (std::isfinite(T)) {
            low = std::min(low, T);
            high = std::max(high, T);
        }
    diagonal_->setSamples(low <= high ? QVector<QPointF>{{low, low}, {high, high}} : QVector<QPointF>{});
    refresh();
}

void TstopChart::refresh()
{
    for (QwtPlot* pane : {peakPane_, energyPane_}) {
        pane->setAxisAutoScale(QwtPlot::yLeft);
        // Copying a scale division below turns automatic scaling off for the lower Tstop axis, so
        // every refresh turns it on again first.
        pane->setAxisAutoScale(QwtPlot::xBottom);
        // Computes the scale divisions now; the copy after this loop would otherwise take over the
        // upper pane's old scale.
        pane->updateAxes();
    }
    // One Tstop scale for both, labelled once, below.
    energyPane_->setAxisScaleDiv(QwtPlot::xBottom, peakPane_->axisScaleDiv(QwtPlot::xBottom));
    // Layout and drawing wait until both panes have their final scales, since label widths depend
    // on them.
    for (QwtPlot* pane : {peakPane_, energyPane_}) {
        pane->updateLayout();
        pane->replot();
    }
}

} // namespace tsc::fitchart
