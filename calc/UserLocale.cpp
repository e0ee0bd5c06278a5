#include "UserLocale.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string_view>

namespace tsc {

namespace {

// The name setlocale(LC_NUMERIC, "") goes by: the first of these that is set and not empty.
std::string_view numericLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* const value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

// C.UTF-8 (also written C.utf8, C.UTF8 …) has the C locale's numbers; loading it maps the
// locale archive and reads three files, a tenth of a plain tsccurve run, for the same
// separators.
bool isCInUtf8(std::string_view name)
{
    constexpr std::string_view kPrefix = "C.";
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return false;
    std::string codeset;
    for (const char c : name.substr(kPrefix.size()))
        if (c != '-')
            codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
}

} // namespace

LocaleSeparators userLocaleSeparators()
{
    std::setlocale(LC_NUMERIC, isCInUtf8(numericLocaleName()) ? "C" : "");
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
