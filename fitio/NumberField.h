#pragma once
// One number of a measured table: a decimal number text with '.' or ',' as its mark,
// correctly rounded to the nearest double.
//   parseNumberField("1,09217606917006E-18", ',', v) -> Ok, v = 1.09217606917006e-18
//   parseNumberField("+300", '.', v)  -> Ok, v = 300
//   parseNumberField("1,5", '.', v)   -> OtherMark
//   parseNumberField("1e400", '.', v) -> OutOfRange (so is 1e-400: no number silently 0)
//   parseNumberField("inf", '.', v)   -> NotANumber (so are "nan", "0x1p3", "1e", "")

#include <string_view>

namespace tsc::fitio {

enum class NumberStatus { Ok, NotANumber, OtherMark, OutOfRange };

NumberStatus parseNumberField(std::string_view text, char mark, double& value);

// Which mark the text carries: '.', ',' or 0 for neither (or both: "1.000,5").
char decimalMarkOf(std::string_view text);

} // namespace tsc::fitio
