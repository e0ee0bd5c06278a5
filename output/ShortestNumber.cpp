#include "ShortestNumber.h"

#include <charconv>

namespace tsc {

std::string shortestNumberText(double value, std::string_view separator)
{
    // The longest shortest form, "-2.2250738585072014e-308", has 24 characters.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    std::string text;
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.')
            text += separator;
        else
            text += *p;
    }
    return text;
}

std::string shortestListingLine(const CurvePoint& point, std::string_view separator)
{
    return shortestNumberText(point.Temp, separator) + "       " +
           shortestNumberText(point.Current, separator);
}

} // namespace tsc
