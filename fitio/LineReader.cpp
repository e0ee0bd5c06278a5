/*
 * Cuts a stream into lines in place: the unread bytes lie in buffer_ from begin_ up to end_,
 * next() searches them for an LF and calls fill() for more when there is none. After TooLong
 * begin_ stays put, so reading does not get past that line.
 */
#include "LineReader.h"

#include <cstring>

namespace tsc::fitio {

namespace {

// Large enough that refilling costs little next to parsing the numbers, and twice the
// longest accepted line, so that such a line always fits once the buffer is compacted.
constexpr std::size_t kBufferSize = 2 * LineReader::kMaxLineLength + 2;

} // namespace

LineReader::LineReader(std::FILE* in) : in_(in), buffer_(kBufferSize) {}

bool LineReader::fill()
{
    if (eof_ || error_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    end_ += got;
    bytesRead_ += got;
    // A short read that brought bytes still succeeds; end or error is noted only when fread gives
    // nothing, so complete lines before it are delivered first.
    if (got == 0) {
        if (std::ferror(in_))
            error_ = true;
        else
            eof_ = true;
        return false;
    }
    return true;
}

LineReader::Result LineReader::next(std::string_view& line)
{
    std::size_t scanned = begin_;
    for (;;) {
        const char* start = buffer_.data() + scanned;
        const void* lf = std::memchr(start, '\n', end_ - scanned);
        if (lf) {
            const std::size_t at = static_cast<const char*>(lf) - buffer_.data();
            std::size_t length = at - begin_;
            if (length > kMaxLineLength) {
                ++lineNumber_;
                return Result::TooLong;
            }
            if (length > 0 && buffer_[begin_ + length - 1] == '\r')
                --length;
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = at + 1;
            ++lineNumber_;
            return Result::Line;
        }
        // Keeps room for fill(): with a full buffer fread would be asked for 0 bytes, and its 0
        // would pass for the end of the stream.
        if (end_ - begin_ > kMaxLineLength) {
            ++lineNumber_;
            return Result::TooLong;
        }
        const std::size_t pending = end_ - begin_;
        if (!fill()) {
            if (error_)
                return Result::ReadError;
            if (end_ == begin_)
                return Result::End;
            // The last line has no line end.
            std::size_t length = end_ - begin_;
            if (buffer_[begin_ + length - 1] == '\r')
                --length;
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = end_;
            ++lineNumber_;
            return Result::Line;
        }
        // fill() may have moved the bytes to the front, so the position is rebuilt from the count:
        // begin_ 10 and end_ 15 give pending 5, and the search resumes at 5 with begin_ 0.
        scanned = begin_ + pending;
    }
}

} // namespace tsc::fitio
