#pragma once
// A measured curve read from a text table: a file, or standard input for "-".
//   "T (K)   I (A)\n300   1.5e-12\n301   1.7e-12\n" -> temperature {300, 301},
//       signal {1.5e-12, 1.7e-12}, layout.headerLine 1, delimiter Spaces
//   a listing that tsccurve printed under de_DE ("200       1,09217606917006E-18\r\n")
//       -> read as it is: delimiter Spaces, decimal mark Comma
//   "# comment\n300,1\n299,2\n" -> temperature {300, 299}: a thermometer's reading is a
//       reading; falls {count 1, largest 1 K, line 3}. Times must rise strictly: with
//       --time, "0,1\n0,2\n" throws ImportError "f.csv:2: time 0 is not above 0 on line 1;
//       times must rise strictly"
// Blank lines and lines starting with # or % are skipped anywhere; lines before the first
// line that starts with a number are header lines, the last of them naming the columns.
// Every other line must hold a number in each chosen column: a bad line is an error that
// names file:line, never a line dropped. Temperatures come out in K, in file order.

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ImportChoices.h"

namespace tsc::fitio {

// "file:line: what" (or "file: what" where no line is at fault).
class ImportError : public std::runtime_error {
public:
    ImportError(std::string file, std::size_t line, const std::string& what);
    const std::string& file() const { return file_; }
    std::size_t line() const { return line_; }

private:
    std::string file_;
    std::size_t line_;
};

// The readings whose temperature is not above the one before (a thermometer's jitter).
struct ReadingFalls {
    std::size_t count = 0;
    double largest = 0;        // K, the largest fall (0 for a repeat)
    std::size_t line = 0;      // the file line of the first, 0 for none
    std::string what;          // the first, for an error where temperatures must rise:
                               // "temperature 382.85 is not above 383.65 on line 107"
};

struct MeasuredCurve {
    std::string name;                 // the file name as given, "-" for standard input
    ImportLayout layout;
    std::vector<double> temperature;  // K
    std::vector<double> signal;       // in the file's own unit
    ReadingFalls falls;
};

// Reads `path` ("-": standard input). Throws ImportError.
MeasuredCurve importCurve(const std::string& path, const ImportChoices& choices = {});

// Reads an open stream; `name` is used in messages only.
MeasuredCurve importCurve(std::FILE* in, const std::string& name,
                          const ImportChoices& choices = {});

// The first `count` lines of a file as they are (line ends removed), for a preview.
std::vector<std::string> previewLines(const std::string& path, std::size_t count);

} // namespace tsc::fitio
