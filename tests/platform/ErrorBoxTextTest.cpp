#include <gtest/gtest.h>

#include "platform/ErrorBoxText.h"

namespace tsc {
namespace {

TEST(ErrorBoxText, FullStopAfterCharactersAboveTheFullStop)
{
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
        {"a\n", "a\n"},
        {"", ""},
    };
    for (const auto& [message, shown] : rows)
        EXPECT_EQ(errorBoxText(message), shown) << message;
}

} // namespace
} // namespace tsc
