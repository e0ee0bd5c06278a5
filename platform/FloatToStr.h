#pragma once
// A double to the listing's number text: general format, 15 significant digits.
//   FloatToStr(200, ".")                 -> "200"
//   FloatToStr(0.30000000000000004, ".") -> "0.3"
//   FloatToStr(0.00001, ".")             -> "1E-5"
//   FloatToStr(1e15 - 1, ".")            -> "999999999999999"
//   FloatToStr(1e15, ".")                -> "1E15"
//   FloatToStr(-1.602e-19, ",")          -> "-1,602E-19"
//   FloatToStr(212.8975329567985, ".")   -> "212.897532956799"
//   FloatToStr(-0.0, ".") -> "0";  FloatToStr(-inf, ".") -> "-INF";  FloatToStr(nan, ".") -> "NAN"
// The value is first rounded to 18 significant digits (ties to even), then those are
// rounded to 15 with a 16th digit of 5 or more rounding up; this is not always the
// single rounding to 15 digits (212.89753295679849998… gives …799, not …798).
// Magnitudes that round to 0.0001 … 999999999999999 are written in fixed form, the
// others as d.dddE±x with no "+" and no leading zeros in the exponent.

#include <string>
#include <string_view>

namespace tsc {

std::string FloatToStr(double value, std::string_view separator);

} // namespace tsc
