#pragma once
// The command line of tsccurve, read by one CommandLine (CommandLine.h).
//   {"--ts", "150", "--beta=0.5"} -> texts.Edit9 "150", texts.Edit6 "0.5", the rest initial
//   {"-o", "run1"}                -> outputFile "run1" (also --output run1, --output=run1)
//   {"--plot", "c.png"}           -> plot {"c.png", 593, 465}
//   {"--et", "--plot"}            -> texts.Edit4 "--plot", no plot: a value is a value
//   {"--help"}                    -> action Help
//   {"--frobnicate"}              -> throws UsageError, with kTsccurveUsage

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CurveOptions.h"
#include "PlotOptions.h"
#include "calc/Calculation.h"

namespace tsc {

struct TsccurveOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    ParameterTexts texts = initialParameterTexts();
    std::optional<std::string> outputFile; // none: the listing goes to stdout
    CurveOptions curve;
    std::optional<PlotRequest> plot;       // none: no picture
};

TsccurveOptions parseTsccurveOptions(const std::vector<std::string>& args);

// The whole usage text, printed by --help and after a mistake.
extern const char* const kTsccurveUsage;

} // namespace tsc
