#include "ReportNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tsc::fitio {

namespace {

// Readable digits: enough to see a change, few enough to read. Six without an error, two
// for an error, at most 15 for a value (a double's reliable digits).
constexpr int kDigitsWithoutError = 6;
constexpr int kErrorDigits = 2;
constexpr int kMostDigits = 15;
// Fixed form from 10^-3 to below 10^6.
constexpr int kFixedLowest = -3;
constexpr int kFixedBeyond = 6;

std::string withSeparator(std::string text, std::string_view separator)
{
    const std::size_t at = text.find('.');
    if (at != std::string::npos)
        text.replace(at, 1, separator);
    return text;
}

int decade(double value) { return static_cast<int>(std::floor(std::log10(std::fabs(value)))); }

// std::to_chars, unlike printf, does not follow the locale that tsccurve sets.
std::string printed(std::chars_format format, int digits, double value)
{
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, format, digits);
    return std::string(text, result.ptr);
}

bool fixedForm(int magnitude) { return magnitude >= kFixedLowest && magnitude < kFixedBeyond; }

// `value` with `significant` digits, fixed or scientific by its magnitude.
std::string significantText(double value, int significant, int magnitude)
{
    if (fixedForm(magnitude))
        return printed(std::chars_format::fixed, std::max(0, significant - 1 - magnitude), value);
    return printed(std::chars_format::scientific, significant - 1, value);
}

} // namespace

std::string shortestText(double value)
{
    if (std::isnan(value))
        return "nan";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string generalText(double value, std::string_view separator, int digits)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "n/a" : shortestText(value);
    return withSeparator(printed(std::chars_format::general, digits, value), separator);
}

std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    return shortestText(value);
}

ValueText valueWithError(double value, double error, std::string_view separator)
{
    if (!std::isfinite(value))
        return {std::isnan(value) ? "n/a" : shortestText(value), ""};
    if (error == 0)
        return {withSeparator(shortestText(value), separator), "0"};
    if (!std::isfinite(error)) {
        if (value == 0)
            return {"0", ""};
        const int magnitude = decade(value);
        return {withSeparator(significantText(value, kDigitsWithoutError, magnitude), separator), ""};
    }
    const int errorMagnitude = decade(error);
    const int lastPlace = errorMagnitude - (kErrorDigits - 1);
    const int magnitude = value == 0 ? errorMagnitude : decade(value);
    const int significant = std::clamp(magnitude - lastPlace + 1, kErrorDigits, kMostDigits);
    // In fixed form, digits left of the point beyond the error's two are rounded away:
    // 100000 ± 130. (In scientific form the digits shown are significant ones already.)
    // A value smaller than its error keeps two digits of its own: rounded to the error's
    // place, 6 ± 340 would read 10, a number the fit never gave.
    if (lastPlace > 0 && fixedForm(magnitude)) {
        const double unit = std::pow(10.0, lastPlace);
        if (magnitude - lastPlace + 1 >= kErrorDigits)
            value = std::round(value / unit) * unit;
        error = std::round(error / unit) * unit;
    }
    ValueText text;
    if (fixedForm(magnitude)) {
        const int decimals = std::max(0, significant - 1 - magnitude);
        text.value = printed(std::chars_format::fixed, decimals, value);
        text.error = fixedForm(errorMagnitude)
                         ? printed(std::chars_format::fixed, std::max(0, kErrorDigits - 1 - errorMagnitude), error)
                         : printed(std::chars_format::scientific, kErrorDigits - 1, error);
    } else {
        text.value = printed(std::chars_format::scientific, significant - 1, value);
        text.error = printed(std::chars_format::scientific, kErrorDigits - 1, error);
    }
    return {withSeparator(text.value, separator), withSeparator(text.error, separator)};
}

std::string csvNumber(double value) { return std::isfinite(value) ? jsonNumber(value) : std::string(); }

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace tsc::fitio
