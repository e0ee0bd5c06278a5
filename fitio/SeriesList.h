#pragma once
// A list file of a series: the curves of one sample and, per curve, its heating rate and
// the preheat temperature it was measured after. The first line names the columns,
// then one curve a line:
//   file,beta,tstop          file;beta (K/min)        file	tstop (K)
//   b1.txt,1,300             run1.csv;2,5             ../runs/a.csv	420
// Columns: file (required), beta in K/min, tstop in K, in any order, names in any case,
// with or without their unit. The delimiter is the header's: a tab, else a semicolon, else
// a comma; numbers take "." and, apart from a comma list, "," as their decimal mark.
// Blank lines and lines starting with # are skipped; a UTF-8 byte order mark is read past.
// A relative file name is taken from the list's folder: "runs/list.csv" naming "b1.txt"
// gives "runs/b1.txt"; "-" is a file of that name, never standard input.
//
//   readSeriesList("runs/list.csv") -> files {"runs/b1.txt", "runs/b2.txt"},
//                                       betas {1, 2}, tstops {} (no tstop column)
// Errors throw ImportError naming the list and line:
//   "runs/list.csv:3: expected 2 fields (file,beta), found 3"
//   "runs/list.csv:4: beta takes a number above 0, not 'fast'"
//   "runs/list.csv:5: runs/b9.txt: No such file or directory"

#include <cstddef>
#include <string>
#include <vector>

namespace tsc::fitio {

struct SeriesList {
    std::vector<std::string> files; // the names to open, in the list's order
    std::vector<std::size_t> lines; // each file's line in the list
    std::vector<double> betas;      // K/min, one per file; empty without a beta column
    std::vector<double> tstops;     // K, one per file; empty without a tstop column
};

SeriesList readSeriesList(const std::string& path);

} // namespace tsc::fitio
