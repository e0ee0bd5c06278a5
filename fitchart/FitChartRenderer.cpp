/*
 * Turns the two chart widgets into PNG, SVG or PDF bytes and saves them. Each route settles the
 * format from the file name, brings the chart to the picture's size, replots it, and hands
 * paintedPicture() a callback that draws the two panes. paintedPicture() knows nothing of charts:
 * it sets up the device for the format and passes the callback a painter and the area to fill. The
 * bytes are complete in memory before saveResultBytes() is called, so a failing encoder leaves the
 * target file alone.
 */
#include "FitChartRenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

#include "calc/UserLocale.h"
#include "fitchart/FitChart.h"
#include "fitchart/TstopChart.h"
#include "output/ChartRenderer.h"
#include "output/ResultFile.h"

namespace tsc::fitchart {

namespace {

// An inch is 0.0254 m. QImage takes its resolution per metre: 96 dpi gives 3779.5, rounded to
// 3780.
constexpr double kInchesPerMetre = 1 / 0.0254;

// The two panes one above the other, as the window shows them.
void paintChart(FitChart& chart, QPainter& painter, const QRectF& area)
{
    QwtPlotRenderer renderer;
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
    // Of 600 pixels the upper pane gets 432; the lower takes the remaining 168, so that no gap or
    // overlap can arise.
    const double split = area.height() * kCurvePaneShare;
    renderer.render(chart.curvePane(), &painter,
                    QRectF(area.left(), area.top(), area.width(), split));
    renderer.render(chart.residualPane(), &painter,
                    QRectF(area.left(), area.top() + split, area.width(), area.height() - split));
}

// The Tstop chart's panes, half the height each.
void paintTstopChart(TstopChart& chart, QPainter& painter, const QRectF& area)
{
    QwtPlotRenderer renderer;
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
    const double split = area.height() / 2;
    renderer.render(chart.peakPane(), &painter, QRectF(area.left(), area.top(), area.width(), split));
    renderer.render(chart.energyPane(), &painter,
                    QRectF(area.left(), area.top() + split, area.width(), area.height() - split));
}

} // namespace

QString pictureFormat(const QString& fileName)
{
    // suffix() is the text after the last dot: "fit.v2.PDF" gives "pdf". A name without a dot
    // gives an empty suffix and is refused.
    const QString format = QFileInfo(fileName).suffix().toLower();
    if (format != "png" && format != "svg" && format != "pdf")
        throw FitChartError("cannot tell the picture format of '" + fileName.toStdString() +
                            "': use .png, .svg or .pdf");
    return format;
}

QByteArray paintedPicture(const QString& format, QSize pixels, double dotsPerInch, const Painting& paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QRectF area(QPointF(0, 0), QSizeF(pixels));
    if (format == "png") {
        QImage image(pixels, QImage::Format_ARGB32);
        image.setDotsPerMeterX(qRound(dotsPerInch * kInchesPerMetre));
        image.setDotsPerMeterY(qRound(dotsPerInch * kInchesPerMetre));
        // A new QImage has undefined pixels, so it is filled before anything is painted.
        image.fill(Qt::white);
        {
            // The painter must be gone before the image is saved, hence the inner block.
            QPainter painter(&image);
            paint(painter, area);
        }
        if (!image.save(&buffer, "PNG"))
            throw FitChartError("cannot make the PNG picture");
    } else if (format == "svg") {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(pixels);
        generator.setViewBox(area);
        generator.setResolution(qRound(dotsPerInch));
        generator.setTitle(QStringLiteral("tscfit"));
        QPainter painter;
        if (!painter.begin(&generator))
            throw FitChartError("cannot make the SVG picture");
        paint(painter, area);
        // Ending the painter completes the document in `buffer`; `bytes` may be returned only
        // after that.
        painter.end();
    } else if (format == "pdf") {
        QPdfWriter writer(&buffer);
        writer.setResolution(qRound(dotsPerInch));
        // Pixels become millimetres: 800 at 96 dpi are 800 * 25.4 / 96 = 211.67 mm.
        writer.setPageSize(QPageSize(QSizeF(pixels) * (25.4 / dotsPerInch), QPageSize::Millimeter));
        // With no margins the paint rectangle read below is the whole page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("tscfit"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw FitChartError("cannot make the PDF picture");
        // The page is exactly the asked size at the writer's resolution.
        const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
        paint(painter, QRectF(page));
        painter.end();
    } else {
        throw FitChartError("unknown picture format '" + format.toStdString() + "'");
    }
    return bytes;
}

QByteArray fitChartPicture(FitChart& chart, const QString& format, QSize pixels,
                           double dotsPerInch)
{
    // Alters the chart passed in: it takes the picture's size first, then is replotted, and only
    // then painted.
    chart.resize(pixels);
    chart.refresh();
    return paintedPicture(format, pixels, dotsPerInch,
                          [&chart](QPainter& painter, const QRectF& area) { paintChart(chart, painter, area); });
}

void saveFitChart(FitChart& chart, const QString& fileName, QSize pixels, double dotsPerInch)
{
    // pictureFormat() runs before fitChartPicture() is entered, so an unsuitable extension throws
    // while the chart still has its old size.
    const QByteArray bytes = fitChartPicture(chart, pictureFormat(fileName), pixels, dotsPerInch);
    saveResultBytes(fileNameBytes(fileName), bytes);
}

void renderFitPlot(const FitChartData& data, const std::string& fileName, QSize pixels)
{
    // Widgets need a running QApplication, so this precedes the chart's construction.
    startHeadlessQt();
    // The decoded name serves only to find the extension; the file is written under the original
    // bytes.
    const QString format = pictureFormat(QString::fromLocal8Bit(fileName.c_str()));
    FitChart chart;
    chart.setSeparators(userLocaleSeparators());
    chart.setData(data);
    saveResultBytes(fileName, fitChartPicture(chart, format, pixels));
}

void renderTstopPlot(const TstopChartData& data, const std::string& fileName, QSize pixels)
{
    startHeadlessQt();
    const QString format = pictureFormat(QString::fromLocal8Bit(fileName.c_str()));
    TstopChart chart;
    chart.setSeparators(userLocaleSeparators());
    chart.setData(data);
    chart.resize(pixels);
    chart.refresh();
    saveResultBytes(fileName, paintedPicture(format, pixels, kPictureDotsPerInch,
                                             [&chart](QPainter& painter, const QRectF& area) {
                                                 // fitChartPicture() takes a FitChart, so this chart
                                                 // does its own resize and refresh and goes to
                                                 // paintedPicture() directly.
                                                 paintTstopChart(chart, painter, area);
                                             }));
}

} // namespace tsc::fitchart
