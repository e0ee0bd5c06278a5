/*
 * Reads a list of curve files into parallel vectors of names, line numbers, heating rates and
 * preheat temperatures. One ListReader serves one read: run() walks the lines, the first that is
 * neither blank nor a # comment goes to readHeader, which fixes the delimiter and the columns, and
 * the later ones go to readRow, which relies on both. Fields are views into the current line, and
 * what is kept of them is copied or converted at once. The first error throws ImportError, so no
 * partial list is returned.
 */
#include "SeriesList.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "CurveImport.h"
#include "LineReader.h"
#include "NumberField.h"

namespace tsc::fitio {

namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

enum class Column { File, Beta, Tstop };

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    // Without this test a blank text would pass npos to substr, which throws std::out_of_range.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Changes A to Z by hand, so the result does not depend on the locale; other bytes, such as UTF-8,
// stay as they are.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Keeps empty fields, so "a,,b" gives three and "a," gives two, the last one empty; the count
// check in readRow relies on this. Quotes have no special meaning here.
std::vector<std::string_view> fieldsOf(std::string_view line, char delimiter)
{
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(delimiter, from);
        fields.push_back(trimmed(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from)));
        if (at == std::string_view::npos)
            return fields;
        from = at + 1;
    }
}

std::optional<Column> columnNamed(std::string_view name)
{
    const std::string n = lowered(name);
    if (n == "file")
        return Column::File;
    if (n == "beta" || n == "beta (k/min)")
        return Column::Beta;
    if (n == "tstop" || n == "tstop (k)")
        return Column::Tstop;
    return std::nullopt;
}

const char* nameOf(Column c)
{
    return c == Column::File ? "file" : c == Column::Beta ? "beta" : "tstop";
}

// "runs/list.csv" and "b1.txt" -> "runs/b1.txt"; an absolute name stays as it is.
std::string besideList(const std::string& list, std::string_view file)
{
    // Reads front(), so the name must not be empty; readRow checks that first.
    if (file.front() == '/')
        return std::string(file);
    const std::size_t slash = list.rfind('/');
    if (slash == std::string::npos)
        return file == "-" ? "./-" : std::string(file);
    return list.substr(0, slash + 1) + std::string(file);
}

class ListReader {
public:
    explicit ListReader(const std::string& path) : path_(path) {}

    SeriesList run()
    {
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path_.c_str(), "rb"));
        if (!file)
            throw ImportError(path_, 0, std::string("cannot open: ") + std::strerror(errno));
        LineReader reader(file.get());
        for (;;) {
            std::string_view line;
            const LineReader::Result result = reader.next(line);
            // Taken before any check, since fail() reports line_.
            line_ = reader.lineNumber();
            if (result == LineReader::Result::End)
                break;
            if (result == LineReader::Result::ReadError)
                throw ImportError(path_, 0, std::string("cannot read: ") + std::strerror(errno));
            if (result == LineReader::Result::TooLong)
                fail("a line longer than " + std::to_string(LineReader::kMaxLineLength) + " bytes");
            if (line.find('\0') != std::string_view::npos)
                fail("a NUL byte: not a text file");
            // The mark goes before the trimming and the # test; left in, it would become part of
            // the first column's name, which would then match none.
            if (line_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
                line.remove_prefix(kByteOrderMark.size());
            const std::string_view text = trimmed(line);
            if (text.empty() || text.front() == '#')
                continue;
            // Empty columns_ means that no header has been read yet. readHeader adds at least one
            // column or throws, so it runs once.
            if (columns_.empty())
                readHeader(text);
            else
                readRow(text);
        }
        if (list_.files.empty())
            throw ImportError(path_, 0, columns_.empty() ? "names no column and no file" : "names no file");
        return list_;
    }

private:
    // Does not return, so code after a call may rely on the check that led to it, such as *column
    // in readHeader.
    [[noreturn]] void fail(const std::string& what) const { throw ImportError(path_, line_, what); }

    void readHeader(std::string_view text)
    {
        delimiter_ = text.find('\t') != std::string_view::npos ? '\t'
                     : text.find(';') != std::string_view::npos ? ';'
                                                                 : ',';
        bool hasFile = false;
        for (std::string_view name : fieldsOf(text, delimiter_)) {
            const std::optional<Column> column = columnNamed(name);
            if (!column)
                fail("the first line names the columns file, beta and tstop (such as file,beta), not '" +
                     std::string(name) + "'");
            for (Column seen : columns_)
                if (seen == *column)
                    fail("the column " + std::string(nameOf(*column)) + " is named twice");
            hasFile = hasFile || *column == Column::File;
            columns_.push_back(*column);
            // Kept for readRow's message, where a tab is shown as a comma: file,beta.
            header_ += (header_.empty() ? "" : std::string(1, delimiter_ == '\t' ? ',' : delimiter_)) + nameOf(*column);
        }
        if (!hasFile)
            fail("the first line names no file column: name the columns, such as file,beta");
    }

    double numberOf(std::string_view text, Column column) const
    {
        // In a comma list the commas have already split the fields, so only '.' is left as a mark.
        // Elsewhere the text decides: "2,5" is read with ',', but "2.5" and "300" with '.'.
        const char mark = delimiter_ == ',' ? '.' : (decimalMarkOf(text) == ',' ? ',' : '.');
        double value = 0;
        if (parseNumberField(text, mark, value) != NumberStatus::Ok || !(value > 0) || !std::isfinite(value))
            fail(std::string(nameOf(column)) + (column == Column::Beta ? " takes a number above 0, not '"
                                                                       : " takes a temperature above 0 K, not '") +
                 std::string(text) + "'");
        return value;
    }

    void readRow(std::string_view text)
    {
        const std::vector<std::string_view> fields = fieldsOf(text, delimiter_);
        // Equal counts make columns_[c] valid below and, as no column is named twice, give each
        // vector in use one entry per file.
        if (fields.size() != columns_.size())
            fail("expected " + std::to_string(columns_.size()) + (columns_.size() == 1 ? " field (" : " fields (") +
                 header_ + "), found " + std::to_string(fields.size()));
        for (std::size_t c = 0; c < fields.size(); ++c) {
            switch (columns_[c]) {
            case Column::File: {
                if (fields[c].empty())
                    fail("no file name");
                const std::string name = besideList(path_, fields[c]);
                // Tested here, while the list's line number is at hand for the message.
                if (access(name.c_str(), R_OK) != 0)
                    fail(name + ": " + std::strerror(errno));
                list_.files.push_back(name);
                list_.lines.push_back(line_);
                break;
            }
            case Column::Beta: list_.betas.push_back(numberOf(fields[c], Column::Beta)); break;
            case Column::Tstop: list_.tstops.push_back(numberOf(fields[c], Column::Tstop)); break;
            }
        }
    }

    // A reference, so the path must outlive the reader; readSeriesList uses the reader within one
    // expression.
    const std::string& path_;
    std::size_t line_ = 0;
    char delimiter_ = ',';
    std::vector<Column> columns_;
    std::string header_;
    SeriesList list_;
};

} // namespace

SeriesList readSeriesList(const std::string& path)
{
    return ListReader(path).run();
}

} // namespace tsc::fitio
