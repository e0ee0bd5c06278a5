#pragma once
// tscfit's command line, after Qt has taken out its own options (-platform, -style …):
//   {}                 -> the empty window
//   {"run1.csv"}       -> run1.csv opened in the import panel once the window is shown
//   {"b1.csv", "b2.csv", "b4.csv"} -> the three opened as a series (FitWindow::openFiles)
//   {"--help"}         -> the usage on stdout, status 0
//   {"-x"}, {"a", "-x"} -> the usage on stderr, status 2
// "-" alone is a file name (standard input is not read by a window, so fitio's reading
// of "-" is the one that applies).

#include <cstdio>
#include <optional>

#include <QStringList>

namespace tsc::fitapp {

class FitWindow;

inline constexpr char kUsage[] = "usage: tscfit [FILE...]\n";

// Returns the exit status where the program ends now, std::nullopt where it runs on.
// The usage goes to `out` (asked for) or `err` (a bad command line).
std::optional<int> applyCommandLine(FitWindow& window, const QStringList& arguments,
                                    std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace tsc::fitapp
