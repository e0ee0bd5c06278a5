/*
 * Draws a fit in two panes, curves above and residuals below, from the one FitChartData kept in
 * data_. Changes of data, scale or separators go through rebuild, which refills the permanent
 * curves, makes the peak and overlay curves anew and ends in refresh. Showing or hiding one peak
 * skips rebuild and so keeps the zoom. When overlay holds curves the chart shows a series: the
 * single-file curves are hidden and each file gets its own points, fit and residuals. The upper
 * pane leads in temperature, and the lower one copies its scale.
 */
#include "FitChart.h"

#include <algorithm>
#include <cmath>

#include <QPen>
#include <QVBoxLayout>
#include <qwt_legend_data.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include "ChartPane.h"
#include "output/Chart1.h"
#include "platform/FormatFloat.h"
#include "platform/ChartZoomer.h"
#include "platform/ValueFormatScaleDraw.h"

namespace tsc::fitchart {

namespace {

// Above this many points the measured curve is drawn as dots: a symbol per point would
// make a 10^5-point chart take seconds to draw.
constexpr std::size_t kMostSymbols = 2000;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// The pane owns the curve once it is attached and would delete it at its own end; dropCurves
// deletes earlier, when the data changes.
QwtPlotCurve* newCurve(QwtPlot* pane, const QString& title, const QPen& pen)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(pen);
    curve->setRenderHint(QwtPlotItem::RenderAntialiased, false);
    curve->setPaintAttribute(QwtPlotCurve::FilterPoints, true);
    curve->attach(pane);
    return curve;
}

// Detached before deletion so that the pane no longer refers to the curve. The vector is emptied
// as well, since its pointers are dead.
void dropCurves(std::vector<QwtPlotCurve*>& curves)
{
    for (QwtPlotCurve* curve : curves) {
        curve->detach();
        delete curve;
    }
    curves.clear();
}

// The points of one curve; on a logarithmic axis the values that are not positive are
// left out, where the logarithm has no place for them.
void setPoints(QwtPlotCurve* curve, const std::vector<double>& T, const std::vector<double>& y,
               bool logarithmic)
{
    QVector<double> xs;
    QVector<double> ys;
    // Lists of unequal length are drawn as far as the shorter one goes, and an empty one gives an
    // empty curve.
    const std::size_t n = std::min(T.size(), y.size());
    xs.reserve(static_cast<int>(n));
    ys.reserve(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // Values 1, 0, -2 and 5 leave two points on a logarithmic axis and four on a linear one.
        // NaN and infinities are dropped on both; a curve drawn as a line then joins the points on
        // either side.
        if (!std::isfinite(y[i]) || (logarithmic && !(y[i] > 0)))
            continue;
        xs.push_back(T[i]);
        ys.push_back(y[i]);
    }
    curve->setSamples(xs, ys);
}

} // namespace

// The ten colours repeat, so index 10 has the colour of index 0. The same colours serve peaks and
// overlaid files.
QColor peakColor(int index)
{
    static const QColor colors[] = {
        QColor(0x1F, 0x77, 0xB4), QColor(0x2C, 0xA0, 0x2C), QColor(0xFF, 0x7F, 0x0E),
        QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B), QColor(0xE3, 0x77, 0xC2),
        QColor(0x17, 0xBE, 0xCF), QColor(0xBC, 0xBD, 0x22), QColor(0x00, 0x00, 0x80),
        QColor(0x80, 0x80, 0x00),
    };
    constexpr int count = sizeof colors / sizeof colors[0];
    // In C++ the remainder of a negative number is not positive, so count is added before the
    // second remainder: -1 gives -1, then 9, the last colour.
    return colors[((index % count) + count) % count];
}

