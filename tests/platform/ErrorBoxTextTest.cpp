/*
 * Checks how messages are made fit for an error box: control characters and malformed UTF-8 are
 * shown as \x escapes, and a full stop is added depending on how the message ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ErrorBoxText.h"

namespace tsc {
namespace {

TEST(ErrorBoxText, FullStopAfterCharactersAboveTheFullStop)
{
    // '/' (0x2F) is just above '.' (0x2E) and gets a stop; ',', '-', '!' and ')' lie below and get
    // none. The message's own last byte decides, not the escaped text: "a\n" ends in "0a" on
    // display and still gets no stop.
    const std::pair<const char*, const char*> rows[] = {
        {"abc", "abc."},
        {"x9", "x9."},
        {"a/", "a/."},
        {"a:", "a:."},
        {"why?", "why?."},
        {"0 による浮動小数点数除算", "0 による浮動小数点数除算."},
        {"終わり。", "終わり。."},
        {"done.", "done."},
        {"(x)", "(x)"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a!", "a!"},
        {"a ", "a "},
        {"a\n", "a\\x0a"},
        {"a\x1b", "a\\x1b"},
        {"a\xff", "a\\xff."},
        {"", ""},
    };
    for (const auto& [message, shown] : rows)
        EXPECT_EQ(errorBoxText(message), shown) << message;
}

TEST(ErrorText, ControlCharactersAndBadBytesAreShownEscaped)
{
    // Some literals are split because a hex escape would swallow a following digit or letter a to
    // f. A backslash already in the text is not escaped, as the last row shows.
    const std::pair<std::string, std::string> rows[] = {
        {"\x1b[31mRED", "\\x1b[31mRED"},
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7f", "\\x7f"},
        {"\xc2\x9b" "2J", "\\xc2\\x9b" "2J"},   // U+009B, CSI
        {"\xc2\xa0", "\xc2\xa0"},               // U+00A0 is no control
        {"a\xff" "b", "a\\xffb"},
        {"\xc0\xaf", "\\xc0\\xaf"},             // overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},   // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // beyond U+10FFFF
        {"\xe7\xb5", "\\xe7\\xb5"},             // cut short
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"}, // U+1F600 stays
        {"結果 C:\\x41", "結果 C:\\x41"},
    };
    for (const auto& [text, shown] : rows)
        EXPECT_EQ(escapedText(text), shown) << shown;
    EXPECT_EQ(errorBoxText("'\x1b[31mRED' は浮動小数点数ではありません"),
              "'\\x1b[31mRED' は浮動小数点数ではありません.");
}

} // namespace
} // namespace tsc
