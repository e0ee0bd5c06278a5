/*
 * Turns each resolved or open import choice into the fixed word that messages and reports show, by
 * a plain switch that returns a view of a string literal, so the result stays valid for the whole
 * run.
 */
#include "ImportChoices.h"

namespace tsc::fitio {

std::string_view delimiterName(Delimiter delimiter)
{
    switch (delimiter) {
    case Delimiter::Comma: return "comma";
    case Delimiter::Semicolon: return "semicolon";
    case Delimiter::Tab: return "tab";
    case Delimiter::Spaces: return "spaces";
    // Detect shares the return after the switch with any value outside the enumerators; without a
    // default label, compilers can warn here about an enumerator left out.
    case Delimiter::Detect: break;
    }
    return "detect";
}

std::string_view decimalMarkName(DecimalMark mark)
{
    switch (mark) {
    case DecimalMark::Point: return "point";
    case DecimalMark::Comma: return "comma";
    case DecimalMark::Detect: break;
    }
    return "detect";
}

std::string_view temperatureUnitName(TemperatureUnit unit)
{
    switch (unit) {
    case TemperatureUnit::Kelvin: return "K";
    case TemperatureUnit::Celsius: return "°C";
    case TemperatureUnit::Detect: break;
    }
    return "detect";
}

std::string_view abscissaName(Abscissa abscissa)
{
    switch (abscissa) {
    case Abscissa::Temperature: return "temperature";
    case Abscissa::Seconds: return "time (s)";
    case Abscissa::Minutes: return "time (min)";
    case Abscissa::Detect: break;
    }
    return "detect";
}

} // namespace tsc::fitio
