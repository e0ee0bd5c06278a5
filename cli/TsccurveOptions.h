#pragma once
// The command line of tsccurve.
//   {"--ts", "150", "--beta=0.5"} -> texts.Edit9 "150", texts.Edit6 "0.5", the rest initial
//   {"-o", "run1"}                -> outputFile "run1" (also --output run1, --output=run1)
//   {"--help"}                    -> action Help
//   {"--frobnicate"}              -> throws UsageError

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CurveOptions.h"
#include "calc/Calculation.h"

namespace tsc {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TsccurveOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    ParameterTexts texts = initialParameterTexts();
    std::optional<std::string> outputFile; // none: the listing goes to stdout
    CurveOptions curve;
};

TsccurveOptions parseTsccurveOptions(const std::vector<std::string>& args);

extern const char* const kTsccurveUsage;

} // namespace tsc
