#pragma once
// Whether a text is one JSON value (RFC 8259) in valid UTF-8, for the tests of the fit's
// JSON: a strict reader that keeps nothing of what it reads.
//   jsonProblem("{\"a\":[1,2.5e-3,null]}\n") -> ""
//   jsonProblem("{\"a\":1,}")               -> "byte 7: expected a string"
//   jsonProblem("\"\xff\"")                 -> "byte 1: not UTF-8"

#include <string>
#include <string_view>

namespace tsc::testing {

// "" for a valid text, otherwise where and what the first fault is.
std::string jsonProblem(std::string_view text);

} // namespace tsc::testing
