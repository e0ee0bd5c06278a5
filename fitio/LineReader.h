#pragma once
// The lines of an open stream, one at a time, through a buffer of fixed size: a file of
// millions of lines is never held whole.
//   "a\r\nb\n\nc" -> "a" (line 1), "b" (2), "" (3), "c" (4), then none
// A line ends at LF; a CR before the LF is dropped. A line longer than kMaxLineLength
// bytes is refused (a text table has no such lines; a binary file may).

#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

namespace tsc::fitio {

class LineReader {
public:
    static constexpr std::size_t kMaxLineLength = 1 << 20;

    explicit LineReader(std::FILE* in);

    enum class Result { Line, End, TooLong, ReadError };
    // On Line, `line` views the reader's buffer until the next call.
    Result next(std::string_view& line);
    std::size_t lineNumber() const { return lineNumber_; }
    // Bytes read so far (0 after next() returned End: the stream was empty).
    std::size_t bytesRead() const { return bytesRead_; }

private:
    bool fill();

    std::FILE* in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t lineNumber_ = 0;
    std::size_t bytesRead_ = 0;
    bool eof_ = false;
    bool error_ = false;
};

} // namespace tsc::fitio
