// tsccurve-fit.so: tsccurve fit, on the fit core (Ceres and its solvers) and the result
// file (Qt Core), so that a run of the curve starts without them.
#include <cstdio>

#include "FitCommand.h"
#include "FitRun.h"
#include "Parts.h"
#include "calc/UserLocale.h"
#include "platform/ErrorBoxText.h"

extern "C" __attribute__((visibility("default"))) int
tsccurveFitMain(const std::vector<std::string>& args)
{
    constexpr int kExitUsage = 2;
    tsc::FitCommand command;
    try {
        command = tsc::parseFitCommand(args);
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

static_assert(std::is_same_v<decltype(&tsccurveFitMain), tsc::FitMainFunction>);
