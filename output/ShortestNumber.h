#pragma once
// A double as the shortest text that reads back to the same double: std::to_chars'
// shortest form, with its "." replaced by the decimal separator.
//   shortestNumberText(200, ".")                 -> "200"
//   shortestNumberText(0.30000000000000004, ".") -> "0.30000000000000004"
//   shortestNumberText(1.5e-18, ",")             -> "1,5e-18"
//   shortestNumberText(1e-05, ".")               -> "1e-05"
//   shortestNumberText(-0.0, ".") -> "-0";  shortestNumberText(-inf, ".") -> "-inf"
// strtod and std::from_chars (with the separator put back to ".") return the same bits.

#include <string>
#include <string_view>

#include "calc/CurvePoint.h"

namespace tsc {

std::string shortestNumberText(double value, std::string_view separator);

// A listing line in this form: "200       1.0921760691700606e-18".
std::string shortestListingLine(const CurvePoint& point, std::string_view separator);

} // namespace tsc
