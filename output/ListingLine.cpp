#include "ListingLine.h"

#include <cstring>

namespace tsc {

char* writeListingLine(char* out, const CurvePoint& point, std::string_view separator)
{
    out = writeFloatText(out, point.Temp, separator);
    std::memcpy(out, "       ", 7);
    return writeFloatText(out + 7, point.Current, separator);
}

std::string listingLine(const CurvePoint& point, std::string_view separator)
{
    std::string line(listingLineCapacity(separator), '\0');
    line.resize(static_cast<std::size_t>(writeListingLine(line.data(), point, separator) - line.data()));
    return line;
}

} // namespace tsc
