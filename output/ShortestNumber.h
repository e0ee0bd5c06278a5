#pragma once
// A double as the shortest text that reads back to the same double: std::to_chars'
// shortest form, with its "." replaced by the decimal separator.
//   shortestNumberText(200, ".")                 -> "200"
//   shortestNumberText(0.30000000000000004, ".") -> "0.30000000000000004"
//   shortestNumberText(1.5e-18, ",")             -> "1,5e-18"
//   shortestNumberText(1e-05, ".")               -> "1e-05"
//   shortestNumberText(-0.0, ".") -> "-0";  shortestNumberText(-inf, ".") -> "-inf"
// strtod and std::from_chars (with the separator put back to ".") return the same bits.
// The write… forms write the same bytes from `out`, with no allocation, and return their
// end; the buffer must hold shortestTextCapacity(separator) bytes per number and
// shortestListingLineCapacity(separator) per line.

#include <cstddef>
#include <string>
#include <string_view>

#include "calc/CurvePoint.h"

namespace tsc {

// The longest shortest form, "-2.2250738585072014e-308", has 23 bytes besides the ".".
constexpr std::size_t shortestTextCapacity(std::string_view separator)
{
    return 23 + separator.size();
}
constexpr std::size_t shortestListingLineCapacity(std::string_view separator)
{
    return 2 * shortestTextCapacity(separator) + 7;
}

std::string shortestNumberText(double value, std::string_view separator);
char* writeShortestText(char* out, double value, std::string_view separator);

// A listing line in this form: "200       1.0921760691700606e-18".
std::string shortestListingLine(const CurvePoint& point, std::string_view separator);
char* writeShortestListingLine(char* out, const CurvePoint& point, std::string_view separator);

} // namespace tsc
