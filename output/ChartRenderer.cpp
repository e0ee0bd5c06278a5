/*
 * Draws a chart into bytes in memory and hands them to replaceFileContents, so a failed drawing
 * never touches the file. renderChart settles the format from the file name before chartPicture
 * resizes and draws the chart, and turns file errors into ChartRenderError. A program without a
 * window calls startHeadlessQt first, before it makes the chart.
 */
#include "ChartRenderer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qwt_plot_renderer.h>
#include <qwt_text.h>

#include <string_view>

#include "FileReplacement.h"
#include "platform/TChart.h"

namespace tsc {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kInchesPerMetre = 1 / 0.0254;

// The extension after the last "." of the last step, in lower case: "a/b.c/Curve.PNG" ->
// "png". Bytes, not characters: the name need not be valid in any encoding.
QString extensionOf(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot == std::string::npos)
        return {};
    // Latin-1 gives one character for any byte, so this cannot fail on an odd name. A name ending
    // in "." yields an empty extension, which renderChart refuses.
    return QString::fromLatin1(base.substr(dot + 1).c_str()).toLower();
}

// The handler in force before ours, as qInstallMessageHandler returned it; messages that are kept
// go on to it.
QtMessageHandler qtDefaultHandler = nullptr;

void dropRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg && text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    qtDefaultHandler(type, context, text);
}

[[noreturn]] void cannotMake(const QString& format)
{
    throw ChartRenderError("cannot make the " + format.toUpper().toStdString() + " picture");
}

} // namespace

void startHeadlessQt()
{
    // This also keeps a second call from installing the message handler again, which would make
    // qtDefaultHandler point to dropRuntimeDirNotice itself and recurse without end.
    if (QApplication::instance() != nullptr)
        return;
    // Qt picks its platform while the application object is constructed, so the variable has to be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtDefaultHandler = qInstallMessageHandler(dropRuntimeDirNotice);
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "tsccurve";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

QByteArray chartPicture(TChart& chart, const QString& format, QSize pixels, double dotsPerInch)
{
    // The caller's chart keeps this size afterwards.
    chart.resize(pixels);
    chart.refresh();
    QwtPlotRenderer renderer;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == "png") {
        // Drawn straight into an image of exactly the asked size; a document size would
        // round it through millimetres.
        QImage image(pixels, QImage::Format_ARGB32);
        // An image is null when the size is empty or its memory cannot be had.
        if (image.isNull())
            cannotMake(format);
        // Painting on an image takes its resolution from these values, so they are set before
        // drawing: 96 dpi gives 3779.5, rounded to 3780 dots per metre.
        image.setDotsPerMeterX(qRound(dotsPerInch * kInchesPerMetre));
        image.setDotsPerMeterY(qRound(dotsPerInch * kInchesPerMetre));
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            renderer.render(&chart, &painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        if (!image.save(&buffer, "PNG"))
            cannotMake(format);
        return buffer.data();
    }
    // The vector documents as Qwt's renderDocument makes them (its title, page size,
    // margins and resolution), but into memory: renderDocument writes the file itself and
    // says nothing of a failure.
    const QSizeF millimetres = QSizeF(pixels) * (kMillimetresPerInch / dotsPerInch);
    const int resolution = qRound(dotsPerInch);
    // With a whole dotsPerInch this leads back to the pixels: 593 at 96 dpi is 156.9 mm, and again
    // 593 units at resolution 96.
    const QSizeF size = millimetres * (1.0 / kMillimetresPerInch) * resolution;
    const QRectF documentRect(0.0, 0.0, size.width(), size.height());
    QString title = chart.title().text();
    if (title.isEmpty())
        title = "Plot Document";
    // Stays false for an unknown format or a painter that cannot begin, so both end in cannotMake
    // below.
    bool drawn = false;
    if (format == "svg") {
        QSvgGenerator generator;
        generator.setTitle(title);
        generator.setOutputDevice(&buffer);
        generator.setResolution(resolution);
        generator.setViewBox(documentRect);
        QPainter painter;
        if (painter.begin(&generator)) {
            renderer.render(&chart, &painter, documentRect);
            drawn = painter.end();
        }
    } else if (format == "pdf") {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(millimetres, QPageSize::Millimeter));
        writer.setTitle(title);
        writer.setPageMargins(QMarginsF());
        writer.setResolution(resolution);
        QPainter painter;
        if (painter.begin(&writer)) {
            renderer.render(&chart, &painter, documentRect);
            // The document is completed only by end(), so its result counts and the buffer is read
            // after it.
            drawn = painter.end();
        }
    }
    if (!drawn || buffer.data().isEmpty())
        cannotMake(format);
    return buffer.data();
}

void renderChart(TChart& chart, const std::string& fileName, QSize pixels, double dotsPerInch)
{
    const QString format = extensionOf(fileName);
    if (format != "png" && format != "svg" && format != "pdf")
        throw ChartRenderError("cannot tell the picture format of '" + fileName +
                               "': use .png, .svg or .pdf");
    const QByteArray picture = chartPicture(chart, format, pixels, dotsPerInch);
    try {
        // The length is passed along because picture data may contain zero bytes.
        replaceFileContents(fileName,
                            std::string_view(picture.constData(), static_cast<std::size_t>(picture.size())));
    } catch (const FileReplaceError& e) {
        // Create also covers a failed rename over the target; Write means the bytes could not be
        // written or flushed.
        const char* const what = e.stage() == FileStage::Create ? "cannot create '" : "cannot write '";
        throw ChartRenderError(what + fileName + "': " + e.what());
    }
}

} // namespace tsc
