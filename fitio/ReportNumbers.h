#pragma once
// The numbers of a fit report.
//   jsonNumber(0.8)       -> "0.8"      (shortest text that reads back to the same double)
//   jsonNumber(1e-05)     -> "1e-05";   jsonNumber(nan) -> "null"
//   valueWithError(378.12345678, 0.0012345, ".")  -> {"378.1235", "0.0012"}
//   valueWithError(1.3718300396e-09, 2.1e-15, ".") -> {"1.3718300e-09", "2.1e-15"}
//   valueWithError(100000, 133.3, ".")     -> {"100000", "130"}
//   valueWithError(6, 340, ".")            -> {"6.0", "340"}   (never rounded beyond its own digits)
//   valueWithError(0.8, nan, ",")   -> {"0,800000", ""}  (six significant digits)
//   valueWithError(0.8, 0, ".")     -> {"0.8", "0"}      (a fixed parameter, as given)
// With an error, the value is written down to the place of the error's second significant
// digit (with at least two significant digits of its own), the error with two significant
// digits; in fixed form for magnitudes from 0.001 to
// below 10^6, in scientific form otherwise.

#include <string>
#include <string_view>

namespace tsc::fitio {

std::string jsonNumber(double value);

// Shortest round-trip text, "nan", "inf", "-inf" for the others.
std::string shortestText(double value);

// Up to six significant digits, trailing zeros dropped, as printf's %g (whatever the locale):
//   generalText(0.0123, ".") -> "0.0123";  generalText(2.5e-27, ",") -> "2,5e-27"
std::string generalText(double value, std::string_view separator, int digits = 6);

// A number of a CSV file: the shortest round-trip text, empty for one that is not finite.
//   csvNumber(0.8) -> "0.8";  csvNumber(nan) -> ""
std::string csvNumber(double value);

// A text field of a CSV file, quoted where it holds a comma, a quote or a line end:
//   csvField("a.txt") -> "a.txt";  csvField("a,\"b\"") -> "\"a,\"\"b\"\"\""
std::string csvField(const std::string& text);

struct ValueText {
    std::string value;
    std::string error; // "" when there is none
};

ValueText valueWithError(double value, double error, std::string_view separator);

} // namespace tsc::fitio
