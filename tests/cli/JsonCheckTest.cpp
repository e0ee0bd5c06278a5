// The tests' JSON reader: it must refuse what a JSON parser refuses, or the checks of the
// fit's JSON could pass on broken texts.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/JsonCheck.h"

namespace tsc::testing {
namespace {

TEST(JsonCheck, AcceptsJsonAndNamesTheFirstFault)
{
    const std::pair<std::string, std::string> rows[] = {
        {"{\"a\":[1,-2.5e-3,null,true,false,\"\\u00e9\\n\"],\"b\":{}}\n", ""},
        {"[\n{\"file\":\"µ€\"},\n{}\n]\n", ""},
        {"{\"a\":1,}", "byte 7: expected a string"},
        {"\"\xff\"", "byte 1: not UTF-8"},
        {"\"\xc2\"", "byte 1: not UTF-8"},
        {"\"a\x1b\"", "byte 2: a control character in a string"},
        {"\"\\x41\"", "byte 2: a bad escape"},
        {"\"\\u00g1\"", "byte 2: a bad \\u escape"},
        {"{\"a\":01}", "byte 6: expected ',' or the end"},
        {"{\"a\":1", "byte 6: expected ',' or the end"},
        {"[1] [2]", "byte 4: text after the value"},
        {"nul", "byte 0: expected a value"},
        {"\"abc", "byte 4: a string without its end"},
        {"", "byte 0: expected a value"},
    };
    for (const auto& [text, problem] : rows)
        EXPECT_EQ(jsonProblem(text), problem) << text;
}

} // namespace
} // namespace tsc::testing
