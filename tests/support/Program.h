#pragma once
// Runs a program with its own environment and collects what it writes.

#include <string>
#include <vector>

namespace tsc::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `environment` replaces the whole environment ("NAME=value" entries).
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// True when the C library knows the locale (so a test can skip without it).
bool localeAvailable(const char* name);

} // namespace tsc::testing
