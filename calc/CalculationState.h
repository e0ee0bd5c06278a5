#pragma once
// The parameters and working values of a calculation, in the window's declaration order.
// Every calculation writes each member before it reads it; between runs, and after a
// failed run, the members keep their last values.

namespace tsc {

struct CalculationState {
    double Te = 0;         // K, end temperature
    double TempStep = 0;   // K, step between output points, a copy of Beta
    double Et = 0;         // J, activation energy
    double Nu = 0;         // 1/s, escape frequency
    double Beta = 0;       // K/min, heating rate as typed
    double StepLimit = 0;  // (Te - Ts) / TempStep
    double StepIndex = 0;  // output step counter, whole numbers
    double Ts = 0;         // K, start temperature
    double IntTemp = 0;    // K, running integration temperature
    double ElemCharge = 0; // C, -1.602e-19
    double Nt = 0;         // 1/m², areal trap density
    double S = 0;          // m², sample area
    double Prefactor = 0;  // A, charge × density × area × frequency
    double Temp = 0;       // K, output temperature of the current step
    double Current = 0;    // A, current at Temp
    double Boltzmann = 0;  // J/K, 1.38e-23
    double IntStep = 0;    // K, integration step 0.1
    double ExpSum = 0;     // running sum of exponential terms
    double RectPart = 0;   // K, IntStep × ExpSum
    double EndPart = 0;    // K, end-point term of the integral
    double Integral = 0;   // K, RectPart + EndPart
    double BetaSec = 0;    // K/s, heating rate per second
};

} // namespace tsc
