#pragma once
// The fit report as CSV, with the contents of fitio's JSON report: one row per peak with
// each value and its standard error, then one row per fit-wide figure and per warning.
// Numbers are the shortest texts that read back to the same doubles, with "."; a value
// that cannot be had is an empty field.
//
//   reportCsv(r) -> "peak,model,Tm,Tm_error,Im,Im_error,Et,Et_error,order,order_error,
//                    area,area_error,nuOverBeta,nuOverBeta_error,nu,nu_error,tau0,
//                    tau0_error,charge,charge_error,Nt,Nt_error\n"
//                   "1,first order,300.5,0.25,…\n" … "FOM,0.5\nR2,0.9999\n…"
//                   "warning,peak 2: Et is on its upper bound 3 eV\n"
// fitio has no CSV writer of its own yet; this one gives way to it when it has.

#include <string>

#include "fit/FitTypes.h"

namespace tsc::fitapp {

std::string reportCsv(const fit::FitResult& result);

} // namespace tsc::fitapp
