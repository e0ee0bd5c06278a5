#pragma once
// Texts a user typed or a file held, made safe to show on a terminal or in a message box:
// nothing in them can drive the terminal, and every byte of them is valid UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tsc {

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

// The length in bytes of the valid UTF-8 character at text[at], 0 where the bytes there
// are not one (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF,
// cut short).
//   utf8Length("a", 0) -> 1;  utf8Length("é", 0) -> 2;  utf8Length("\xff", 0) -> 0
//   utf8Length("\xe7\xb5", 0) -> 0 (cut short)
std::size_t utf8Length(std::string_view text, std::size_t at);

// Whether the valid UTF-8 character of `length` bytes at text[at] is a control character
// (U+0000–U+001F, U+007F, U+0080–U+009F).
bool isControlCharacter(std::string_view text, std::size_t at, std::size_t length);

} // namespace tsc
