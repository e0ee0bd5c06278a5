/*
 * Formats each double with std::to_chars into a local buffer and swaps in the separator while
 * copying to the caller's. A line is two such numbers. The string functions allocate for the worst
 * case, then cut to the returned end.
 */
#include "ShortestNumber.h"

#include <charconv>
#include <cstring>

namespace tsc {

char* writeShortestText(char* out, double value, std::string_view separator)
{
    char buffer[32];
    // The longest form has 24 bytes, so 32 suffice and no error check is needed.
    const char* const end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            std::memcpy(out, separator.data(), separator.size());
            out += separator.size();
        } else {
            *out++ = *p;
        }
    }
    return out;
}

char* writeShortestListingLine(char* out, const CurvePoint& point, std::string_view separator)
{
    out = writeShortestText(out, point.Temp, separator);
    std::memcpy(out, "       ", 7);
    return writeShortestText(out + 7, point.Current, separator);
}

std::string shortestNumberText(double value, std::string_view separator)
{
    std::string text(shortestTextCapacity(separator), '\0');
    // With "." as separator, 200 fills 3 of the 24 bytes.
    text.resize(static_cast<std::size_t>(writeShortestText(text.data(), value, separator) - text.data()));
    return text;
}

std::string shortestListingLine(const CurvePoint& point, std::string_view separator)
{
    std::string line(shortestListingLineCapacity(separator), '\0');
    line.resize(
        static_cast<std::size_t>(writeShortestListingLine(line.data(), point, separator) - line.data()));
    return line;
}

} // namespace tsc
