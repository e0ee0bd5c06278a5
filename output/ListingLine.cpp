/*
 * Joins two FloatToStr texts without padding, so the currents need not align.
 */
#include "ListingLine.h"

#include "platform/FloatToStr.h"

namespace tsc {

std::string ListingLine(const CurvePoint& point, std::string_view separator)
{
    return FloatToStr(point.Temp, separator) + "       " + FloatToStr(point.Current, separator);
}

} // namespace tsc
