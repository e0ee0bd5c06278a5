#pragma once
// The chart of a tsccurve run: the window's Chart1, fed point by point as the window's
// calculate button feeds it, then drawn into the requested file.
//   CurvePlot plot(request, separators);   // Qt without a display
//   plot.clear(); plot.add({200, 1.09e-18}); …; plot.write();

#include <memory>

#include "PlotOptions.h"
#include "calc/CurvePoint.h"
#include "calc/UserLocale.h"

namespace tsc {

class CurvePlot {
public:
    // Starts Qt on the offscreen platform unless QT_QPA_PLATFORM names one.
    // Throws UsageError where this tsccurve was built without Qt.
    CurvePlot(PlotRequest request, const LocaleSeparators& separators);
    ~CurvePlot();

    void clear();
    void add(const CurvePoint& point);
    // Throws std::runtime_error when the file cannot be written.
    void write();

private:
    struct Chart;
    std::unique_ptr<Chart> chart_;
};

} // namespace tsc
