/*
 * Registers the curve's options on a command line and turns the chosen integral into the function
 * that computes it.
 */
#include "CurveOptions.h"

#include "calc/ExactCurve.h"

namespace tsc {

void CurveOptions::addTo(CommandLine& line)
{
    // Both actions keep `this`, so the object must stay in place until parsing is over.
    line.value({"--integral"}, [this](const std::string& value) {
        if (value == "sum")
            integral = Integral::Sum;
        else if (value == "exact")
            integral = Integral::Exact;
        else
            throw UsageError("--integral takes sum or exact, not '" + value + "'");
    });
    line.flag({"--roundtrip"}, [this] { roundtrip = true; });
}

CurveComputation curveComputation(const CurveOptions& options)
{
    return options.integral == CurveOptions::Integral::Exact ? computeExactCurve : computeCurve;
}

} // namespace tsc
