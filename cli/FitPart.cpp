// tsccurve-fit.so: tsccurve fit, on the fit core (Ceres and its solvers) and the result
// file (Qt Core), so that a run of the curve starts without them.
#include <cstdio>
#include <string>
#include <vector>

#include "FitCommand.h"
#include "FitRun.h"
#include "PartReport.h"
#include "Parts.h"
#include "calc/UserLocale.h"
#include "fitio/CurveImport.h"
#include "fitio/SeriesList.h"
#include "platform/ErrorBoxText.h"

namespace {

int fitMain(const std::vector<std::string>& args)
{
    constexpr int kExitUsage = 2;
    tsc::FitCommand command;
    try {
        command = tsc::parseFitCommand(args);
        if (command.action == tsc::FitCommand::Action::Run && command.seriesFile) {
            // A list that cannot be read is a bad file, as a curve's is; what it gives that
            // the command line contradicts is a bad command line.
            tsc::fitio::SeriesList list;
            try {
                list = tsc::fitio::readSeriesList(*command.seriesFile);
            } catch (const tsc::fitio::ImportError& e) {
                std::fprintf(stderr, "tsccurve: %s\n", tsc::escapedText(e.what()).c_str());
                return 1;
            }
            tsc::takeSeriesList(command, list);
        }
    } catch (const tsc::UsageError& e) {
        std::fprintf(stderr, "tsccurve fit: %s\n%s", tsc::escapedText(e.what()).c_str(),
                     e.usage().c_str());
        return kExitUsage;
    }
    if (command.action == tsc::FitCommand::Action::Help) {
        std::fputs(tsc::kFitUsage, stdout);
        return 0;
    }
    return tsc::runFitCommand(command, tsc::userLocaleSeparators().decimal);
}

// What the run did not catch itself, such as running out of memory, is told as tsccurve
// tells its own failures: nothing may leave the part as an exception (Parts.h).
void complain(void*, const char* text, std::size_t size)
{
    std::fflush(stdout);
    try {
        std::fprintf(stderr, "tsccurve: %s\n", tsc::escapedText(std::string(text, size)).c_str());
    } catch (...) {
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int tsccurveFitMain(int argc,
                                                                      const char* const* argv)
{
    int status = 0;
    if (tsc::reportingFailures(complain, nullptr, [&] {
            status = fitMain(std::vector<std::string>(argv, argv + argc));
        }) != 0)
        return 1;
    return status;
}

static_assert(std::is_same_v<decltype(&tsccurveFitMain), TsccurveFitMain>);
