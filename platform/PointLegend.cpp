/*
 * Draws a chart's points as legend rows and tells the layout how much room they need. rowCount
 * decides whether there is anything to show; sizeHint measures the texts from rowText for the rows
 * shownRowCount allows. paintEvent draws on screen through renderLegend, which can also be given
 * another painter and rectangle. The chart is read through a reference at each call, so it must
 * outlive the legend.
 */
#include "PointLegend.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "TChart.h"
#include "TFastLineSeries.h"
#include "FormatFloat.h"

namespace tsc {

namespace {

// The legend's look, ours: a framed box, a mark 12 × 8 pixels before each row's text.
constexpr double kMargin = 4;
constexpr double kMarkWidth = 12;
constexpr double kMarkHeight = 8;
constexpr double kMarkGap = 4;
constexpr double kRowGap = 1;
// The widest row is looked for among the first rows only; more than this many rows do
// not fit on any screen at 12 pixels a row.
constexpr std::size_t kMeasuredRows = 512;

} // namespace

PointLegend::PointLegend(const TChart& chart, QWidget* parent)
    : QwtAbstractLegend(parent), chart_(chart)
{
    // renderLegend draws the frame itself, so that it also appears when another painter is used.
    setFrameStyle(QFrame::NoFrame);
}

// Zero unless the chart has exactly one series, which keeps sizeHint and renderLegend from
// reaching Series(0) without one.
std::size_t PointLegend::rowCount() const
{
    return chart_.SeriesCount() == 1 ? chart_.Series(0)->values().count() : 0;
}

bool PointLegend::isEmpty() const { return rowCount() == 0; }

// The index must be below rowCount(); nothing here checks it.
QString PointLegend::rowText(std::size_t index) const
{
    const SeriesValueLists& points = chart_.Series(0)->values();
    const LocaleSeparators& separators = chart_.separators();
    std::string text = FormatFloat(kDefaultValueFormat, points.yValue(index),
                                   separators.decimal, separators.thousands);
    text += ' ';
    text += points.label(index);
    return QString::fromStdString(text);
}

std::size_t PointLegend::shownRowCount() const
{
    // The legend stands beside the plot and is never higher than the chart's contents;
    // the rows below that are not drawn, and their texts claim no width.
    const double rowHeight = QFontMetricsF(font()).height() + kRowGap;
    const double room = chart_.contentsRect().height() - 2 * kMargin;
    // A negative room must not reach the cast: converting a negative double to size_t can be
    // undefined.
    const auto fitting = room > 0 ? static_cast<std::size_t>(room / rowHeight) : 0;
    return std::min({rowCount(), fitting, kMeasuredRows});
}

QSize PointLegend::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const std::size_t rows = rowCount();
    const std::size_t shown = shownRowCount();
    double textWidth = 0;
    for (std::size_t i = 0; i < shown; ++i)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(rowText(i)));
    const double rowHeight = metrics.height() + kRowGap;
    const double width = 2 * kMargin + kMarkWidth + kMarkGap + textWidth;
    // The height counts up to 512 rows, also those that do not fit, while the width covers the
    // shown ones.
    const double height = 2 * kMargin + rowHeight * static_cast<double>(std::min(rows, kMeasuredRows));
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void PointLegend::renderLegend(QPainter* painter, const QRectF& rect, bool fillBackground) const
{
    const std::size_t rows = rowCount();
    if (rows == 0)
        return;
    painter->save();
    if (fillBackground)
        painter->fillRect(rect, palette().brush(QPalette::Window));
    painter->setPen(QPen(palette().color(QPalette::WindowText), 0));
    painter->setBrush(Qt::NoBrush);
    // One pixel less to the right and below keeps the outline inside rect.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));

    painter->setFont(font());
    // Measured for the painter's device, whose resolution may differ from the screen's.
    const QFontMetricsF metrics(font(), painter->device());
    const double rowHeight = metrics.height() + kRowGap;
    const TFastLineSeries& series = *chart_.Series(0);
    const double bottom = rect.bottom() - kMargin;
    double top = rect.top() + kMargin;
    // A row is drawn when its full height fits above the bottom margin, so none is cut.
    for (std::size_t i = 0; i < rows && top + rowHeight <= bottom; ++i, top += rowHeight) {
        const QRectF mark(rect.left() + kMargin, top + (rowHeight - kMarkHeight) / 2,
                          kMarkWidth, kMarkHeight);
        painter->fillRect(mark, series.pointColor(i));
        const QRectF text(mark.right() + kMarkGap, top,
                          rect.right() - kMargin - mark.right() - kMarkGap, rowHeight);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, rowText(i));
    }
    painter->restore();
}

void PointLegend::updateLegend(const QVariant&, const QList<QwtLegendData>&) {}

void PointLegend::paintEvent(QPaintEvent* event)
{
    QwtAbstractLegend::paintEvent(event);
    // Created after the base class has painted, since a widget takes one active painter at a time.
    QPainter painter(this);
    renderLegend(&painter, QRectF(rect()), false);
}

} // namespace tsc
