#pragma once
// A double to text by a format string, for the chart's axis labels and legend rows. The
// two formats the chart uses are known; the separators are the locale's.
//
// kCurrentAxisFormat "#.##E+00": three significant digits, halves upwards, trailing
// zeros and then the separator dropped, the exponent signed with at least two digits.
//   FormatFloat(kCurrentAxisFormat, 2.5e-10, ".", ",")               -> "2.5E-10"
//   FormatFloat(kCurrentAxisFormat, 1.37183003969862e-9, ".", ",")   -> "1.37E-09"
//   FormatFloat(kCurrentAxisFormat, 9.996e-11, ".", ",")             -> "1E-10"
//   FormatFloat(kCurrentAxisFormat, 1e-100, ".", ",")                -> "1E-100"
//   FormatFloat(kCurrentAxisFormat, 0, ".", ",")                     -> "0E+00"
//   FormatFloat(kCurrentAxisFormat, -2.5e-10, ",", ".")              -> "-2,5E-10"
//
// kDefaultValueFormat "#,##0.###": at least one integer digit, grouped by three; up to
// three fraction digits, halves upwards, trailing zeros and then the separator dropped.
//   FormatFloat(kDefaultValueFormat, 212.5, ".", ",")                -> "212.5"
//   FormatFloat(kDefaultValueFormat, 399.9996, ".", ",")             -> "400"
//   FormatFloat(kDefaultValueFormat, 1234.5678, ".", ",")            -> "1,234.568"
//   FormatFloat(kDefaultValueFormat, 1234.5678, ",", ".")            -> "1.234,568"
//   FormatFloat(kDefaultValueFormat, 1.09e-18, ".", ",")             -> "0"
//
// Both round the value's 18 significant digits (exactly rounded, as FloatToStr starts)
// with a next digit of 5 or more rounding the magnitude up. A value that rounds to zero
// has no minus sign. Not finite: "INF", "-INF", "NAN", as FloatToStr writes them.
// Any other format throws std::invalid_argument.

#include <string>
#include <string_view>

namespace tsc {

// The current axis' stored value format.
inline constexpr std::string_view kCurrentAxisFormat = "#.##E+00";
// The chart's value format where none is stored: the temperature axis, the legend.
inline constexpr std::string_view kDefaultValueFormat = "#,##0.###";

std::string FormatFloat(std::string_view format, double value, std::string_view decimal,
                        std::string_view thousands);

} // namespace tsc
