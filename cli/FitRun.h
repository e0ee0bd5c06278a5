#pragma once
// tsccurve fit: reads every file, fits them all on every core, and writes one report per
// file (the table to stdout, JSON and components where asked). A file that cannot be read
// or fitted is told on stderr ("tsccurve: run2.csv:14: column 2: expected a number, found
// 'x'") and the others go on; the exit status is then 1.

#include <string>

#include "FitCommand.h"

namespace tsc {

// `separator`: the locale's decimal separator, for the table.
int runFitCommand(const FitCommand& command, const std::string& separator);

} // namespace tsc
