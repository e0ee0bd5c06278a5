#pragma once
// The failures of the system. Every one carries the message the error box shows;
// the messages are the platform's own Japanese texts, in UTF-8.

#include <stdexcept>
#include <string>

namespace tsc {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// A parameter text that is not a number text:
// EConvertError::notAFloat("1,5") -> "'1,5' は浮動小数点数ではありません"
class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError notAFloat(const std::string& text);
};

class EOverflow : public Exception {
public:
    EOverflow();
};

class EZeroDivide : public Exception {
public:
    EZeroDivide();
};

class EInvalidOp : public Exception {
public:
    EInvalidOp();
};

// The result file cannot be created: EFCreateError("/no/such/dir/a.txt")
// -> "ファイル /no/such/dir/a.txt を作成できません"
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& fileName);
};

class EWriteError : public Exception {
public:
    EWriteError();
};

// Silent: the error box shows nothing for it.
class EAbort : public Exception {
public:
    explicit EAbort(const std::string& message = "操作は中止されました") : Exception(message) {}
};

} // namespace tsc
