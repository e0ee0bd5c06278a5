#include "CurvePlot.h"

#include <utility>

#include <QApplication>

#include "output/Chart1.h"
#include "output/ChartRenderer.h"
#include "platform/SeriesValueLists.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"

namespace tsc {

namespace {

// Qt reads the platform when the application object is made; tsccurve needs no display.
// Qt is given no arguments of tsccurve's to interpret.
void startQt()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tsccurve";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

} // namespace

struct CurvePlot::Chart {
    PlotRequest request;
    TChart chart;
    TFastLineSeries* series = nullptr;
};

CurvePlot::CurvePlot(PlotRequest request, const LocaleSeparators& separators)
{
    startQt();
    chart_ = std::make_unique<Chart>();
    chart_->request = std::move(request);
    chart_->series = setUpChart1(chart_->chart, separators);
}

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
