#pragma once
// tsccurve's choice of integral and number text.
//   {"--integral", "exact"} -> integral Exact
//   {"--integral=sum"}      -> integral Sum (the default: the window's 0.1 K sum)
//   {"--roundtrip"}         -> roundtrip true (shortest round-trip number texts)
//   {"--integral", "trapezoid"} -> throws UsageError

#include <cstddef>
#include <string>
#include <vector>

#include "calc/Calculation.h"

namespace tsc {

struct CurveOptions {
    enum class Integral { Sum, Exact };
    Integral integral = Integral::Sum;
    bool roundtrip = false;
};

// Takes args[i] (and its value, advancing i) when it is one of the options above;
// returns false, leaving i, for any other argument.
bool parseCurveOption(CurveOptions& options, const std::vector<std::string>& args,
                      std::size_t& i);

// computeCurve or computeExactCurve.
using CurveComputation = CurveRunStats (*)(CalculationState&, const PointConsumer&,
                                           const ExpOverflowNotifier&);
CurveComputation curveComputation(const CurveOptions& options);

} // namespace tsc
