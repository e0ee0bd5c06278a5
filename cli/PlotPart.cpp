// tsccurve-plot.so: the window's chart drawn into a file, on Qt Widgets, Svg and Qwt, for
// tsccurve --plot.
#include <exception>
#include <memory>

#include "CurvePlot.h"
#include "PartReport.h"
#include "Parts.h"

namespace {

// The object behind the void* that the chart functions pass around: openChart makes it, closeChart
// deletes it, and the others cast the pointer back.
struct Chart {
    std::unique_ptr<tsc::CurvePlot> plot;
    // A point that could not be added (no memory), rethrown by write.
    std::exception_ptr failure;
};

void* openChart(const char* fileName, int width, int height, const char* decimal,
                const char* thousands, TsccurveReport report, void* context)
{
    // Stays null when building the plot throws, since it is set only after both allocations have
    // succeeded.
    Chart* chart = nullptr;
    tsc::reportingFailures(report, context, [&] {
        auto made = std::make_unique<Chart>();
        made->plot = std::make_unique<tsc::CurvePlot>(tsc::PlotRequest{fileName, width, height},
                                                      tsc::LocaleSeparators{decimal, thousands});
        // From here the caller owns the chart and must hand it to closeChart.
        chart = made.release();
    });
    return chart;
}

void clearChart(void* chart)
{
    auto* const c = static_cast<Chart*>(chart);
    c->plot->clear();
    // Without this, a failure from an earlier run would make addPoint drop the new run's points.
    c->failure = nullptr;
}

void addPoint(void* chart, double temperature, double current)
{
    auto* const c = static_cast<Chart*>(chart);
    // Once one point has failed the later ones are dropped, so the first exception is the one
    // kept.
    if (c->failure)
        return;
    try {
        c->plot->add({temperature, current});
    } catch (...) {
        // There is no report to call here, so the exception waits for writeChart instead of
        // leaving the function.
        c->failure = std::current_exception();
    }
}

int writeChart(void* chart, TsccurveReport report, void* context)
{
    auto* const c = static_cast<Chart*>(chart);
    return tsc::reportingFailures(report, context, [&] {
        // Rethrown inside the lambda so that it is reported like a failure of write itself; the
        // incomplete chart is then not written.
        if (c->failure)
            std::rethrow_exception(c->failure);
        c->plot->write();
    });
}

void closeChart(void* chart) { delete static_cast<Chart*>(chart); }

// Filled by position, so the functions must stand in the order of TsccurveChartPart's members.
constexpr TsccurveChartPart kChartPart{openChart, clearChart, addPoint, writeChart, closeChart};

} // namespace

extern "C" __attribute__((visibility("default"))) const TsccurveChartPart* tsccurveChartPart()
{
    return &kChartPart;
}

static_assert(std::is_same_v<decltype(&tsccurveChartPart), TsccurveChartPartFunction>);
