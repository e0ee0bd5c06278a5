#pragma once
// Finds and loads tsccurve's parts (Parts.h) when a run first needs one. A part is
// looked for only beside the running program and in the installed folder for it relative
// to the program (../lib/<arch>/tsccalc from bin/), never on a search path or in the
// working folder.
//   saveListingFileThroughPart("run1", listing)   -> loads tsccurve-file.so, saves
//   openChartPicture(request, separators)         -> loads tsccurve-plot.so
//   fitMainThroughPart({"a.csv", "--peaks", "2"})  -> loads tsccurve-fit.so, runs the fit
// A part that cannot be found or loaded throws std::runtime_error naming it and the
// loader's reason ("cannot load tsccurve-plot.so: …"); a tsccurve built without Qt
// throws UsageError for --plot.

#include <memory>
#include <string>
#include <vector>

#include "Parts.h"

namespace tsc {

void saveListingFileThroughPart(const std::string& fileName, const std::string& listing);
int fitMainThroughPart(const std::vector<std::string>& args);
std::unique_ptr<ChartPicture> openChartPicture(const PlotRequest& request,
                                               const LocaleSeparators& separators);

} // namespace tsc
