/*
 * Checks whether a text is exactly one JSON value and describes the first problem found, or
 * returns an empty string if there is none. It is a recursive descent over the bytes: value()
 * picks a reader by the first character, and members() calls value() again for nested arrays and
 * objects. The readers share one position that only moves forward, and a false result is passed up
 * at once.
 */
#include "JsonCheck.h"

#include "calc/EscapedText.h"

namespace tsc::testing {

namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Space is allowed on both sides of the value, but then the text must end: for "1 2" the
    // result is "byte 2: text after the value".
    std::string problem()
    {
        space();
        if (!value())
            return problem_;
        space();
        if (at_ != text_.size())
            fault("text after the value");
        return problem_;
    }

private:
    // Keeps the first problem only, with the position at that moment. It returns false so that a
    // reader can report and give up in one statement.
    bool fault(const char* what)
    {
        if (problem_.empty())
            problem_ = "byte " + std::to_string(at_) + ": " + what;
        return false;
    }
    bool more() const { return at_ < text_.size(); }
    // Gives '\0' at the end, which matches none of the expected characters, so callers can compare
    // without testing for the end first.
    char peek() const { return more() ? text_[at_] : '\0'; }
    void space()
    {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++at_;
    }
    bool literal(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return fault("expected a value");
        at_ += word.size();
        return true;
    }
    bool digits()
    {
        const std::size_t start = at_;
        while (more() && peek() >= '0' && peek() <= '9')
            ++at_;
        return at_ > start || fault("expected a digit");
    }
    bool number()
    {
        if (peek() == '-')
            ++at_;
        // A leading zero stands alone: in "01" the number ends after the 0, and the 1 is then
        // reported as text after the value.
        if (peek() == '0')
            ++at_;
        else if (!digits())
            return false;
        if (peek() == '.') {
            ++at_;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            if (!digits())
                return false;
        }
        return true;
    }
    bool string()
    {
        if (peek() != '"')
            return fault("expected a string");
        ++at_;
        while (more()) {
            // Unsigned, so that bytes from 0x80 up are not negative and taken for control
            // characters below.
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20)
                return fault("a control character in a string");
            if (c == '\\') {
                ++at_;
                const char e = peek();
                if (e == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        // at_ is on the 'u', so the digits are at offsets 1 to 4. Past the end
                        // '\0' is used, which is no hex digit, so a cut-off escape is refused.
                        const char h = at_ + i < text_.size() ? text_[at_ + i] : '\0';
                        if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                            return fault("a bad \\u escape");
                    }
                    // Passes the 'u' and its four digits.
                    at_ += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || !more())
                    return fault("a bad escape");
                ++at_;
                continue;
            }
            // A character of several bytes is passed as a whole; length 0 means that no valid one
            // starts here.
            const std::size_t length = utf8Length(text_, at_);
            if (length == 0)
                return fault("not UTF-8");
            at_ += length;
        }
        return fault("a string without its end");
    }
    // Reads an array or, with named set, an object, starting on the opening bracket and ending
    // after close.
    bool members(char close, bool named)
    {
        ++at_;
        space();
        if (peek() == close) {
            ++at_;
            return true;
        }
        for (;;) {
            space();
            if (named) {
                if (!string())
                    return false;
                space();
                if (peek() != ':')
                    return fault("expected ':'");
                ++at_;
                space();
            }
            if (!value())
                return false;
            space();
            if (peek() == close) {
                ++at_;
                return true;
            }
            if (peek() != ',')
                return fault("expected ',' or the end");
            // After a comma another member must follow, so "[1,]" is refused with "byte 3:
            // expected a value".
            ++at_;
        }
    }
    // Expects at_ on the first character of the value, with space already skipped, and leaves it
    // just after the value. Empty text ends in the default branch as "byte 0: expected a value".
    bool value()
    {
        switch (peek()) {
        case '{': return members('}', true);
        case '[': return members(']', false);
        case '"': return string();
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return number();
            return fault("expected a value");
        }
    }

    // A view, not a copy: the text has to outlive the Reader.
    std::string_view text_;
    std::size_t at_ = 0;
    std::string problem_;
};

} // namespace

std::string jsonProblem(std::string_view text)
{
    return Reader(text).problem();
}

} // namespace tsc::testing
