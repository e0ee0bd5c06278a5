#pragma once
// Finds and loads tsccurve's Qt parts (QtParts.h) when a run first needs one. A part is
// looked for only beside the running program and in the installed folder for it relative
// to the program (../lib/<arch>/tsccalc from bin/), never on a search path or in the
// working folder.
//   saveListingFileThroughPart("run1", listing)   -> loads tsccurve-file.so, saves
//   openChartPicture(request, separators)         -> loads tsccurve-plot.so
// A part that cannot be found or loaded throws std::runtime_error naming it and the
// loader's reason ("cannot load tsccurve-plot.so: …"); a tsccurve built without Qt
// throws UsageError for --plot.

#include <memory>
#include <string>

#include "QtParts.h"

namespace tsc {

void saveListingFileThroughPart(const std::string& fileName, const std::string& listing);
std::unique_ptr<ChartPicture> openChartPicture(const PlotRequest& request,
                                               const LocaleSeparators& separators);

} // namespace tsc
