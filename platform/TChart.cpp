#include "TChart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPen>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_panner.h>
#include <qwt_text.h>

#include "ChartZoomer.h"
#include "PointLegend.h"
#include "TFastLineSeries.h"
#include "ValueFormatScaleDraw.h"
#include "FormatFloat.h"

namespace {

// The chart's own event, posted once for any number of point changes.
const QEvent::Type kRepaintRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

constexpr int kMargin = 6;

// The range of an axis before any point: QwtPlot's own at construction.
constexpr double kStartMinimum = 0;
constexpr double kStartMaximum = 1000;

const QwtPlot::Axis kAxes[] = {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop};

} // namespace

TChart::TChart(QWidget* parent)
    : QwtPlot(parent), separators_{".", ","}
{
    setAutoReplot(false);
    // Room around the plot, so that no label touches the chart's edge.
    setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    // A flat chart: the canvas framed by one plain line, like the wall's border.
    auto* canvas = new QwtPlotCanvas;
    canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
    canvas->setLineWidth(1);
    setCanvas(canvas);

    QwtText title;
    title.setColor(Qt::blue);
    title.setFont(font());
    setTitle(title);

    for (const QwtPlot::Axis axis : kAxes)
        setAxisScaleDraw(axis, new tsc::ValueFormatScaleDraw(std::string(tsc::kDefaultValueFormat),
                                                             separators_));

    auto* grid = new QwtPlotGrid;
    grid->setPen(QPen(Qt::gray, 0, Qt::DotLine));
    grid->attach(this);

    legend_ = new tsc::PointLegend(*this);
    insertLegend(legend_, QwtPlot::RightLegend);

    zoomer_ = new tsc::ChartZoomer(this->canvas());
    panner_ = new QwtPlotPanner(this->canvas());
    panner_->setMouseButton(Qt::RightButton);
    // A chart is no stop of the keyboard: the mouse zooms and pans, and Tab passes by.
    // The zoomer asks for the canvas' focus; it gets none.
    this->canvas()->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::NoFocus);
}

TChart::~TChart() = default;

void TChart::AddSeries(TFastLineSeries* series)
{
    series_.push_back(series);
    series->attach(this);
    markForRepaint();
}

void TChart::setAxisValuesFormat(QwtPlot::Axis axis, const std::string& format)
{
    // Refused here, not at the first label: tsc::FormatFloat knows two formats.
    (void)tsc::FormatFloat(format, 0, separators_.decimal, separators_.thousands);
    setAxisScaleDraw(axis, new tsc::ValueFormatScaleDraw(format, separators_));
    markForRepaint();
}

std::string TChart::axisValuesFormat(QwtPlot::Axis axis) const
{
    return static_cast<const tsc::ValueFormatScaleDraw*>(axisScaleDraw(axis))->format();
}

void TChart::setSeparators(const tsc::LocaleSeparators& separators)
{
    separators_ = separators;
    for (const QwtPlot::Axis axis : kAxes)
        static_cast<tsc::ValueFormatScaleDraw*>(axisScaleDraw(axis))->setSeparators(separators);
    markForRepaint();
}

void TChart::markForRepaint()
{
    stale_ = true;
    if (!repaintPosted_) {
        repaintPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(kRepaintRequest));
    }
}

void TChart::refresh()
{
    // Zooming and panning fixed the scales; new points are shown whole. Without a point
    // to scale to, the axes go back to the range they had at start, not the last run's.
    for (const QwtPlot::Axis axis : {QwtPlot::yLeft, QwtPlot::xBottom}) {
        setAxisScale(axis, kStartMinimum, kStartMaximum);
        setAxisAutoScale(axis);
    }
    updateAxes();
    zoomer_->setZoomBase(false);
    legend_->updateGeometry();
    legend_->update();
    updateLayout();
    stale_ = false;
}

void TChart::redraw()
{
    refresh();
    replot();
}

bool TChart::event(QEvent* event)
{
    if (event->type() == kRepaintRequest) {
        repaintPosted_ = false;
        if (stale_ && isVisible())
            redraw();
        return true;
    }
    return QwtPlot::event(event);
}

void TChart::showEvent(QShowEvent* event)
{
    QwtPlot::showEvent(event);
    if (stale_)
        redraw();
}
