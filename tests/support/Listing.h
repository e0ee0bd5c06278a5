#pragma once
// The listing the core gives for parameter texts, for tests that compare what the window
// or tsccurve shows with it (they link tsc::output).

#include <cstddef>
#include <string>

#include "calc/Calculation.h"
#include "output/ListingLine.h"

namespace tsc::testing {

// One line per point, each ended by CR LF: "200       1.09217606917006E-18\r\n…".
inline std::string listingOf(const ParameterTexts& texts, const std::string& separator)
{
    CalculationState state;
    readParameters(state, texts, separator);
    std::string listing;
    computeCurve(
        state,
        [&](const CurvePoint& point) {
            listing += listingLine(point, separator);
            listing += kLineEnd;
        },
        {});
    return listing;
}

// The number of CR LF in `text`.
inline std::size_t lineCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

} // namespace tsc::testing
