#pragma once
// The exponential of the run-time library, with its range checks.
//   exp(0.0, n)              -> 1 exactly
//   exp(1.0, n)              -> e in extended (not rounded to double)
//   exp(709.7822265625, n)   -> +inf, after n("exp: OVERFLOW error")
//   exp(-708.39599609375, n) -> +0, silently
// Between the thresholds the result is within 0.52 extended ulp of e^x.

#include <functional>
#include <string>

namespace tsc {

// Told of an OVERFLOW range error; the run goes on with +inf afterwards.
using ExpOverflowNotifier = std::function<void(const std::string& message)>;

// "%s: %s error" filled with "exp" and "OVERFLOW".
extern const char* const kExpOverflowMessage;

// The range test looks only at the upper 32 bits of x, so it cuts off just inside the
// exact limits ln(DBL_MAX) = 709.78271289… and ln(2^-1022) = -708.39641853…
constexpr double kExpOverflowThreshold = 0x1.62e42p+9;   // 709.7822265625
constexpr double kExpUnderflowThreshold = -0x1.6232bp+9;  // -708.39599609375

long double exp(double x, const ExpOverflowNotifier& notifyOverflow);

} // namespace tsc
