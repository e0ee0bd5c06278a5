#pragma once
// tsccurve's choice of integral and number text.
//   {"--integral", "exact"} -> integral Exact
//   {"--integral=sum"}      -> integral Sum (the default: the window's 0.1 K sum)
//   {"--roundtrip"}         -> roundtrip true (shortest round-trip number texts)
//   {"--integral", "trapezoid"} -> throws UsageError

#include "CommandLine.h"
#include "calc/Calculation.h"

namespace tsc {

struct CurveOptions {
    enum class Integral { Sum, Exact };
    Integral integral = Integral::Sum;
    bool roundtrip = false;

    // Adds --integral and --roundtrip to `line`, filling this.
    void addTo(CommandLine& line);
};

// computeCurve or computeExactCurve.
using CurveComputation = CurveRunStats (*)(CalculationState&, const PointConsumer&,
                                           const ExpOverflowNotifier&);
CurveComputation curveComputation(const CurveOptions& options);

} // namespace tsc
