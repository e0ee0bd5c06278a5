#include "Chart1.h"

#include <QPalette>
#include <QPen>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include "platform/FormatFloat.h"
#include "platform/PointLegend.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"

namespace tsc {

namespace {

// The stored label and legend font: face, height -12 (pixels), colour clBlack.
const QString kChartFontFace = QStringLiteral("ＭＳ Ｐ明朝");
// Debian's fonts-ipafont-mincho: the proportional Mincho with the same metrics.
const QString kChartFontSubstitute = QStringLiteral("IPAPMincho");
constexpr int kChartFontPixels = 12;

void blackText(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    widget.setPalette(palette);
}

} // namespace

QFont chartFont()
{
    QFont font(kChartFontFace);
    font.setFamilies({kChartFontFace, kChartFontSubstitute});
    font.setPixelSize(kChartFontPixels);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

TFastLineSeries* setUpChart1(TChart& chart, const LocaleSeparators& separators)
{
    chart.resize(kChart1Width, kChart1Height);
    chart.setSeparators(separators);

    // BackWall brush bsClear: the chart's own background shows behind the curve. The
    // canvas is filled with that background rather than left unfilled: Qwt's canvas
    // paints from a backing store of its own, which stays black on an X server when the
    // canvas draws no background.
    chart.setCanvasBackground(chart.palette().brush(QPalette::Window));

    QwtText title = chart.title();
    title.setText(QStringLiteral("TChart"));
    chart.setTitle(title);

    const QFont font = chartFont();
    for (const QwtPlot::Axis axis :
         {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom, QwtPlot::xTop}) {
        chart.setAxisFont(axis, font);
        blackText(*chart.axisWidget(axis));
    }
    chart.setAxisValuesFormat(QwtPlot::yLeft, std::string(kCurrentAxisFormat));
    chart.pointLegend()->setFont(font);
    blackText(*chart.pointLegend());

    auto* series = new TFastLineSeries;
    series->setSeriesColor(Qt::red);
    // The line pen's width stays the component's default of one pixel.
    series->setPen(QPen(Qt::red, 1));
    series->setStyle(QwtPlotCurve::Lines);
    chart.AddSeries(series);
    return series;
}

} // namespace tsc
