#pragma once
// A series fit's report: the table tsccurve fit --global prints, and its JSON.
//
//   SeriesReport report{{"b1.txt", "b2.txt"}, &inputs, &result, "A"};
//   seriesTable(report, ".") -> "series of 2 files fitted together: 440 points, 1 peak …\n"
//                               "\nshared peak 1: first order\n  Et     0.80000 ± 0.00012 eV\n" …
//   seriesJson(report)       -> {"series":{"files":["b1.txt","b2.txt"],"points":440,…,
//                               "peaks":[{"model":"first order","Et":{"value":0.8,…},…}],…},
//                               "files":[{"file":"b1.txt",…}, …]}
// Each file's part of the JSON is the object a single fit's report gives (FitReport.h),
// under the shared parameters; a Tstop series' rows come between, as "tstop":[…]. A
// warning about one curve names its file.

#include <string>
#include <string_view>
#include <vector>

#include "fit/GlobalFit.h"
#include "fit/TstopAnalysis.h"

namespace tsc::fitio {

struct SeriesReport {
    std::vector<std::string> names;                     // the files, as given
    const std::vector<fit::FitInput>* inputs = nullptr; // as fitted, one per file
    const fit::SeriesResult* result = nullptr;
    std::string signalUnit;                             // the first file's; "" is "arbitrary"
    const std::vector<fit::TstopRow>* tstop = nullptr;  // a Tstop series' rows (TstopReport.h)
};

std::string seriesTable(const SeriesReport& report, std::string_view separator);
std::string seriesJson(const SeriesReport& report);

// The warning's text with "curve N" replaced by the file's name:
//   "curve 2: FOM 3 % …" with names {"a", "b"} -> "b: FOM 3 % …"
std::string seriesWarningText(const fit::SeriesWarning& warning, const std::vector<std::string>& names);

} // namespace tsc::fitio
