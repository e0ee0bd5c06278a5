#pragma once
// One line of the result listing: the temperature's text, seven spaces, the current's.
//   listingLine({200, -3.5e-13}, ".") -> "200       -3.5E-13"
// In the listing every line is followed by CR LF (kLineEnd).
// writeListingLine writes the same bytes from `out`, with no allocation, and returns their
// end; the buffer must hold listingLineCapacity(separator) bytes.

#include <cstddef>
#include <string>
#include <string_view>

#include "calc/CurvePoint.h"
#include "platform/FloatToStr.h"

namespace tsc {

inline constexpr std::string_view kLineEnd = "\r\n";

constexpr std::size_t listingLineCapacity(std::string_view separator)
{
    return 2 * floatTextCapacity(separator) + 7;
}

std::string listingLine(const CurvePoint& point, std::string_view separator);
char* writeListingLine(char* out, const CurvePoint& point, std::string_view separator);

} // namespace tsc
