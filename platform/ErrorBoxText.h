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

namespace tsc {

std::string errorBoxText(const std::string& message);

// A text a user typed, as a terminal or a message box can show it without being driven by
// it: each control character (U+0000–U+001F, U+007F, U+0080–U+009F) and each byte that is
// not part of a valid UTF-8 character becomes \x and two lower-case hex digits per byte.
// Everything else, backslashes included, stays as it is.
//   escapedText("a\tb")         -> "a\\x09b"
//   escapedText("\x1b[31mRED")  -> "\\x1b[31mRED"
//   escapedText("a\xffb")       -> "a\\xffb"
//   escapedText("\xc2\x9b")     -> "\\xc2\\x9b"   (U+009B, a terminal's CSI)
//   escapedText("結果 C:\\x")   -> unchanged
std::string escapedText(const std::string& text);

} // namespace tsc
