#pragma once
// The text the error box shows for a failure's message: a "." is appended when the
// message is not empty and its last character's code is above that of "." (0x2E); then
// control characters and bytes that are not UTF-8 are shown escaped (escapedText).
//   errorBoxText("abc")   -> "abc."
//   errorBoxText("abc.")  -> "abc."
//   errorBoxText("(x)")   -> "(x)"
//   errorBoxText("除算")  -> "除算."  (every character beyond ASCII ends in a byte above 0x7F)
//   errorBoxText("")      -> ""
//   errorBoxText("'\x1b[31mRED' は…") -> "'\\x1b[31mRED' は…."

#include <string>

#include "calc/EscapedText.h" // escapedText

namespace tsc {

std::string errorBoxText(const std::string& message);

} // namespace tsc
