#pragma once

namespace tsc {

// One computed point: the temperature in K and the current in A. The temperature is
// always finite; the current may be infinite or a zero of either sign, never a NaN.
struct CurvePoint {
    double Temp;
    double Current;
};

} // namespace tsc
