#pragma once
// A chart drawn into a file with no display needed, by the file's extension:
//   renderChart(chart, "curve.png", {593, 465}, 96) -> a 593 × 465 PNG, 96 dpi
//   renderChart(chart, "curve.svg", …), "curve.pdf" -> the same picture, as vectors
// The picture shows the points as they are now (pending repaints do not matter).
// Throws ChartRenderError for another extension or a file that cannot be written.

#include <stdexcept>
#include <string>

#include <QSize>

class TChart;

namespace tsc {

class ChartRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 96 dots per inch: the screen the designed size was measured on.
inline constexpr double kChartDotsPerInch = 96;

void renderChart(TChart& chart, const std::string& fileName, QSize pixels,
                 double dotsPerInch = kChartDotsPerInch);

} // namespace tsc
