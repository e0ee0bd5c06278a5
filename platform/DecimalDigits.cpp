#include "DecimalDigits.h"

#include <charconv>
#include <system_error>

namespace tsc {

DecimalDigits decimalDigits(double magnitude, int count)
{
    // "d.ddd…e±x"; 17 significant digits and more fit in 40 bytes with room to spare.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                       std::chars_format::scientific, count - 1);
    DecimalDigits d{{}, 0};
    d.digits.reserve(static_cast<std::size_t>(count));
    const char* p = buffer;
    for (; p != written.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.digits += *p;
    // to_chars writes no terminator: the exponent is read up to the end it reports.
    if (p != written.ptr && *++p == '+')
        ++p;
    std::from_chars(p, written.ptr, d.exponent);
    return d;
}

} // namespace tsc
