#include "CurveOptions.h"

#include "TsccurveOptions.h"
#include "calc/ExactCurve.h"

namespace tsc {

bool parseCurveOption(CurveOptions& options, const std::vector<std::string>& args,
                      std::size_t& i)
{
    const std::string& arg = args[i];
    if (arg == "--roundtrip") {
        options.roundtrip = true;
        return true;
    }
    std::string value;
    if (arg == "--integral") {
        if (i + 1 >= args.size())
            throw UsageError("option '--integral' needs a value");
        value = args[++i];
    } else if (arg.rfind("--integral=", 0) == 0) {
        value = arg.substr(arg.find('=') + 1);
    } else {
        return false;
    }
    if (value == "sum")
        options.integral = CurveOptions::Integral::Sum;
    else if (value == "exact")
        options.integral = CurveOptions::Integral::Exact;
    else
        throw UsageError("--integral takes sum or exact, not '" + value + "'");
    return true;
}

CurveComputation curveComputation(const CurveOptions& options)
{
    return options.integral == CurveOptions::Integral::Exact ? computeExactCurve : computeCurve;
}

} // namespace tsc
