#pragma once
// The Tstop method's report (fit/TstopAnalysis.h): a table for the terminal, its JSON and
// its CSV, one row per curve in rising Tstop, each naming its file.
//
//   tstopTable(rows, {"t200K.txt", "t300K.txt"}, ".") ->
//     "Tstop method: the first remaining peak and the initial rise of its low side\n"
//     "  Tstop (K)  Tm (K)               initial-rise Et (eV)  file\n"
//     "  200        282.99061 ± 0.00012  0.6986 ± 0.0011       t200K.txt (peak 1)\n" …
// (each column as wide as its widest text, two spaces apart)
//   tstopJson(rows, names) -> [{"file":"t200K.txt","Tstop":200,"peak":1,"Tm":{"value":…,
//                              "error":…},"initialRise":{"Et":{…},"points":28,"Tlow":200,
//                              "Thigh":254,"note":null}}, …]
//   tstopCsv(rows, names)  -> "Tstop (K),Tm (K),Tm error (K),Et initial rise (eV),
//                              Et initial rise error (eV),peak,file\n200,282.99…,…\n" …
// A row without an initial rise leaves its energy empty ("" in the CSV, null in the JSON)
// and says why in the table.

#include <string>
#include <string_view>
#include <vector>

#include "fit/TstopAnalysis.h"

namespace tsc::fitio {

// `names`: the files, indexed by each row's curve.
std::string tstopTable(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names,
                       std::string_view separator);
std::string tstopJson(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names);
std::string tstopCsv(const std::vector<fit::TstopRow>& rows, const std::vector<std::string>& names);

} // namespace tsc::fitio
