#pragma once
// A chart drawn into a file with no display needed, by the file's extension:
//   renderChart(chart, "curve.png", {593, 465}, 96) -> a 593 × 465 PNG, 96 dpi
//   renderChart(chart, "curve.svg", …), "curve.pdf" -> the same picture, as vectors
// The picture shows the points as they are now (pending repaints do not matter).
// The whole picture is made in memory first and then written the way the result file is
// (replaceFileContents, output/FileReplacement.h): the file holds the complete new picture
// or, after any failure, its old bytes.
// Throws ChartRenderError for another extension, a picture that cannot be made, or a
// file that cannot be written:
//   "cannot tell the picture format of 'c.gif': use .png, .svg or .pdf"
//   "cannot create '/no/dir/c.png': No such file or directory"
//   "cannot write 'c.png': No space left on device"

#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QSize>
#include <QString>

class TChart;

namespace tsc {

class ChartRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 96 dots per inch: the screen the designed size was measured on.
inline constexpr double kChartDotsPerInch = 96;

// For a program without a window that draws pictures (tsccurve): the application object
// Qt needs before any widget, on the offscreen platform unless QT_QPA_PLATFORM names one,
// with no arguments of the program's to interpret; nothing where one exists already. The
// offscreen platform's notice of a missing XDG_RUNTIME_DIR is not passed on to stderr.
void startHeadlessQt();

// fileName: bytes, as a command line gives them.
void renderChart(TChart& chart, const std::string& fileName, QSize pixels,
                 double dotsPerInch = kChartDotsPerInch);

// The picture's bytes in `format` ("png", "svg" or "pdf"); throws ChartRenderError where
// the encoder fails.
QByteArray chartPicture(TChart& chart, const QString& format, QSize pixels,
                        double dotsPerInch = kChartDotsPerInch);

} // namespace tsc
