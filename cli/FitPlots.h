#pragma once
// tsccurve fit --plot: the fit's charts are drawn by a part of their own,
// tsccurve-fitplot.so (Qt Widgets, Svg, Qwt), which the fit part (tsccurve-fit.so) loads from
// its own folder when a run first asks for a chart, so that a fit without --plot starts
// without the GUI libraries. The two parts share the C++ run-time library (Parts.h), so the
// fit's own types cross between them. Each chart is drawn into its file at width × height
// pixels; a failure is told on stderr ("tsccurve: cannot tell the picture format of
// 'fit.gif': use .png, .svg or .pdf") and gives false.
//   fitPlots()->fit("fit.svg", 800, 600, in, result, "A", "I")  -> true, fit.svg written

#include <string>
#include <vector>

#include "fit/FitTypes.h"
#include "fit/GlobalFit.h"
#include "fit/TstopAnalysis.h"

namespace tsc {

struct FitPlots {
    // The measured points, the fitted sum, each peak and the background.
    bool (*fit)(const std::string& path, int width, int height, const fit::FitInput& in,
                const fit::FitResult& result, const std::string& signalUnit,
                const std::string& signalName);
    // A series overlaid: each file's points and curve under the shared parameters.
    bool (*series)(const std::string& path, int width, int height,
                   const std::vector<std::string>& names, const std::vector<fit::FitInput>& inputs,
                   const fit::SeriesResult& result, const std::string& signalUnit,
                   const std::string& signalName);
    // A Tstop series: Tm and Et against Tstop.
    bool (*tstop)(const std::string& path, int width, int height,
                  const std::vector<fit::TstopRow>& rows);
};

using FitPlotsFunction = const FitPlots* (*)();

inline constexpr const char* kFitPlotPartName = "tsccurve-fitplot.so";
inline constexpr const char* kFitPlotsSymbol = "tsccurveFitPlots";

} // namespace tsc
