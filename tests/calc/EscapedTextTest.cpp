// The UTF-8 character length that escapedText and the fit's JSON judge bytes by.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "calc/EscapedText.h"

namespace tsc {
namespace {

TEST(Utf8Length, ValidCharactersAndEveryKindOfBadBytes)
{
    const struct {
        std::string text;
        std::size_t at;
        std::size_t length;
    } rows[] = {
        {"a", 0, 1},
        {std::string(1, '\0'), 0, 1},
        {"é", 0, 2},
        {"€", 0, 3},
        {"\xf0\x9f\x98\x80", 0, 4},
        {"x€", 1, 3},
        {"\xff", 0, 0},
        {"\x80", 0, 0},             // a continuation byte alone
        {"\xc0\xaf", 0, 0},         // overlong "/"
        {"\xe0\x80\xaf", 0, 0},     // overlong, three bytes
        {"\xed\xa0\x80", 0, 0},     // a surrogate
        {"\xf4\x90\x80\x80", 0, 0}, // beyond U+10FFFF
        {"\xe2\x82", 0, 0},         // cut short
        {"\xe2\x82" "a", 0, 0},     // broken by an ASCII byte
    };
    for (const auto& r : rows)
        EXPECT_EQ(utf8Length(r.text, r.at), r.length) << escapedText(r.text);
}

TEST(Utf8Length, ControlCharactersAreC0DelAndC1)
{
    EXPECT_TRUE(isControlCharacter("\x1b", 0, 1));
    EXPECT_TRUE(isControlCharacter("\x7f", 0, 1));
    EXPECT_TRUE(isControlCharacter("\xc2\x80", 0, 2));
    EXPECT_TRUE(isControlCharacter("\xc2\x9f", 0, 2));
    EXPECT_FALSE(isControlCharacter("\xc2\xa0", 0, 2));
    EXPECT_FALSE(isControlCharacter(" ", 0, 1));
    EXPECT_FALSE(isControlCharacter("€", 0, 3));
}

} // namespace
} // namespace tsc
