#include "UserLocale.h"

#include <clocale>

namespace tsc {

LocaleSeparators userLocaleSeparators()
{
    std::setlocale(LC_NUMERIC, "");
    const std::lconv* conv = std::localeconv();
    LocaleSeparators separators;
    separators.decimal = conv->decimal_point && *conv->decimal_point ? conv->decimal_point : ".";
    if (conv->thousands_sep && *conv->thousands_sep)
        separators.thousands = conv->thousands_sep;
    else
        separators.thousands = separators.decimal == "," ? "." : ",";
    return separators;
}

} // namespace tsc
