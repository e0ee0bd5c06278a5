#pragma once
// Curves from the calculator's exact integral, summed over peaks, for the round trips.

#include <string>
#include <vector>

#include "calc/Calculation.h"
#include "calc/ExactCurve.h"

namespace tsc::fit::testing {

struct TrapTexts {
    std::string Et;        // eV
    std::string Nu = "1e8"; // Hz
    std::string Nt = "10e12"; // 1/cm²
};

struct SummedCurve {
    std::vector<double> T;
    std::vector<double> I; // A
};

// The sum of the traps' exact currents from Ts to Te at β (K/min; the step is β in K),
// sample area 1 cm², as tsccurve --integral exact prints them.
inline SummedCurve exactCurve(const std::vector<TrapTexts>& traps, const std::string& Ts,
                              const std::string& Te, const std::string& beta)
{
    SummedCurve sum;
    for (const TrapTexts& trap : traps) {
        ParameterTexts t = initialParameterTexts();
        t.Edit1 = Te;
        t.Edit4 = trap.Et;
        t.Edit5 = trap.Nu;
        t.Edit6 = beta;
        t.Edit7 = "1";
        t.Edit8 = trap.Nt;
        t.Edit9 = Ts;
        CalculationState state;
        readParameters(state, t, ".");
        std::size_t i = 0;
        const bool first = sum.T.empty();
        computeExactCurve(
            state,
            [&](const CurvePoint& p) {
                if (first) {
                    sum.T.push_back(p.Temp);
                    sum.I.push_back(p.Current);
                } else {
                    sum.I[i++] += p.Current;
                }
            },
            {});
    }
    return sum;
}

} // namespace tsc::fit::testing
