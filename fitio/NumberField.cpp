#include "NumberField.h"

#include <charconv>
#include <string>

namespace tsc::fitio {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Longer texts are not numbers a table holds; they are read through a heap copy all the
// same, so that the limit changes no result.
constexpr std::size_t kShortText = 64;

} // namespace

char decimalMarkOf(std::string_view text)
{
    const bool point = text.find('.') != std::string_view::npos;
    const bool comma = text.find(',') != std::string_view::npos;
    if (point == comma)
        return 0;
    return point ? '.' : ',';
}

NumberStatus parseNumberField(std::string_view text, char mark, double& value)
{
    const char other = mark == '.' ? ',' : '.';
    if (text.find(other) != std::string_view::npos)
        return NumberStatus::OtherMark;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    else if (i < text.size() && text[i] == '-')
        ++i;
    // std::from_chars takes "inf", "nan" and, after a '+', nothing: only a digit or the
    // mark followed by a digit begins a number here.
    if (i >= text.size())
        return NumberStatus::NotANumber;
    const bool digitFirst = isDigit(text[i]);
    const bool markFirst = text[i] == mark && i + 1 < text.size() && isDigit(text[i + 1]);
    if (!digitFirst && !markFirst)
        return NumberStatus::NotANumber;
    const std::string_view body = text[0] == '+' ? text.substr(1) : text;

    char shortCopy[kShortText];
    std::string longCopy;
    const char* first = body.data();
    if (mark != '.') {
        char* copy = shortCopy;
        if (body.size() > kShortText) {
            longCopy.assign(body);
            copy = longCopy.data();
        }
        for (std::size_t k = 0; k < body.size(); ++k)
            copy[k] = body[k] == mark ? '.' : body[k];
        first = copy;
    }
    const char* last = first + body.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        return NumberStatus::OutOfRange;
    if (error != std::errc() || end != last)
        return NumberStatus::NotANumber;
    return NumberStatus::Ok;
}

} // namespace tsc::fitio