FitChart::FitChart(QWidget* parent)
    : QWidget(parent), separators_(LocaleSeparators{".", ","})
{
    curvePane_ = newChartPane(this);
    residualPane_ = newChartPane(this);
    curvePane_->setObjectName(QStringLiteral("curvePane"));
    residualPane_->setObjectName(QStringLiteral("residualPane"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretches are whole percentages adding up to 100; a share of 0.75 would give 75 and 25.
    const int curveStretch = static_cast<int>(kCurvePaneShare * 100);
    layout->addWidget(curvePane_, curveStretch);
    layout->addWidget(residualPane_, 100 - curveStretch);

    // The upper pane's temperature axis is the residual pane's: labelled once, below.
    curvePane_->enableAxis(QwtPlot::xBottom, false);

    measured_ = newCurve(curvePane_, text("測定値"), QPen(Qt::black, 1));
    measured_->setStyle(QwtPlotCurve::NoCurve);
    fitted_ = newCurve(curvePane_, text("当てはめ"), QPen(Qt::red, 2));
    background_ = newCurve(curvePane_, text("バックグラウンド"), QPen(Qt::gray, 1, Qt::DashLine));
    residual_ = newCurve(residualPane_, text("残差"), QPen(Qt::blue, 1));
    residual_->setStyle(QwtPlotCurve::Sticks);
    residual_->setBaseline(0);

    // A fixed line at zero, which rebuild never touches; the pane owns it.
    auto* zero = new QwtPlotMarker;
    zero->setLineStyle(QwtPlotMarker::HLine);
    zero->setLinePen(Qt::black, 0, Qt::SolidLine);
    zero->setYValue(0);
    zero->attach(residualPane_);

    legend_ = new QwtPlotLegendItem;
    legend_->setAlignment(Qt::AlignTop | Qt::AlignRight);
    legend_->setFont(chartFont());
    legend_->setBackgroundBrush(QColor(255, 255, 255, 220));
    legend_->setBorderPen(QPen(Qt::gray));
    legend_->setBorderRadius(2);
    legend_->setMaxColumns(1);
    legend_->attach(curvePane_);

    zoomer_ = new ChartZoomer(curvePane_->canvas());
    panner_ = new QwtPlotPanner(curvePane_->canvas());
    panner_->setMouseButton(Qt::RightButton);

    // The upper temperature axis is hidden but still carries the scale, so zooming and panning
    // there reach the lower pane through this signal.
    connect(curvePane_->axisWidget(QwtPlot::xBottom), &QwtScaleWidget::scaleDivChanged, this,
            &FitChart::followTemperatureRange);

    setSeparators(separators_);
    rebuild();
}

void FitChart::setSeparators(const LocaleSeparators& separators)
{
    separators_ = separators;
    for (QwtPlot* pane : {curvePane_, residualPane_}) {
        // The plot takes ownership of each scale draw and deletes the one before. The width that
        // alignPanes had set goes with it, and the rebuild below sets it again.
        pane->setAxisScaleDraw(QwtPlot::yLeft,
                               new ValueFormatScaleDraw(std::string(kCurrentAxisFormat), separators));
        pane->setAxisScaleDraw(QwtPlot::xBottom,
                               new ValueFormatScaleDraw(std::string(kDefaultValueFormat), separators));
    }
    rebuild();
}

void FitChart::setData(const FitChartData& data)
{
    data_ = data;
    rebuild();
}

void FitChart::setLogarithmic(bool logarithmic)
{
    // Returns early when nothing changes, since a rebuild would throw away the user's zoom.
    if (data_.logarithmic == logarithmic)
        return;
    data_.logarithmic = logarithmic;
    rebuild();
}

void FitChart::setPeakShown(int index, bool shown)
{
    // Peaks are counted from 0 in the order of the components; an index without a curve is
    // ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= peaks_.size())
        return;
    // A list that is too short means shown for the peaks it does not reach. With three peaks and
    // an empty list, hiding index 1 leaves true, false, true.
    if (data_.peakShown.size() < peaks_.size())
        data_.peakShown.resize(peaks_.size(), true);
    // Kept in data_ as well as on the curve, so that the next rebuild, which makes new curves,
    // still hides the peak.
    data_.peakShown[static_cast<std::size_t>(index)] = shown;
    peaks_[static_cast<std::size_t>(index)]->setVisible(shown);
    curvePane_->updateLegend();
    curvePane_->replot();
}

// In a series these are the files' point curves alone. Otherwise hidden peaks are included, while
// a fit or background without data is left out. The pointers to peak and overlay curves hold only
// until the next rebuild deletes those curves.
std::vector<QwtPlotCurve*> FitChart::curves() const
{
    if (!data_.overlay.empty())
        return overlayPoints_;
    std::vector<QwtPlotCurve*> all{measured_};
    if (!data_.fitted.empty())
        all.push_back(fitted_);
    all.insert(all.end(), peaks_.begin(), peaks_.end());
    if (!data_.background.empty())
        all.push_back(background_);
    return all;
}

void FitChart::rebuild()
{
    const bool log = data_.logarithmic;
    // The plot owns the engine and deletes the previous one, so a new one is made each time. The
    // residual pane stays linear, as residuals may be negative.
    if (log)
        curvePane_->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine);
    else
        curvePane_->setAxisScaleEngine(QwtPlot::yLeft, new QwtLinearScaleEngine);

    curvePane_->setAxisTitle(QwtPlot::yLeft,
                             QString::fromStdString(signalTitle(data_.signalName, data_.signalUnit)));
    residualPane_->setAxisTitle(QwtPlot::yLeft, text("残差"));
    residualPane_->setAxisTitle(QwtPlot::xBottom, text("温度 (K)"));

    // The single-file curves are hidden and taken out of the legend in a series, not deleted; they
    // exist as long as the chart does.
    const bool series = !data_.overlay.empty();
    measured_->setVisible(!series);
    measured_->setItemAttribute(QwtPlotItem::Legend, !series);
    residual_->setVisible(!series);
    rebuildOverlay(log);
    setPoints(measured_, data_.T, data_.I, log);
    // 2000 points still get symbols, 2001 are drawn as dots.
    const bool many = data_.T.size() > kMostSymbols;
    if (many) {
        measured_->setSymbol(nullptr);
        measured_->setStyle(QwtPlotCurve::Dots);
        measured_->setPen(QPen(Qt::black, 1));
        measured_->setPaintAttribute(QwtPlotCurve::ImageBuffer, true);
    } else {
        measured_->setPaintAttribute(QwtPlotCurve::ImageBuffer, false);
        measured_->setStyle(QwtPlotCurve::NoCurve);
        // The curve owns its symbol and deletes the one it had.
        measured_->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::NoBrush),
                                           QPen(Qt::black, 1), QSize(5, 5)));
    }

    setPoints(fitted_, data_.T, data_.fitted, log);
    fitted_->setVisible(!series && !data_.fitted.empty());
    fitted_->setItemAttribute(QwtPlotItem::Legend, !series && !data_.fitted.empty());
    setPoints(background_, data_.T, data_.background, log);
    background_->setVisible(!series && !data_.background.empty());
    background_->setItemAttribute(QwtPlotItem::Legend, !series && !data_.background.empty());

    dropCurves(peaks_);
    for (std::size_t p = 0; p < data_.components.size(); ++p) {
        const QString name = p < data_.peakNames.size()
                                 ? QString::fromStdString(data_.peakNames[p])
                                 : text("ピーク ") + QString::number(p + 1);
        auto* curve = newCurve(curvePane_, name, QPen(peakColor(static_cast<int>(p)), many ? 1 : 1.5));
        setPoints(curve, data_.T, data_.components[p], log);
        // A peak beyond the end of peakShown counts as shown.
        curve->setVisible(!series && (p >= data_.peakShown.size() || data_.peakShown[p]));
        curve->setItemAttribute(QwtPlotItem::Legend, !series);
        peaks_.push_back(curve);
    }
    // The fitted sum and the measured points are drawn over the peaks; the legend lists
    // the curves in the same order, the peaks first.
    for (std::size_t p = 0; p < peaks_.size(); ++p)
        peaks_[p]->setZ(20 + static_cast<double>(p) / 1000);
    background_->setZ(40);
    fitted_->setZ(50);
    measured_->setZ(60);
    curvePane_->updateLegend();

    // Wide pens and sticks cost much more per point than one-pixel lines and dots.
    fitted_->setPen(QPen(Qt::red, many ? 1 : 2));
    residual_->setStyle(many ? QwtPlotCurve::Dots : QwtPlotCurve::Sticks);
    residual_->setPaintAttribute(QwtPlotCurve::ImageBuffer, many);
    const std::vector<double> r = residuals(data_);
    // Always linear: a logarithmic filter would drop each residual that is zero or negative.
    setPoints(residual_, data_.T, r, false);

    // Zooming and panning leave fixed scales behind, and without this new data would be drawn in
    // the old section. The lower temperature axis is not reset, because it takes the upper one's
    // scale in followTemperatureRange.
    curvePane_->setAxisAutoScale(QwtPlot::yLeft);
    curvePane_->setAxisAutoScale(QwtPlot::xBottom);
    residualPane_->setAxisAutoScale(QwtPlot::yLeft);
    refresh();
}

