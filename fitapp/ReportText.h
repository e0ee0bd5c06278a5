#pragma once
// The export files' contents: the fit report as CSV and as JSON, and the components
// (temperature, measured, fitted, residual, background, each peak) as CSV. Numbers are
// written as the shortest text that reads back to the same double, with ".".
//
//   reportCsv(r)  -> "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,
//                     nu,nu_error,Nt,Nt_error\n1,first order,300.5,0.01,…\n"
//                    then "FOM,0.31\nR2,0.99998\n" and one "warning,<text>" line each
//   reportJson(r) -> {"peaks": [{"model": "first order", "Tm": {"value": 300.5,
//                     "error": 0.01}, …}], "fom": 0.31, "rSquared": …, "warnings": […]}
//   componentsCsv(T, I, r) -> "T,measured,fitted,residual,background,peak1,…\n300,…\n"
// A value that cannot be had is written as an empty field (CSV) or null (JSON).

#include <string>
#include <vector>

#include "fit/FitTypes.h"

namespace tsc::fitapp {

std::string reportCsv(const fit::FitResult& result);
std::string reportJson(const fit::FitResult& result);
std::string componentsCsv(const std::vector<double>& T, const std::vector<double>& I,
                          const fit::FitResult& result);

} // namespace tsc::fitapp
