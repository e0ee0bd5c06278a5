#pragma once
// Finds and loads tsccurve's parts (Parts.h) when a run first needs one, and wraps their C
// functions for tsccurve's own code. A part is looked for only beside the running program
// and in the installed folder for it relative to the program (../lib/<arch>/tsccalc from
// bin/), never on a search path or in the working folder.
//   saveListingFileThroughPart("run1", listing)   -> loads tsccurve-file.so, saves
//   ChartPicture picture(request, separators)      -> loads tsccurve-plot.so
//   fitMainThroughPart({"a.csv", "--peaks", "2"})  -> loads tsccurve-fit.so, runs the fit
// A part that cannot be found or loaded throws std::runtime_error naming it and the
// loader's reason ("cannot load tsccurve-plot.so: …"); a failure the part reports throws
// std::runtime_error with the part's text; a tsccurve built without Qt throws UsageError
// for --plot.

#include <string>
#include <vector>

#include "Parts.h"
#include "PlotOptions.h"
#include "calc/CurvePoint.h"
#include "calc/UserLocale.h"

namespace tsc {

void saveListingFileThroughPart(const std::string& fileName, const std::string& listing);
int fitMainThroughPart(const std::vector<std::string>& args);

// The chart of a run, fed point by point, then drawn into the requested file.
class ChartPicture {
public:
    ChartPicture(const PlotRequest& request, const LocaleSeparators& separators);
    ~ChartPicture();
    ChartPicture(const ChartPicture&) = delete;
    ChartPicture& operator=(const ChartPicture&) = delete;

    void clear();
    void add(const CurvePoint& point);
    // Throws std::runtime_error when the file cannot be written.
    void write();

private:
    const TsccurveChartPart* part_;
    void* chart_;
};

} // namespace tsc