// Called by rebuild in either mode: with an empty overlay it just removes the curves of the series
// before.
void FitChart::rebuildOverlay(bool logarithmic)
{
    // The three lists are emptied together. They need not be equally long afterwards, since a file
    // without a fit adds only points, so one index does not serve all three.
    dropCurves(overlayPoints_);
    dropCurves(overlayFits_);
    dropCurves(overlayResiduals_);
    for (std::size_t k = 0; k < data_.overlay.size(); ++k) {
        const OverlayCurve& c = data_.overlay[k];
        const QColor colour = peakColor(static_cast<int>(k));
        const bool many = c.T.size() > kMostSymbols;
        // The legend's entry shows the file's colour as a line and as its points' symbol.
        auto* points = newCurve(curvePane_, QString::fromStdString(c.name), QPen(colour, 1));
        points->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
        points->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        if (many) {
            points->setStyle(QwtPlotCurve::Dots);
        } else {
            points->setStyle(QwtPlotCurve::NoCurve);
            points->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::NoBrush), QPen(colour, 1), QSize(5, 5)));
        }
        setPoints(points, c.T, c.I, logarithmic);
        // Each file's points lie over all the fits, with later files on top: the third file has
        // points at 60.002 and its fit at 50.002.
        points->setZ(60 + static_cast<double>(k) / 1000);
        overlayPoints_.push_back(points);
        if (c.fitted.empty())
            continue;
        auto* fitted = newCurve(curvePane_, QString::fromStdString(c.name), QPen(colour, many ? 1 : 2));
        // The points already stand for the file in the legend; the fit would list its name a
        // second time.
        fitted->setItemAttribute(QwtPlotItem::Legend, false);
        setPoints(fitted, c.T, c.fitted, logarithmic);
        fitted->setZ(50 + static_cast<double>(k) / 1000);
        overlayFits_.push_back(fitted);
        auto* residual = newCurve(residualPane_, QString::fromStdString(c.name), QPen(colour, 1));
        setPoints(residual, c.T, residuals(c), false);
        overlayResiduals_.push_back(residual);
    }
}

