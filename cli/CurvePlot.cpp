/*
 * Holds one chart behind a pointer, so that the header needs none of the chart's types; points are
 * added one by one and drawn to the file by write.
 */
#include "CurvePlot.h"

#include <utility>

#include "output/Chart1.h"
#include "output/ChartRenderer.h"
#include "platform/SeriesValueLists.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"

namespace tsc {

struct CurvePlot::Chart {
    PlotRequest request;
    TChart chart;
    TFastLineSeries* series = nullptr;
};

CurvePlot::CurvePlot(PlotRequest request, const LocaleSeparators& separators)
{
    startHeadlessQt();
    chart_ = std::make_unique<Chart>();
    chart_->request = std::move(request);
    chart_->series = setUpChart1(chart_->chart, separators);
}

// Defined here because unique_ptr needs the complete Chart to delete it.
CurvePlot::~CurvePlot() = default;

void CurvePlot::clear() { chart_->series->Clear(); }

void CurvePlot::add(const CurvePoint& point)
{
    chart_->series->AddXY(point.Temp, point.Current, "", kDefaultColor);
}

void CurvePlot::write()
{
    renderChart(chart_->chart, chart_->request.fileName,
                QSize(chart_->request.width, chart_->request.height));
}

} // namespace tsc
