#pragma once
// The command line of tsccurve.
//   {"--ts", "150", "--beta=0.5"} -> texts.Edit9 "150", texts.Edit6 "0.5", the rest initial
//   {"--help"}                    -> action Help
//   {"--frobnicate"}              -> throws UsageError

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
    CurveOptions curve;
};

TsccurveOptions parseTsccurveOptions(const std::vector<std::string>& args);

extern const char* const kTsccurveUsage;

} // namespace tsc
