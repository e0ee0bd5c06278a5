#pragma once
// The calculate button's work without the window: read the seven parameter texts into
// the calculation state, then compute the curve point by point.
//
//   CalculationState s;
//   readParameters(s, initialParameterTexts(), ".");   // Te 400, Et 0.8·1.602e-19 J, …
//   computeCurve(s, [](const CurvePoint& p) { … }, {}); // 101 points, 200 K … 400 K

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "CalculationState.h"
#include "CurvePoint.h"
#include "Exponential.h"

namespace tsc {

// The texts of the seven parameter fields, by field.
struct ParameterTexts {
    std::string Edit1; // Te, K
    std::string Edit4; // Et, eV
    std::string Edit5; // Nu, Hz
    std::string Edit6; // Beta, K/min
    std::string Edit7; // S, cm²
    std::string Edit8; // Nt, 1/cm²
    std::string Edit9; // Ts, K
};

// "400", "0.8", "1e8", "2", "1", "10e12", "200": the fields' texts at start.
ParameterTexts initialParameterTexts();

// Reads the fields in the order Edit1, Edit4, Edit5, Edit6, Edit8, Edit7, Edit9, each
// converted and stored before the next is read, and sets the constants:
//   Et × 1.602e-19 J/eV, Nt × 1e4, S × 1e-4, TempStep = Beta,
//   BetaSec = (1/60 in extended) × Beta, Boltzmann 1.38e-23, ElemCharge -1.602e-19,
//   IntStep 0.1.
// Throws EConvertError for a text that is not a number, EOverflow for a value beyond
// double; the members before the failing field then hold this run's values.
void readParameters(CalculationState& state, const ParameterTexts& texts,
                    std::string_view separator);

using PointConsumer = std::function<void(const CurvePoint&)>;

// Runs beyond these are refused before their first point: at most 1,000,001 output
// points (StepLimit below 1,000,001), at most 100,000,000 integration terms, at most
// 120,000,000 units of work, a term being one and a point 100, and no integration
// temperature whose 0.1 K step would round away (|T| beyond 2^50 K).
// The limits keep every accepted run within a few seconds in the window: 1,000,001
// points with their 10^7 terms, or 10^8 terms with 10^4 points, but not both at once
// (bench/window measures them).
constexpr double kMaxOutputPoints = 1000001;
constexpr double kMaxIntegrationTerms = 100000000;
constexpr double kWorkPerPoint = 100;
constexpr double kMaxWork = 120000000;
constexpr double kMaxIntegrationTemperature = 0x1p50;

// Throws Exception with a message naming the cause and its limit when the run that
// `state` describes (StepLimit already computed) is beyond the limits above.
void checkRunLimits(const CalculationState& state);

struct CurveRunStats {
    std::uint64_t exponentials = 0; // evaluations of exp
    std::uint64_t points = 0;       // points handed to the consumer
};

// The computing phase: one point per output temperature Ts, Ts + TempStep, … ≤ Te, each
// handed to `consumer` before the next is computed. The integral's running sum is
// carried from point to point; every point, every fault and the final members are bit
// for bit those of summing afresh from Ts at every point. `notifyOverflow` hears of the
// first exp overflow of the run only. Throws EZeroDivide, EInvalidOp, EOverflow at the
// fault, or Exception when checkRunLimits refuses the run.
CurveRunStats computeCurve(CalculationState& state, const PointConsumer& consumer,
                           const ExpOverflowNotifier& notifyOverflow);

} // namespace tsc
