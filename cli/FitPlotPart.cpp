// tsccurve-fitplot.so: the charts of tsccurve fit --plot, on Qt Widgets, Svg and Qwt, for
// the fit part to load only when a run asks for one (FitPlots.h).
#include <cstdio>
#include <stdexcept>
#include <type_traits>

#include "FitPlots.h"
#include "calc/EscapedText.h"
#include "calc/Exceptions.h"
#include "fitchart/FitChartRenderer.h"

namespace {

using namespace tsc;

void complain(const std::string& text)
{
    // Flushed first so that report text already written appears before the message when both
    // streams go to one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "tsccurve: %s\n", escapedText(text).c_str());
}

// `render()` run: true once it has drawn its picture, false after telling why it could not.
// Nothing leaves the part as an exception.
template <typename Render>
bool drawn(Render render)
{
    // The call counts as drawn only if render() returns. Exception gives its text through
    // message(), so it has a clause of its own beside the one for what().
    try {
        render();
        return true;
    } catch (const Exception& e) {
        complain(e.message());
    } catch (const std::exception& e) {
        complain(e.what());
    }
    return false;
}

bool fitChart(const std::string& path, int width, int height, const fit::FitInput& in,
              const fit::FitResult& result, const std::string& signalUnit, const std::string& signalName)
{
    return drawn([&] {
        fitchart::FitChartData data;
        data.T = in.T;
        data.I = in.I;
        data.signalUnit = signalUnit;
        data.signalName = signalName;
        data.fitted = result.fitted;
        data.components = result.components;
        // Left empty without a background, so the chart data carry a curve only where the fit had
        // one.
        if (result.background.kind != fit::BackgroundKind::None)
            data.background = result.backgroundCurve;
        fitchart::renderFitPlot(data, path, QSize(width, height));
    });
}

bool seriesChart(const std::string& path, int width, int height, const std::vector<std::string>& names,
                 const std::vector<fit::FitInput>& inputs, const fit::SeriesResult& result,
                 const std::string& signalUnit, const std::string& signalName)
{
    return drawn([&] {
        fitchart::FitChartData data;
        data.signalUnit = signalUnit;
        data.signalName = signalName;
        // names, inputs and result.curves are read by the same index, so all three must be in file
        // order and as long as inputs.
        for (std::size_t k = 0; k < inputs.size(); ++k)
            data.overlay.push_back({names[k], inputs[k].T, inputs[k].I, result.curves[k].fitted});
        fitchart::renderFitPlot(data, path, QSize(width, height));
    });
}

bool tstopChart(const std::string& path, int width, int height, const std::vector<fit::TstopRow>& rows)
{
    return drawn([&] {
        fitchart::TstopChartData data;
        // One row goes to the same index of all five vectors, so each value stays beside its error
        // and its Tstop.
        for (const fit::TstopRow& row : rows) {
            data.Tstop.push_back(row.Tstop);
            data.Tm.push_back(row.Tm.value);
            data.TmError.push_back(row.Tm.error);
            data.Et.push_back(row.rise.Et.value);
            data.EtError.push_back(row.rise.Et.error);
        }
        fitchart::renderTstopPlot(data, path, QSize(width, height));
    });
}

// The order is that of the fields in FitPlots; the three signatures differ, so a swapped pair does
// not compile.
constexpr FitPlots kPlots{fitChart, seriesChart, tstopChart};

} // namespace

extern "C" __attribute__((visibility("default"))) const tsc::FitPlots* tsccurveFitPlots()
{
    // The table has static storage, so the pointer holds for as long as the library stays loaded.
    return &kPlots;
}

// The fit part casts the looked-up symbol to FitPlotsFunction, which no compiler can check there;
// a changed signature fails here instead.
static_assert(std::is_same_v<decltype(&tsccurveFitPlots), tsc::FitPlotsFunction>);
