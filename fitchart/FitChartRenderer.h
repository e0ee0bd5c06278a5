#pragma once
// Pictures of the fit chart and the Tstop chart in files, by the extension, with no display
// needed:
//   saveFitChart(chart, "fit.png", {800, 600})        -> an 800 × 600 PNG at 96 dpi
//   saveFitChart(chart, "fit.svg", …), "fit.pdf"      -> the same picture as vectors
//   renderFitPlot(data, "fit.pdf", {800, 600})        -> the same from data alone
//   renderTstopPlot(tstop, "tstop.svg", {593, 465})   -> the Tstop chart (TstopChart.h)
// The picture is made in memory and the file written the way the result file is: an
// existing file is replaced only once the new picture is complete.
// Errors throw FitChartError with a message for the user:
//   "cannot tell the picture format of 'fit.gif': use .png, .svg or .pdf"
// and failures to write throw the result file's errors (EFCreateError, EWriteError).

#include <functional>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "fitchart/FitChartData.h"
#include "fitchart/TstopChart.h"

class QPainter;
class QRectF;

namespace tsc::fitchart {

class FitChart;

class FitChartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double kPictureDotsPerInch = 96;
inline constexpr QSize kDefaultPictureSize{800, 600};

// "png", "svg" or "pdf" from the name's extension (any case); throws FitChartError.
QString pictureFormat(const QString& fileName);

// What draws a picture into the painter's `area`.
using Painting = std::function<void(QPainter& painter, const QRectF& area)>;

// The bytes of a picture of `pixels` in `format` ("png", "svg", "pdf") that `paint` draws;
// throws FitChartError where the encoder fails.
QByteArray paintedPicture(const QString& format, QSize pixels, double dotsPerInch, const Painting& paint);

// The picture's bytes; throws FitChartError where the encoder fails.
QByteArray fitChartPicture(FitChart& chart, const QString& format, QSize pixels,
                           double dotsPerInch = kPictureDotsPerInch);

void saveFitChart(FitChart& chart, const QString& fileName, QSize pixels = kDefaultPictureSize,
                  double dotsPerInch = kPictureDotsPerInch);

// For tsccurve fit --plot: a chart of `data` drawn into `fileName` (bytes of a command
// line); the locale's separators label the axes. Needs a QApplication (offscreen will do).
void renderFitPlot(const FitChartData& data, const std::string& fileName,
                   QSize pixels = kDefaultPictureSize);

// For the Tstop series of tsccurve fit --plot: the Tstop chart of `data`, as renderFitPlot.
void renderTstopPlot(const TstopChartData& data, const std::string& fileName,
                     QSize pixels = kDefaultPictureSize);

} // namespace tsc::fitchart
