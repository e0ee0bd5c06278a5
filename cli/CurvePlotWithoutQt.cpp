// tsccurve built without Qt (TSC_CORE_ONLY) draws no chart.
#include "CurvePlot.h"

#include "CommandLine.h"

namespace tsc {

struct CurvePlot::Chart {};

CurvePlot::CurvePlot(PlotRequest, const LocaleSeparators&)
{
    throw UsageError("--plot: this tsccurve was built without Qt");
}

CurvePlot::~CurvePlot() = default;
void CurvePlot::clear() {}
void CurvePlot::add(const CurvePoint&) {}
void CurvePlot::write() {}

} // namespace tsc
