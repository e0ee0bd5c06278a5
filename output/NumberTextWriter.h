#pragma once
// The listing's number texts and lines written into the caller's buffer, with no
// allocation. Each function writes from `out` and returns the end of what it wrote.
//
// writeFloatText: general format, 15 significant digits, the rule of FloatToStr:
//   200                 -> "200"            0.30000000000000004 -> "0.3"
//   0.00001             -> "1E-5"           1e15 - 1            -> "999999999999999"
//   1e15                -> "1E15"           -1.602e-19 with "," -> "-1,602E-19"
//   212.8975329567985   -> "212.897532956799"   (18 digits ties to even, then 15)
//   -0.0 -> "0";  -inf -> "-INF";  nan -> "NAN"
// writeShortestText: the shortest text that reads back to the same double, std::to_chars'
// form with its "." replaced by the separator:
//   0.30000000000000004 -> "0.30000000000000004";  1.5e-18 with "," -> "1,5e-18"
// writeListingLine / writeShortestListingLine: temperature, seven spaces, current, no
// line end:  {200, -3.5e-13} -> "200       -3.5E-13"
//
// The buffer must hold numberTextCapacity(separator) bytes per number and
// listingLineCapacity(separator) per line.

#include <cstddef>
#include <string_view>

#include "calc/CurvePoint.h"

namespace tsc {

// A text is at most 24 bytes besides the separator ("-2.2250738585072014e-308" shortest,
// "-1.23456789012345E-100" in the listing), but the writer copies digits 16 bytes at a time:
// the room it needs is 32 bytes and the separator.
constexpr std::size_t numberTextCapacity(std::string_view separator)
{
    return 32 + separator.size();
}
constexpr std::size_t listingLineCapacity(std::string_view separator)
{
    return 2 * numberTextCapacity(separator) + 7;
}

char* writeFloatText(char* out, double value, std::string_view separator);
char* writeShortestText(char* out, double value, std::string_view separator);
char* writeListingLine(char* out, const CurvePoint& point, std::string_view separator);
char* writeShortestListingLine(char* out, const CurvePoint& point, std::string_view separator);

} // namespace tsc
