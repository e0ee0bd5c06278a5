#pragma once
// A whole calculation recorded for tests: the points handed on, the overflow notices,
// the failure (by class) and the members at the end.

#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "calc/Exceptions.h"

namespace tsc::testing {

struct CurveRun {
    std::vector<CurvePoint> points;
    std::vector<std::string> notices;
    std::string failure; // class name, "" when the run ended normally
    std::string message;
    CalculationState state;
    CurveRunStats stats;
};

using ComputingPhase = CurveRunStats (*)(CalculationState&, const PointConsumer&,
                                         const ExpOverflowNotifier&);

inline std::string failureClass(const Exception& e)
{
    if (dynamic_cast<const EZeroDivide*>(&e))
        return "EZeroDivide";
    if (dynamic_cast<const EInvalidOp*>(&e))
        return "EInvalidOp";
    if (dynamic_cast<const EOverflow*>(&e))
        return "EOverflow";
    if (dynamic_cast<const EConvertError*>(&e))
        return "EConvertError";
    return "Exception";
}

// Runs the computing phase on a state read from `texts` ("." separator).
inline CurveRun runCurve(const ParameterTexts& texts, ComputingPhase phase = computeCurve)
{
    CurveRun run;
    try {
        readParameters(run.state, texts, ".");
        run.stats = phase(
            run.state, [&](const CurvePoint& p) { run.points.push_back(p); },
            [&](const std::string& m) { run.notices.push_back(m); });
    } catch (const Exception& e) {
        run.failure = failureClass(e);
        run.message = e.message();
    }
    return run;
}

// The initial texts with some fields replaced.
inline ParameterTexts texts(std::initializer_list<std::pair<std::string ParameterTexts::*, const char*>> changes)
{
    ParameterTexts t = initialParameterTexts();
    for (const auto& [field, text] : changes)
        t.*field = text;
    return t;
}

} // namespace tsc::testing
