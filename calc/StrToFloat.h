#pragma once
// A parameter text to a double, the way the parameter fields have always been read.
//   StrToFloat("  2.5  ", ".") -> 2.5
//   StrToFloat("1e", ".")      -> 1
//   StrToFloat("-.", ".")      -> -0
//   StrToFloat("0,8", ",")     -> 0.8
//   StrToFloat("\t1", ".")     -> throws EConvertError "'\t1' は浮動小数点数ではありません"
//   StrToFloat("1e400", ".")   -> throws EOverflow (beyond double, within extended)
//   StrToFloat("1e4999", ".")  -> throws EConvertError (beyond extended)
//   StrToFloat("1e-400", ".")  -> 0
// The digits are accumulated in extended and scaled by at most three rounded powers of
// ten, so the result is not always the double nearest to the decimal number.

#include <string>
#include <string_view>

namespace tsc {

// `separator` is the decimal separator, one character (possibly several bytes of UTF-8).
double StrToFloat(const std::string& text, std::string_view separator);

} // namespace tsc