// The order matters: the axes are worked out from the new data first, so that the zoom base is the
// full range and not the previous section.
void FitChart::refresh()
{
    curvePane_->updateAxes();
    curvePane_->replot();
    zoomer_->setZoomBase(true);
    // Called directly as well, because the axis signals only a changed scale. New data over the
    // same temperatures would otherwise leave the lower pane undrawn.
    followTemperatureRange();
    alignPanes();
}

void FitChart::followTemperatureRange()
{
    residualPane_->setAxisScaleDiv(QwtPlot::xBottom, curvePane_->axisScaleDiv(QwtPlot::xBottom));
    residualPane_->updateAxes();
    residualPane_->replot();
    alignPanes();
}

// The two canvases line up when their left axes take the same width.
void FitChart::alignPanes()
{
    int extent = 0;
    for (QwtPlot* pane : {curvePane_, residualPane_}) {
        QwtScaleWidget* axis = pane->axisWidget(QwtPlot::yLeft);
        // The minimum from the last call is taken off before measuring, otherwise the axes could
        // grow wider but never narrower again. If the labels then need 40 and 55 pixels, both axes
        // get 55.
        axis->scaleDraw()->setMinimumExtent(0);
        extent = std::max(extent, static_cast<int>(axis->scaleDraw()->extent(axis->font())));
    }
    for (QwtPlot* pane : {curvePane_, residualPane_}) {
        QwtScaleWidget* axis = pane->axisWidget(QwtPlot::yLeft);
        if (axis->scaleDraw()->minimumExtent() != extent) {
            axis->scaleDraw()->setMinimumExtent(extent);
            pane->updateLayout();
        }
    }
}

} // namespace tsc::fitchart
