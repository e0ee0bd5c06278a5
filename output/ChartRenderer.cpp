#include "ChartRenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <qwt_plot_renderer.h>

#include "platform/TChart.h"

namespace tsc {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMetre = 1 / 0.0254;

} // namespace

void renderChart(TChart& chart, const std::string& fileName, QSize pixels, double dotsPerInch)
{
    const QString name = QString::fromStdString(fileName);
    const QString format = QFileInfo(name).suffix().toLower();
    if (format != "png" && format != "svg" && format != "pdf")
        throw ChartRenderError("cannot tell the picture format of '" + fileName +
                               "': use .png, .svg or .pdf");

    chart.resize(pixels);
    chart.refresh();
    QwtPlotRenderer renderer;
    if (format == "png") {
        // Drawn straight into an image of exactly the asked size; renderDocument would
        // round the size through millimetres.
        QImage image(pixels, QImage::Format_ARGB32);
        image.setDotsPerMeterX(qRound(dotsPerInch * kInchesPerMetre));
        image.setDotsPerMeterY(qRound(dotsPerInch * kInchesPerMetre));
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.render(&chart, &painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        if (!image.save(name, "PNG"))
            throw ChartRenderError("cannot write '" + fileName + "'");
        return;
    }
    // renderDocument says nothing of a file it could not write: the old file goes first,
    // and a missing file afterwards is the failure.
    if (QFileInfo::exists(name) && !QFile::remove(name))
        throw ChartRenderError("cannot write '" + fileName + "'");
    const QSizeF millimetres = QSizeF(pixels) * (kMillimetresPerInch / dotsPerInch);
    renderer.renderDocument(&chart, name, format, millimetres, qRound(dotsPerInch));
    if (!QFileInfo::exists(name))
        throw ChartRenderError("cannot write '" + fileName + "'");
}

} // namespace tsc
