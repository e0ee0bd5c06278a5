#pragma once
// One line of the result listing: the temperature's text, seven spaces, the current's.
//   listingLine({200, -3.5e-13}, ".") -> "200       -3.5E-13"
// In the listing every line is followed by CR LF (kLineEnd).

#include <string>
#include <string_view>

#include "calc/CurvePoint.h"

namespace tsc {

inline constexpr std::string_view kLineEnd = "\r\n";

std::string listingLine(const CurvePoint& point, std::string_view separator);

} // namespace tsc
