#pragma once
// The parts of tsccurve that need large libraries are shared objects of their own, loaded
// only by a run that asks for them, so that every other run starts without those libraries:
//   tsccurve-file.so  (Qt Core)                  -o FILE:     kSaveListingFileSymbol
//   tsccurve-plot.so  (Qt Widgets, Svg, Qwt)     --plot FILE: kChartPartSymbol
//   tsccurve-fit.so   (Ceres, the fit; Qt Core)  fit …:       kFitMainSymbol
//   tsccurve-fitplot.so (Qt Widgets, Svg, Qwt)   fit --plot:  loaded by tsccurve-fit.so (FitPlots.h)
//
// tsccurve carries its own copy of the C++ run-time library, linked in so that a run does
// not map and relocate the shared one; the parts, like Qt, use the shared one. Two run-time
// libraries cannot share exceptions, strings or objects with virtual functions, so only C
// crosses between tsccurve and a part: texts as pointer and length, numbers, and opaque
// handles. A part catches whatever it throws and hands its failure's text to a
// TsccurveReport; tsccurve prints it after "tsccurve: ", its control characters escaped.

#include <cstddef>

extern "C" {

// The text of a failure, UTF-8 bytes without a terminating NUL.
typedef void (*TsccurveReport)(void* context, const char* text, std::size_t size);

// -o: writes the listing into fileName the way the window's save button does. Returns 0,
// or 1 after reporting the error box's text ("ファイル /no/dir/run1 を作成できません").
typedef int (*TsccurveSaveListingFile)(const char* fileName, const char* listing,
                                       std::size_t size, TsccurveReport report, void* context);

// --plot: the window's chart, fed point by point, then drawn into fileName.
struct TsccurveChartPart {
    // A new chart of width × height pixels whose axes use the given separators; starts Qt
    // on the offscreen platform unless QT_QPA_PLATFORM names one. Null after a report when
    // it cannot be made.
    void* (*open)(const char* fileName, int width, int height, const char* decimal,
                  const char* thousands, TsccurveReport report, void* context);
    void (*clear)(void* chart);
    void (*add)(void* chart, double temperature, double current);
    // Draws the chart into its file: 0, or 1 after a report (also for a point that
    // could not be added).
    int (*write)(void* chart, TsccurveReport report, void* context);
    void (*close)(void* chart);
};
typedef const TsccurveChartPart* (*TsccurveChartPartFunction)();

// fit: the arguments after "fit"; prints its own listing and messages and returns the exit
// status.
typedef int (*TsccurveFitMain)(int argc, const char* const* argv);

} // extern "C"

namespace tsc {

inline constexpr const char* kFilePartName = "tsccurve-file.so";
inline constexpr const char* kSaveListingFileSymbol = "tsccurveSaveListingFile";
inline constexpr const char* kPlotPartName = "tsccurve-plot.so";
inline constexpr const char* kChartPartSymbol = "tsccurveChartPart";
inline constexpr const char* kFitPartName = "tsccurve-fit.so";
inline constexpr const char* kFitMainSymbol = "tsccurveFitMain";

} // namespace tsc
