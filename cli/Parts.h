#pragma once
// The parts of tsccurve that need large libraries are shared objects of their own, loaded
// only by a run that asks for them, so that every other run starts without those libraries:
//   tsccurve-file.so  (Qt Core)                  -o FILE:     kSaveListingFileSymbol
//   tsccurve-plot.so  (Qt Widgets, Svg, Qwt)     --plot FILE: kOpenChartPictureSymbol
//   tsccurve-fit.so   (Ceres, the fit; Qt Core)  fit …:       kFitMainSymbol
// tsccurve and its parts are built together from this header; a part's failures reach
// tsccurve as the exceptions its functions throw (EFCreateError, std::runtime_error …).

#include <string>
#include <vector>

#include "PlotOptions.h"
#include "calc/CurvePoint.h"
#include "calc/UserLocale.h"

namespace tsc {

// The chart of a run, fed point by point, then drawn into the requested file.
class ChartPicture {
public:
    virtual ~ChartPicture() = default;
    virtual void clear() = 0;
    virtual void add(const CurvePoint& point) = 0;
    // Throws std::runtime_error when the file cannot be written.
    virtual void write() = 0;
};

// saveListingFile (ListingFile.h).
using SaveListingFileFunction = void (*)(const std::string& fileName, const std::string& listing);
// A new ChartPicture, owned by the caller; starts Qt on the offscreen platform unless
// QT_QPA_PLATFORM names one.
using OpenChartPictureFunction = ChartPicture* (*)(const PlotRequest& request,
                                                   const LocaleSeparators& separators);

// tsccurve fit with the arguments after "fit"; returns the exit status.
using FitMainFunction = int (*)(const std::vector<std::string>& args);

inline constexpr const char* kFilePartName = "tsccurve-file.so";
inline constexpr const char* kSaveListingFileSymbol = "tsccurveSaveListingFile";
inline constexpr const char* kPlotPartName = "tsccurve-plot.so";
inline constexpr const char* kOpenChartPictureSymbol = "tsccurveOpenChartPicture";
inline constexpr const char* kFitPartName = "tsccurve-fit.so";
inline constexpr const char* kFitMainSymbol = "tsccurveFitMain";

} // namespace tsc
