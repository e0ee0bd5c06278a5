#pragma once
// A fit's report for people (the table tsccurve fit prints), for scripts (JSON) and for
// plotting (the components as CSV).
//
//   FitReport report{"run1.csv", input, result};
//   fitTable(report, ".")  -> "run1.csv: 101 points, 200 to 400 K\n" … one block per peak
//   fitCsv(report)         -> "peak,model,Tm,Tm_error,…\n1,first order,378.1,0.0012,…"
//   fitJson(report)        -> {"file":"run1.csv","points":101,…,"peaks":[{"model":
//                             "first order","Tm":{"value":378.1,"error":0.0012},…}],…}
//   componentsCsv(input, result) -> "T,measured,fitted,peak 1,background,residual\n"
//                             "200,1.09e-18,1.0900000000000001e-18,…\n" …
// JSON numbers are the shortest texts that read back to the same doubles; a value that
// cannot be had is null. Peaks are numbered from 1 everywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/FitTypes.h"
#include "fit/Methods.h"
#include "fitio/CurveImport.h"

namespace tsc::fitio {

// The quick cross-checks of one isolated peak (--methods).
struct CrossChecks {
    fit::InitialRiseResult initialRise;
    fit::PeakShapeResult peakShape;
};

struct FitReport {
    std::string name;                     // the file, as given
    const fit::FitInput* input = nullptr; // the data and the options as fitted
    const fit::FitResult* result = nullptr;
    const CrossChecks* crossChecks = nullptr;
    // The heating-rate method over all the files of a run: shown in each file's JSON.
    const fit::HeatingRateResult* heatingRate = nullptr;
    std::string signalUnit;               // the import's unit of the signal ("A", "counts",
                                          // "arbitrary"); "" is "arbitrary"
    ReadingFalls falls;                   // the readings whose temperature fell or repeated
};

// The readable table; numbers with `separator` as decimal mark. The file's name and the
// signal's unit are shown escaped (escapedText), as every message of tsccurve shows them.
std::string fitTable(const FitReport& report, std::string_view separator);

// One JSON object for the file.
std::string fitJson(const FitReport& report);
// The object for a file that could not be read or fitted: {"file":…,"error":…}.
std::string failedFitJson(const std::string& name, const std::string& error);
// Objects joined into one array, one object a line.
std::string jsonArray(const std::vector<std::string>& objects);

// The heating-rate method over several files (--methods with files at different rates).
std::string heatingRateTable(const fit::HeatingRateResult& result,
                             const std::vector<std::string>& names,
                             const std::vector<double>& betasKPerMin, std::string_view separator);

// The JSON's contents as CSV, in three tables separated by an empty line: one row per peak
// (each value and its standard error), one row per figure of the fit (field,value,error),
// one row per warning. Numbers as in JSON; a value that cannot be had is an empty field;
// texts with a comma, a quote or a line end are quoted. The cross-checks are left to the
// table and the JSON.
//   peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,orderParameter,area,…
//   1,first order,301.23456789,0.0012345,…
//
//   field,value,error
//   file,run1.csv,
//   …
//
//   warning,peak,parameter,otherPeak,otherParameter,text
//   correlated,1,Tm,2,Tm,peaks 1 and 2: Tm correlated by 0.995
std::string fitCsv(const FitReport& report);

// T, measured, fitted, each peak, background, residual: one row per point, numbers as in
// JSON (shortest round trip, "." as decimal mark), CR LF-free.
std::string componentsCsv(const fit::FitInput& input, const fit::FitResult& result);

// A JSON string literal, always valid UTF-8 and free of control characters: "a\"b" for
// a"b; control characters (U+0000–U+001F, U+007F, U+0080–U+009F) as \u00XX, \n and \t;
// a byte that is not part of a valid UTF-8 character as the text \xNN, the way the
// calculator's messages show it.
//   jsonString("a\x1bb")  -> "\"a\\u001bb\""
//   jsonString("a\xffb")  -> "\"a\\\\xffb\""   (the JSON text "a\\xffb")
//   jsonString("µA")      -> "\"µA\""
std::string jsonString(std::string_view text);

} // namespace tsc::fitio
